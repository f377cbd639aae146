// lanehold: the game's one executable. `play` opens the window (the default), `run` plays a script
// headless, `sim` plays bots for balance work, `analytics` reads the events the game reported.
#include <CLI/CLI.hpp>
#include <cstdio>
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
    cli.add_option("--data-dir", dataDir, "Folder of the save data, log and analytics (default: $XDG_DATA_HOME/lanehold)");
    cli.require_subcommand(0, 1);
    // Secrets: an option's value is never echoed; a malformed one costs a log line naming the setting.
    lh::AdAccountFlags adAccount;
    cli.add_option("--ads-sdk-key", adAccount.sdkKey,
                   "The advertising SDK key (86 letters, digits, - and _; default: settings.json, then built in)");
    cli.add_option("--ads-ad-unit", adAccount.rewardedAdUnitId,
                   "The rewarded ad-unit id (16 lowercase hex digits; default: settings.json, then built in)");

    std::string playScene, playScript, screenshot;
    double after = 0;
    auto* play = cli.add_subcommand("play", "Open the game in a window (the default)");
    play->add_option("--scene", playScene, "Scene file to play instead of assets/scene.json");
    play->add_option("--screenshot", screenshot, "Render offscreen and write a PNG to FILE");
    play->add_option("--after", after, "Seconds of play before the screenshot");
    play->add_option("--script", playScript, "Script to play before the screenshot");
    lh::PlayOptions window;
    std::string size = "540x1170";
    play->add_option("--size", size, "Window size in pixels, WIDTHxHEIGHT (default 540x1170)")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            return parseSize(s, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, such as 540x1170");
        });
    play->add_flag("--fullscreen", window.fullscreen, "Fill the display");
    play->add_flag("--vsync,!--no-vsync", window.vsync, "Wait for the display's refresh (default on)");
    play->add_option("--fps", window.frameCap, "Frame cap: 30, 60 or 120 (default 60)")->check(CLI::IsMember({30, 60, 120}));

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
        run.adAccount = adAccount;
        return lh::RunScript(run);
    }
    if (*sim) {
        std::cerr << "lanehold sim: bot play for balance work is not built yet\n";
        return 2;
    }
    if (*analytics) return lh::PrintAnalytics(data.string(), summary);
    lh::PlayOptions p = window;
    p.dataDir = data.string();
    p.scene = playScene;
    p.script = playScript;
    p.screenshot = screenshot;
    p.after = after;
    p.adAccount = adAccount;
    parseSize(size, p.width, p.height);
    return lh::Play(p);
}
