/* Holds one global integer and one function without parameters. */
int a;
int first(void) {
}
