// The rewarded ads in the app: settings across launches, the frames held while an ad shows, and the
// script commands for the ad on screen, the ad service and the network.
#include <charconv>
#include <cmath>

#include "app/ads_setup.h"
#include "app/app_host.h"
#include "platform/ads/ad_service.h"
#include "platform/platform_run.h"

namespace lh {

namespace {

// The whole text must be a number: from_chars stops at the first character it cannot read, so
// "0.5x" leaves p short of the end and fails. It does read "inf" and "nan", which isfinite turns
// away.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Empty text needs no test of its own, as from_chars reports it as invalid. 0 is a valid count.
bool parseCount(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// Null between app runs, when there is no world, so callers test the result before using it.
AdService* adsOf(AppHost& app) {
    return app.world() ? app.world()->service<AdService>() : nullptr;
}

std::string adCommand(AppHost& app, const std::vector<std::string>& w) {
    const char* usage = "usage: ad complete|close|fail-display (ends the ad on screen)";
    if (w.size() != 2) return usage;
    AdEnd how;
    if (w[1] == "complete")
        how = AdEnd::Completed;
    else if (w[1] == "close")
        how = AdEnd::ClosedEarly;
    else if (w[1] == "fail-display")
        how = AdEnd::FailedToDisplay;
    else
        return usage;
    // The wording is checked first, so a mistyped command shows its usage even with no app
    // running.
    if (!app.running()) return "'ad' needs a running app: 'launch' first";
    AdService* ads = adsOf(app);
    if (!ads || !ads->EndAd(how)) return "'ad " + w[1] + "': no ad is on screen";
    return "";
}

// Each setting is kept in app.ads and also passed to the live service when there is one. So 'ads
// fill 0.5' works before 'launch' too: ApplyAdsSettings hands the kept value to the run it is
// given.
std::string adsCommand(AppHost& app, const std::vector<std::string>& w) {
    const char* usage = "usage: ads fill F (0 to 1) | ads fail-loads N | ads latency S (0 to 3600)";
    if (w.size() != 3) return usage;
    AdsAppSettings& s = app.ads;
    AdService* ads = adsOf(app);
    double number = 0;
    int count = 0;
    if (w[1] == "fill") {
        if (!parseNumber(w[2], number) || number < 0.0 || number > 1.0) return usage;
        s.fill = number;
        if (ads) ads->setFillRate(number);
    } else if (w[1] == "latency") {
        if (!parseNumber(w[2], number) || number < 0.0 || number > 3600.0) return usage;
        s.latency = number;
        if (ads) ads->setLoadLatency(number);
    } else if (w[1] == "fail-loads") {
        if (!parseCount(w[2], count)) return usage;
        s.failLoads = count;
        if (ads) ads->failNextLoads(count);
    } else {
        return usage;
    }
    return "";
}

std::string netCommand(AppHost& app, const std::vector<std::string>& w) {
    // A wrong word count and an unknown network both end as nullopt, so one test covers both.
    std::optional<NetworkReachability> r = w.size() == 2 ? parseReachability(w[1]) : std::nullopt;
    if (!r) return "usage: net wifi|carrier|none";
    app.ads.net = *r;
    if (app.world())
        if (Reachability* net = app.world()->service<Reachability>()) net->set(*r);
    return "";
}

}  // namespace

void ApplyAdsSettings(AdsAppSettings& s, PlatformRun& run) {
    run.ads.setAccount(s.account);
    // An unset option leaves the service's own value alone; a fill of 0 is set and does get passed
    // on.
    if (s.fill) run.ads.setFillRate(*s.fill);
    if (s.latency) run.ads.setLoadLatency(*s.latency);
    if (s.failLoads) run.ads.failNextLoads(*s.failLoads);
    if (s.videoLength) run.ads.setVideoLength(*s.videoLength);
    // A network named outright wins over following the host's.
    if (s.net)
        run.reachability.set(*s.net);
    else if (s.followHost)
        run.reachability.followHost();
    // A flag left over from a run that ended during an ad would make HoldFrameForAd resume a pause
    // it had not made.
    s.pausedForAd = false;
}

// True means the ad took this frame and the game must not run it.
bool HoldFrameForAd(AppHost& app, double realDt) {
    AdService* ads = adsOf(app);
    AdsAppSettings& s = app.ads;
    if (ads && ads->adOnScreen()) {
        // The flag is set only when the pause is made here, so an app that was already paused
        // stays paused after the ad.
        if (!app.paused()) {
            app.pause(true);
            s.pausedForAd = true;
        }
        ads->advanceAd(realDt);
        return true;
    }
    if (s.pausedForAd) {
        s.pausedForAd = false;
        app.pause(false);
    }
    return false;
}

const std::vector<AdsScriptCommand>& AdsScriptCommands() {
    static const std::vector<AdsScriptCommand> commands = {
        {"ad",
         adCommand,
         {{"ad complete|close|fail-display",
           "the ad on screen: watched to the end, closed early, failed to show"},
          {"", "While an ad is on screen the app is paused: frames run its video, not the game."}}},
        {"ads",
         adsCommand,
         {{"ads fill F", "the share of ad loads that find an ad, 0 to 1"},
          {"ads fail-loads N", "the next N ad loads fail"},
          {"ads latency S", "real seconds from an ad load to its outcome"}}},
        {"net", netCommand, {{"net wifi|carrier|none", "the device's network"}}},
    };
    return commands;
}

// nullopt means the word is no ads command, an empty text success, other text the error.
std::optional<std::string> RunAdsCommand(AppHost& app, const std::vector<std::string>& w) {
    if (w.empty()) return std::nullopt;
    for (const AdsScriptCommand& c : AdsScriptCommands())
        if (w[0] == c.name) return c.run(app, w);
    return std::nullopt;
}

}  // namespace lh
