// The subcommands of lanehold, each a function from its options to an exit code (0 ok, 1 a failed check,
// 2 bad usage or bad data).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/ad_account.h"

namespace lh {

struct RunOptions {
    std::string script;
    std::string dataDir;
    std::string scene;
    uint64_t seed = 1;
    AdAccountFlags adAccount;
};

struct PlayOptions {
    std::string dataDir;
    std::string scene;
    std::string script;
    std::string screenshot;
    double after = 0;
    // The window.
    int width = 540;
    int height = 1170;
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;  // 30, 60 or 120
    AdAccountFlags adAccount;
};

int RunScript(const RunOptions& options);
int Play(const PlayOptions& options);
// Prints analytics.jsonl of the data folder as a table, or counts by event and placement.
int PrintAnalytics(const std::string& dataDir, bool summary);
// The script language, for `lanehold run --help`.
const char* ScriptHelp();

}  // namespace lh
