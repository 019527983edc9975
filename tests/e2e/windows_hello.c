/* A small Windows console program for the Windows book's program line: it
   writes its arguments, one space apart, as it received them. */
#include <stdio.h>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) printf("%s%s", argv[i], i + 1 < argc ? " " : "");
    printf("\n");
    return 0;
}
