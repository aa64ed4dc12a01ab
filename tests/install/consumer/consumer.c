/* A host written in C that finds the installed library. */
#include <doz2orar.h>
#include <stdio.h>

int main(void) {
    char text[256];
    if (Vuv2Open("/nonexistent/game.arc") != NULL) return 1;
    int length = Vuv2GetErrorText(text, (int)sizeof text);
    printf("%d bytes of error text\n", length);
    return length > 0 ? 0 : 1;
}
