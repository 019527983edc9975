// A small console program for the Windows host test: it writes the words
// it received, one a line in brackets, to "args.txt" in the current folder,
// and ends with exit code 7.
#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* out = std::fopen("args.txt", "wb");
    if (out == nullptr) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
    std::fclose(out);
    return 7;
}
