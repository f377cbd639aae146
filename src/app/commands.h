// The subcommands of lanehold, each a function from its options to an exit code (0 ok, 1 a failed check,
// 2 bad usage or bad data).
#pragma once

#include <cstdint>
#include <string>

namespace lh {

struct RunOptions {
    std::string script;
    std::string dataDir;
    std::string scene;
    uint64_t seed = 1;
    bool verbose = false;  // informational log lines on stderr too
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
    bool verbose = false;  // informational log lines on stderr too
};

int RunScript(const RunOptions& options);
int Play(const PlayOptions& options);
// Prints analytics.jsonl of the data folder as a table, as counts by event and placement, or as stored.
enum class AnalyticsView { Table, Summary, Json };
int PrintAnalytics(const std::string& dataDir, AnalyticsView view);
// The script language, for `lanehold run --help`.
const char* ScriptHelp();

}  // namespace lh
