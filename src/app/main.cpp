// lanehold: the game's one executable. `play` opens the window (the default), `run` plays a script
// headless, `sim` plays bots for balance work, `analytics` reads the events the game reported.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/app_host.h"
#include "app/commands.h"

#ifndef LANEHOLD_VERSION
#define LANEHOLD_VERSION "0.0.0"
#endif

namespace {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lanehold";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lanehold";
    return std::filesystem::path(".lanehold");
}

// "540x1170": a window size in pixels.
bool parseSize(const std::string& s, int& w, int& h) {
    char x = 0, rest = 0;
    int a = 0, b = 0;
    if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Lanehold: hold the two lanes against endless waves."};
    cli.set_version_flag("--version", std::string("lanehold ") + LANEHOLD_VERSION);
    std::string dataDir;
    auto* dataDirOption =
        cli.add_option("--data-dir", dataDir,
                       "Folder of the save data, log and analytics (default: $XDG_DATA_HOME/lanehold)");
    bool verbose = false;
    cli.add_flag("--verbose", verbose,
                 "Informational log lines on the terminal too (they always go to the log file)");
    cli.require_subcommand(0, 1);
    // Options of the whole command (--data-dir) are accepted after the subcommand too.
    cli.fallthrough();
    // Secrets: an option's value is never echoed; a malformed one costs a log line naming the setting.
    lh::AdAccountFlags adAccount;
    cli.add_option(
        "--ads-sdk-key", adAccount.sdkKey,
        "The advertising SDK key (86 letters, digits, - and _; default: settings.json, then built in)");
    cli.add_option(
        "--ads-ad-unit", adAccount.rewardedAdUnitId,
        "The rewarded ad-unit id (16 lowercase hex digits; default: settings.json, then built in)");

    std::string playScene, playScript, screenshot;
    double after = 0;
    auto* play = cli.add_subcommand("play", "Open the game in a window (the default)");
    play->add_option("--scene", playScene, "Scene file to play instead of the game's own");
    play->add_option("--screenshot", screenshot, "Render offscreen and write a PNG to FILE");
    play->add_option("--after", after, "Seconds of play before the screenshot");
    play->add_option("--script", playScript, "Script to play before the screenshot");
    lh::PlayOptions window;
    std::string size = "540x1170";
    play->add_option("--size", size, "Window size in pixels, WIDTHxHEIGHT (default 540x1170)")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            return parseSize(s, w, h) ? std::string()
                                      : std::string("expected WIDTHxHEIGHT, such as 540x1170");
        });
    play->add_flag("--fullscreen", window.fullscreen, "Fill the display");
    play->add_flag("--vsync,!--no-vsync", window.vsync, "Wait for the display's refresh (default on)");
    play->add_option(
            "--fps", window.frameCap,
            "Frame cap until the game applies the one of its settings window: 30, 60 or 120 (default 60)")
        ->check(CLI::IsMember({30, 60, 120}));

    lh::RunOptions run;
    auto* runCmd =
        cli.add_subcommand("run", "Play a script headless: taps, presses, waits, dumps and checks of state");
    runCmd->add_option("--script", run.script, "The script file")->required()->check(CLI::ExistingFile);
    runCmd->add_option("--seed", run.seed, "Seed of the random numbers (default 1)");
    runCmd->add_option("--scene", run.scene,
                       "Scene file instead of the game's own (relative to the working folder)");
    auto* runDataDirOption =
        runCmd->add_option("--data-dir", run.dataDir, "Folder of the save data for this run");
    runCmd->add_flag("--hash", run.hash,
                     "Print a hash of the state at the end (the clock starts at 2026-03-01 12:00 UTC)");
    runCmd->footer(lh::ScriptHelp());

    lh::SimOptions simOptions;
    std::string bot = "greedy", shard = "1/1";
    auto* sim = cli.add_subcommand("sim", "Bots play at full speed for balance work");
    sim->add_option("--bot", bot, "idle, greedy or tapper (default greedy)")
        ->check(CLI::IsMember({"idle", "greedy", "tapper"}));
    sim->add_option("--runs", simOptions.runs, "Seeds to play, from --seed on (default 1)")
        ->check(CLI::Range(1, 1000000));
    sim->add_option("--seed", simOptions.seed, "The first seed (default 1)");
    sim->add_option("--minutes", simOptions.minutes, "Minutes of play a seed, restarts included (default 30)")
        ->check(CLI::Range(1, 100000));
    simOptions.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4096u));
    sim->add_option("--jobs", simOptions.jobs, "Worker processes (default: one a core)")
        ->check(CLI::Range(1, 4096));
    sim->add_option("--csv", simOptions.csv, "Write the per-minute samples to FILE");
    sim->add_option("--plot", simOptions.plot, "Write an SVG plot of level and money over time to FILE");
    sim->add_option("--shard", shard, "Play the K-th of N slices of the seeds, K/N (default 1/1)")
        ->check([](const std::string& s) {
            int k = 0, n = 0;
            char slash = 0, rest = 0;
            return std::sscanf(s.c_str(), "%d%c%d%c", &k, &slash, &n, &rest) == 3 && slash == '/' && k >= 1 &&
                           k <= n
                       ? std::string()
                       : std::string("expected K/N with 1 <= K <= N, such as 2/4");
        });
    sim->add_flag("--no-ads", simOptions.noAds, "Play without rewarded ads");
    sim->add_flag("--keep-data", simOptions.keepData,
                  "Keep each seed's data folder (save, log, analytics) under --data-dir, as seed-N");
    sim->add_flag("--hash", simOptions.hash, "Print each seed's state hash at its end");
    sim->add_option("--scene", simOptions.scene, "Scene file instead of the game's own");
    sim->add_option("--tables", simOptions.tables,
                    "Play the designer tables in DIR (such as assets/tables) without a rebuild")
        ->check(CLI::ExistingDirectory)
        ->excludes("--scene");
    std::vector<std::string> mergeFiles;
    std::string mergeCsv, mergePlot;
    auto* merge = sim->add_subcommand("merge", "Join the CSVs of several shards: their table, CSV and plot");
    merge->add_option("files", mergeFiles, "The shards' CSV files")->required()->check(CLI::ExistingFile);
    merge->add_option("--csv", mergeCsv, "Write the joined CSV to FILE (default: the standard output)");
    merge->add_option("--plot", mergePlot, "Write the plot of the joined samples to FILE");
    auto* analytics = cli.add_subcommand("analytics", "Print the analytics events the game reported");
    bool summary = false, asJson = false;
    auto* analyticsDataDirOption = analytics->add_option("--data-dir", dataDir, "Folder of the save data");
    auto* summaryFlag = analytics->add_flag("--summary", summary, "Count the events by name and placement");
    analytics->add_flag("--json", asJson, "Print the events as stored: one JSON object a line, keys in order")
        ->excludes(summaryFlag);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    // A folder given as "" is a mistake, not a wish for the default one.
    const bool dataDirGiven = dataDirOption->count() > 0 || analyticsDataDirOption->count() > 0;
    std::filesystem::path data = dataDirGiven ? std::filesystem::path(dataDir) : defaultDataDir();
    if (*runCmd && runDataDirOption->count() > 0) data = run.dataDir;
    if (!*sim && !*analytics) {
        std::string error;
        if (!lh::PrepareDataDir(data, error)) {
            std::cerr << "lanehold: " << error << "\n";
            return 2;
        }
    } else if (data.empty()) {
        std::cerr << "lanehold: the data folder is an empty path; give a folder or leave --data-dir out\n";
        return 2;
    }

    if (*runCmd) {
        run.dataDir = data.string();
        run.verbose = verbose;
        run.adAccount = adAccount;
        return lh::RunScript(run);
    }
    if (*merge) return lh::MergeSim(mergeFiles, mergeCsv, mergePlot);
    if (*sim) {
        lh::ParseBotKind(bot, simOptions.bot);
        std::sscanf(shard.c_str(), "%d/%d", &simOptions.shard, &simOptions.shardCount);
        simOptions.dataDir = dataDir;
        return lh::Simulate(simOptions);
    }
    if (*analytics)
        return lh::PrintAnalytics(data.string(), asJson    ? lh::AnalyticsView::Json
                                                 : summary ? lh::AnalyticsView::Summary
                                                           : lh::AnalyticsView::Table);
    lh::PlayOptions p = window;
    p.dataDir = data.string();
    p.scene = playScene;
    p.script = playScript;
    p.screenshot = screenshot;
    p.after = after;
    p.verbose = verbose;
    p.adAccount = adAccount;
    parseSize(size, p.width, p.height);
    return lh::Play(p);
}
