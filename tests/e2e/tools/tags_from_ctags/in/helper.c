/* The helper lives in a file of its own. */
int helper(int x) {
    return x + 1;
}
