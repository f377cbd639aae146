// lanehold_headless: `lanehold run` of the browser build, under node on the host's files:
// node lanehold_headless.js [--hash] [--seed N] [--scene FILE] --script FILE --data-dir DIR
// The same scripted run as the desktop's, with its options, for checking that the game plays the same
// compiled to wasm. `scene @NAME` in a play finds NAME in the game's assets of the source tree this was
// built from, as the desktop's build tree does. With --replay FILE in place of --script and --data-dir, a
// recorded session (a plain one: gunzip a desktop recording first) is replayed and checked against the hash
// it ended in.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/replay_player.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr,
                 "lanehold_headless: %s\nusage: lanehold_headless [--hash] [--seed N] [--scene FILE] "
                 "--script FILE --data-dir DIR | [--scene FILE] --replay FILE\n",
                 why);
    return 2;
}

bool ParseSeed(const char* text, uint64_t& seed) {
    if (!*text || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    seed = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    lh::RunOptions options;
    std::string replay;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--hash") {
            options.hash = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--seed" || arg == "--scene" || arg == "--script" || arg == "--data-dir" ||
                   arg == "--replay") {
            if (!hasValue) return Usage((arg + " needs a value").c_str());
            const char* value = argv[++i];
            if (arg == "--seed" && !ParseSeed(value, options.seed))
                return Usage("--seed takes a whole number from 0 up");
            if (arg == "--scene") options.scene = value;
            if (arg == "--script") options.script = value;
            if (arg == "--data-dir") options.dataDir = value;
            if (arg == "--replay") replay = value;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
#ifdef LANEHOLD_SOURCE_DIR
    // Under node the program is node itself, so the default scene is looked for in the sources.
    setenv("LANEHOLD_SOURCE_DIR", LANEHOLD_SOURCE_DIR, 0);
#endif
    if (!replay.empty()) {
        lh::ReplayOptions r;
        r.file = replay;
        r.scene = options.scene;
        r.hash = true;
        r.verbose = options.verbose;
        return lh::RunReplay(r);
    }
    if (options.script.empty() || options.dataDir.empty()) return Usage("--script and --data-dir are needed");
    return lh::RunScript(options);
}
