// lanehold: the game's one executable. `play` opens the window (the default), `run` plays a script
// headless, `sim` plays bots for balance work, `analytics` reads the events the game reported.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/commands.h"

#ifndef LANEHOLD_VERSION
#define LANEHOLD_VERSION "0.0.0"
#endif

namespace {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lanehold";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lanehold";
    return std::filesystem::path(".lanehold");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Lanehold: hold the two lanes against endless waves."};
    cli.set_version_flag("--version", std::string("lanehold ") + LANEHOLD_VERSION);
    std::string dataDir;
    cli.add_option("--data-dir", dataDir, "Folder of the save data, log and analytics (default: $XDG_DATA_HOME/lanehold)");
    cli.require_subcommand(0, 1);

    std::string playScene, playScript, screenshot;
    double after = 0;
    auto* play = cli.add_subcommand("play", "Open the game in a window (the default)");
    play->add_option("--scene", playScene, "Scene file to play instead of assets/scene.json");
    play->add_option("--screenshot", screenshot, "Render offscreen and write a PNG to FILE");
    play->add_option("--after", after, "Seconds of play before the screenshot");
    play->add_option("--script", playScript, "Script to play before the screenshot");

    lh::RunOptions run;
    auto* runCmd = cli.add_subcommand("run", "Play a script headless: taps, presses, waits, dumps and checks of state");
    runCmd->add_option("--script", run.script, "The script file")->required()->check(CLI::ExistingFile);
    runCmd->add_option("--seed", run.seed, "Seed of the random numbers (default 1)");
    runCmd->add_option("--scene", run.scene, "Scene file instead of assets/scene.json");
    runCmd->add_option("--data-dir", run.dataDir, "Folder of the save data for this run");
    runCmd->footer(lh::ScriptHelp());

    auto* sim = cli.add_subcommand("sim", "Bots play at full speed for balance work");
    auto* analytics = cli.add_subcommand("analytics", "Print the analytics events the game reported");
    bool summary = false;
    analytics->add_option("--data-dir", dataDir, "Folder of the save data");
    analytics->add_flag("--summary", summary, "Count the events by name and placement");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    std::filesystem::path data = dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir);

    if (*runCmd) {
        if (run.dataDir.empty()) run.dataDir = data.string();
        return lh::RunScript(run);
    }
    if (*sim) {
        std::cerr << "lanehold sim: bot play for balance work is not built yet\n";
        return 2;
    }
    if (*analytics) return lh::PrintAnalytics(data.string(), summary);
    lh::PlayOptions p{data.string(), playScene, playScript, screenshot, after};
    return lh::Play(p);
}
