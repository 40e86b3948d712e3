// Build-time helper: writes the game's icon as a PNG of the given size, for
// the desktop's icon theme folders.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/render.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "size must be 8 to 1024\n");
        return 2;
    }
    auto icon = vt::ProceduralIcon("app", size);
    std::string error;
    if (!icon || !vt::WritePng(argv[2], icon->pixels().data(), size, size, &error)) {
        std::fprintf(stderr, "%s\n", error.empty() ? "no icon" : error.c_str());
        return 1;
    }
    return 0;
}
