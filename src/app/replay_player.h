// `lanehold run --replay FILE`: a recorded session played headless at full speed, on a save made from the
// one the session found, to the state it ended in. The replay plays in a fresh temporary data folder, or
// in --data-dir when that holds no save yet (so that it can be looked at afterwards).
#pragma once

#include <string>

namespace lh {

struct ReplayOptions {
    std::string file;
    std::string scene;
    std::string dataDir;      // "" for a temporary folder
    std::string dump;         // the state dump at the end ("-" for the standard output)
    long long until = -1;     // stop after this many frames; -1 plays them all
    long long hashEvery = 0;  // print "frame N hash H" every this many frames (0: never)
    bool hash = false;  // print the state hash at the end; on a whole replay, check it against the session's
    bool verbose = false;
};

// 0 when it played (and, with `hash` over the whole session, ended in the session's hash); 1 when the hash
// differs; 2 for a recording that cannot be read or is of another version or scene.
int RunReplay(const ReplayOptions& options);

}  // namespace lh
