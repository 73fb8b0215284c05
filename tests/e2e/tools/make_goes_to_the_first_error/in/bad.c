/* Sets a local variable to 1, then returns from main. */
int main(void) {
    int x = 1;
    return y;
}
