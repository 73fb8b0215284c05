/* Declares one global integer, zero at start, with no code. */
int x;
