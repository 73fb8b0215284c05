/*
 * Prints 8: twice(3) calls helper, which gives 3 + 1, and doubles it.
 */
#include <stdio.h>

int helper(int x);

static int twice(int x) {
    return helper(x) * 2;
}

int main(void) {
    printf("%d\n", twice(3));
    return 0;
}
