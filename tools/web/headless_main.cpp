// lanehold_headless: `lanehold run` of the browser build, under node on the host's files:
// node lanehold_headless.js [--hash] SCRIPT DATA_DIR [SCENE]. The same scripted run as the desktop's, for
// checking that the game plays the same compiled to wasm. `--replay FILE [SCENE]` replays a recorded session
// (a plain one: gunzip a desktop recording first) and checks it ends in the session's hash.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/commands.h"
#include "app/replay_player.h"

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--replay") == 0) {
        lh::ReplayOptions replay;
        replay.file = argv[2];
        replay.hash = true;
        if (argc > 3) replay.scene = argv[3];
        return lh::RunReplay(replay);
    }
    lh::RunOptions options;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--hash") == 0) {
        options.hash = true;
        first = 2;
    }
    if (argc - first < 2) {
        std::fprintf(stderr,
                     "usage: lanehold_headless [--hash] SCRIPT DATA_DIR [SCENE] | --replay FILE [SCENE]\n");
        return 2;
    }
    options.script = argv[first];
    options.dataDir = argv[first + 1];
    if (argc - first > 2) options.scene = argv[first + 2];
    return lh::RunScript(options);
}
