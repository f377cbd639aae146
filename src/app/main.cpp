// lanehold: the game's one executable. `play` opens the window (the default), `run` plays a script
// headless, `sim` plays bots for balance work, `analytics` reads the events the game reported. Each
// subcommand declares its own options beside its code; here are the options of the whole command.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Lanehold: hold the two lanes against endless waves."};
    cli.set_version_flag("--version", std::string("lanehold ") + LANEHOLD_VERSION);
    lh::CommonOptions common;
    std::string dataDir;
    auto* dataDirOption =
        cli.add_option("--data-dir", dataDir,
                       "Folder of the save data, log and analytics (default: $XDG_DATA_HOME/lanehold)");
    cli.add_flag("--verbose", common.verbose,
                 "Informational log lines on the terminal too (they always go to the log file)");
    cli.require_subcommand(0, 1);
    // Options of the whole command (--data-dir) are accepted after the subcommand too.
    cli.fallthrough();
    // Secrets: an option's value is never echoed; a malformed one costs a log line naming the setting.
    cli.add_option(
        "--ads-sdk-key", common.adAccount.sdkKey,
        "The advertising SDK key (86 letters, digits, - and _; default: $LANEHOLD_ADS_SDK_KEY, then "
        "settings.json, then built in). Other users can read a command line: prefer those two");
    cli.add_option("--ads-ad-unit", common.adAccount.rewardedAdUnitId,
                   "The rewarded ad-unit id (16 lowercase hex digits; default: $LANEHOLD_ADS_AD_UNIT, then "
                   "settings.json, then built in). Other users can read a command line: prefer those two");

    const lh::Subcommand play = lh::AddPlayCommand(cli);
    const lh::Subcommand commands[] = {lh::AddRunCommand(cli), lh::AddSimCommand(cli),
                                       lh::AddAnalyticsCommand(cli)};

    // Bad usage is one line on stderr, whatever the option.
    cli.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("lanehold: ") + e.what() + " (lanehold --help lists the options)\n";
    });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    common.dataDirGiven = dataDirOption->count() > 0;
    common.dataDir = common.dataDirGiven ? std::filesystem::path(dataDir) : defaultDataDir();
    for (const lh::Subcommand& command : commands)
        if (*command.app) return command.run(common);
    return play.run(common);
}
