// The program's entry: hands the command line to the editor.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(stderr, "quill %s\n", QUILL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fprintf(stderr, "usage: quill [flags] [files]\n");
            return 0;
        }
    }
    std::fprintf(stderr, "quill: the editor is not built yet\n");
    return 1;
}
