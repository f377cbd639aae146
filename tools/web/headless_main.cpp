// lanehold_headless: `lanehold run` of the browser build, under node on the host's files:
// node lanehold_headless.js SCRIPT DATA_DIR [SCENE]. The same scripted run as the desktop's, for checking
// that the game plays the same compiled to wasm.
#include <cstdio>
#include <cstdlib>

#include "app/commands.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lanehold_headless SCRIPT DATA_DIR [SCENE]\n");
        return 2;
    }
    lh::RunOptions options;
    options.script = argv[1];
    options.dataDir = argv[2];
    if (argc > 3) options.scene = argv[3];
    return lh::RunScript(options);
}
