// The program's entry: hands the command line to the editor.
#include "ex/main.h"
#include "ex/lquill.h"
#include "platform/clipboard.h"

int main(int argc, char **argv) {
    quill::clipboard_connect();
    quill::win_api_main(argc, argv);
    return 0;  // a normal quit; the end of input exits with exitcode
}
