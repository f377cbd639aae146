// fontbake: bakes the UI's font atlas at build time, so that no start bakes it (a first start on a new
// machine reads it like a warm one).   fontbake FONT.ttf OUT_DIR
// Writes OUT_DIR/font-<key>.atlas, the same file a start would keep in its cache, and OUT_DIR/font.stamp.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/font.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontbake FONT.ttf OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    lh::FontAtlas atlas;
    std::string error;
    if (!atlas.build(argv[1], error, lh::FontAtlas::kBakePx, lh::AtlasFolders(out))) {
        std::fprintf(stderr, "fontbake: %s\n", error.c_str());
        return 1;
    }
    // A second build must find what the first wrote; otherwise the game would bake at every start.
    lh::FontAtlas check;
    if (!check.build(argv[1], error, lh::FontAtlas::kBakePx, lh::AtlasFolders(out)) || !check.fromCache()) {
        std::fprintf(stderr, "fontbake: could not write the atlas into %s\n", out.c_str());
        return 1;
    }
    std::ofstream(out / "font.stamp") << argv[1] << "\n";
    return 0;
}
