// The rewarded ads as the app runs them: the ad account read once per process (flags, then the settings
// file, then the defaults), the ad service's and the network's settings that hold across launches (set by
// script lines or by the window), the hold of the frames while an ad is on screen as a phone pauses an app
// behind a video, and the script's `ad`, `ads` and `net` commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/script_help.h"
#include "platform/ads/ad_account.h"
#include "platform/network/reachability.h"

namespace lh {

class AppHost;
struct PlatformRun;

struct AdsAppSettings {
    AdAccount account = AdAccount::defaults();
    std::optional<double> fill;
    std::optional<double> latency;
    std::optional<int> failLoads;
    std::optional<double> videoLength;
    // A set reachability wins; otherwise the window follows the host's interfaces and headless runs have a
    // local-area network.
    std::optional<NetworkReachability> net;
    bool followHost = false;
    // The host paused the app for the ad on screen and resumes it once the ad is gone.
    bool pausedForAd = false;
};

// Gives a new app run's ad service and reachability the settings; the run starts with no pause of its own.
void ApplyAdsSettings(AdsAppSettings& settings, PlatformRun& run);

// While an ad is on screen no game frame runs: the app gets the pause event once, and the ad's video runs
// on the real step instead. True when it held this frame. The ad gone, the app resumes.
bool HoldFrameForAd(AppHost& app, double realDt);

// Runs `ad`, `ads` or `net`. Nullopt when `words` is none of them; otherwise the error ("" when all went
// well). The settings hold from this line on, across later launches, and may come before the first one.
std::optional<std::string> RunAdsCommand(AppHost& app, const std::vector<std::string>& words);
// The script's ad commands: the first word, the run (the error, "" when all went well) and the lines of
// `lanehold run --help`, under kAdsScriptSection. RunAdsCommand dispatches through this table.
struct AdsScriptCommand {
    const char* name;
    std::string (*run)(AppHost& app, const std::vector<std::string>& words);
    std::vector<ScriptHelpLine> help;
};
inline constexpr const char* kAdsScriptSection =
    "Rewarded ads (these hold from their line on, across later launches, and may come first):";
const std::vector<AdsScriptCommand>& AdsScriptCommands();

}  // namespace lh
