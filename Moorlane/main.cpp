// The Moorlane executable. Until the command line exists it only tells its
// version.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "--version") == 0)) {
        std::printf("moorlane %s\n", MOORLANE_VERSION);
        return 0;
    }
    std::fprintf(stderr, "moorlane: unknown arguments; only --version is supported\n");
    return 64;
}
