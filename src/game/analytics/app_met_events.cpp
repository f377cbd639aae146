/*
 * Turns level and ad happenings into named analytics events. Each event method puts its pairs into
 * the shared eventParameters and ends with report, which sends and empties the list. A put without
 * a following report would therefore leak its pair into the next event.
 */
#include "game/analytics/app_met_events.h"

#include <cmath>
#include <cstdio>

namespace lh {

AppMetEvents* AppMetEvents::_instance = nullptr;

void AppMetEvents::OnCreate() {
    if (_instance && _instance != this) {
        world().Destroy(gameObject());
    } else {
        _instance = this;
    }
    world().DontDestroyOnLoad(gameObject());
}

// Only the registered instance clears the pointer, so a destroyed copy leaves the survivor
// reachable.
void AppMetEvents::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void AppMetEvents::LevelStartEvent(const std::string& type, int _level, int _gameCount, int loop) {
    put("level_type", type);
    put("level_number", std::to_string(_level));
    put("level_count", std::to_string(_gameCount));
    // Sent as an integer, whereas the level number and count go out as texts; a key's type should
    // not change.
    put("level_loop", loop);
    put("level_random", "0");
    report("level_start");
}

void AppMetEvents::LevelFinishEvent(const std::string& type, int _level, const std::string& _result,
                                    int _gameCount, float _gametimer, int loop, int continueCount) {
    put("level_type", type);
    put("level_number", std::to_string(_level));
    put("result", _result);
    put("level_count", std::to_string(_gameCount));
    put("level_loop", loop);
    put("level_random", "0");
    put("time", FormatSeconds(_gametimer));
    put("continue", std::to_string(continueCount));
    report("level_finish");
}

void AppMetEvents::VideoAdsAvailable(const std::string& adType, const std::string& _placement,
                                     const std::string& _result, int connection) {
    put("ad_type", adType);
    put("placement", _placement);
    put("result", _result);
    put("connection", connection);
    report("video_ads_available");
}

void AppMetEvents::VideoAdsStartded(const std::string& adType, const std::string& _placement,
                                    int connection) {
    put("ad_type", adType);
    put("placement", _placement);
    put("result", "start");
    put("connection", connection);
    report("video_ads_started");
}

void AppMetEvents::VideoAdsWatch(int level, const std::string& adType, const std::string& _result,
                                 const std::string& _placement, int connection) {
    // Here level_start is a key holding the player's level, not the event of the same name.
    put("level_start", level);
    put("ad_type", adType);
    put("placement", _placement);
    put("result", _result);
    put("connection", connection);
    report("video_ads_watch");
}

std::string AppMetEvents::FormatSeconds(float seconds) {
    // The running time is never anything but a finite count from 0; anything else reads as no time.
    if (!std::isfinite(seconds)) return "0";
    // Rounding first matters for halves: 2.5 becomes 3, where printf alone would usually round to
    // the even 2.
    const double rounded = std::round(static_cast<double>(seconds));
    char text[64];
    // A value such as -0.3 rounds to negative zero, which would print as -0; the comparison swaps
    // in plain zero. The largest float needs 39 digits, so the buffer suffices.
    std::snprintf(text, sizeof text, "%.0f", rounded == 0.0 ? 0.0 : rounded);
    return text;
}

void AppMetEvents::put(const char* key, std::string value) {
    eventParameters.emplace_back(key, std::move(value));
}

void AppMetEvents::put(const char* key, int value) {
    eventParameters.emplace_back(key, value);
}

void AppMetEvents::report(const char* name) {
    if (Analytics* sdk = world().service<Analytics>()) sdk->ReportEvent(name, eventParameters);
    // Cleared even when there is no analytics service, so unsent pairs do not pile up.
    eventParameters.clear();
}

}  // namespace lh
