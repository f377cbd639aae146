// The subcommands of lanehold, each a function from its options to an exit code (0 ok, 1 a failed check,
// 2 bad usage or bad data). Each command declares its own options beside its code (Add*Command); main
// declares the options of the whole command and wires the subcommands in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/bots.h"
#include "platform/ads/ad_account.h"

namespace CLI {
class App;
}

namespace lh {

// The options of the whole command, which every subcommand may use.
struct CommonOptions {
    std::filesystem::path dataDir;  // the folder given (an empty one too), else the default one
    bool dataDirGiven = false;
    bool verbose = false;
    AdAccountFlags adAccount;
};

// A subcommand: its options, declared on its own part of the command line, and what it does once the
// command line is parsed.
struct Subcommand {
    CLI::App* app = nullptr;
    std::function<int(const CommonOptions&)> run;
};

// The check of a --seed value: "" for a whole number from 0 to 2^64 - 1 in decimal digits, else why not.
// A sign, a fraction, an exponent or a number beyond 64 bits is refused, never wrapped or rounded.
std::string CheckSeed(const std::string& text);

Subcommand AddPlayCommand(CLI::App& cli);
Subcommand AddRunCommand(CLI::App& cli);
Subcommand AddSimCommand(CLI::App& cli);
Subcommand AddAnalyticsCommand(CLI::App& cli);

struct RunOptions {
    std::string script;
    std::string dataDir;
    std::string scene;
    uint64_t seed = 1;
    bool verbose = false;  // informational log lines on stderr too
    // Print the state hash at the end; the clock starts at a fixed moment unless the script sets it.
    bool hash = false;
    AdAccountFlags adAccount;
};

struct SimOptions {
    BotKind bot = BotKind::Greedy;
    int runs = 1;
    uint64_t seed = 1;
    int minutes = 30;
    int jobs = 1;
    int shard = 1;       // this is the shard-th ...
    int shardCount = 1;  // ... of shardCount slices of the seeds
    AdsPolicy ads = AdsPolicy::WhenStuck;
    SimSchedule schedule;  // plain unless --schedule: one session of `minutes`
    BotSkill skill;
    SpellChoice spells = SpellChoice::First;
    bool hash = false;      // print each seed's state hash at its end
    bool keepData = false;  // leave each seed's data folder (save, log, analytics) in place when it ends
    std::string csv, plot, scene, dataDir;
    std::string tables;  // a folder of designer tables to play instead of the built scene
};

struct PlayOptions {
    std::string dataDir;
    std::string scene;
    std::string script;
    std::string screenshot;
    std::string record;  // the session's recording; "" records only when the settings ask for it
    double after = 0;
    // The window.
    int width = 540;
    int height = 1170;
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;     // 30, 60 or 120
    bool verbose = false;  // informational log lines on stderr too
    AdAccountFlags adAccount;
};

int RunScript(const RunOptions& options);
// Bots play seeds seed .. seed+runs-1 (this shard's slice of them) and the table, CSV and plot are written.
int Simulate(const SimOptions& options);
// Joins the CSVs of several shards into one, with its table and plot.
int MergeSim(const std::vector<std::string>& files, const std::string& csv, const std::string& plot);
int Play(const PlayOptions& options);
// Prints analytics.jsonl of the data folder as a table, as counts by event and placement, or as stored.
enum class AnalyticsView { Table, Summary, Json };
int PrintAnalytics(const std::string& dataDir, AnalyticsView view);
}  // namespace lh
