// AppMetEvents: the one place where analytics event names and parameter keys are spelled. Each event
// operation fills the shared parameter map in the dashboards' key order, reports it to the analytics
// SDK and clears it, so no event ever carries another's keys. One instance lives for the whole app run;
// a copy that a scene reload creates removes its own object.
#pragma once

#include <string>

#include "engine/world.h"
#include "platform/analytics/analytics.h"

namespace lh {

class AppMetEvents : public Component {
    LH_COMPONENT(AppMetEvents)
public:
    // Keys in the order they were put in; values are texts or 32-bit integers, fixed per key.
    AnalyticsParams eventParameters;

    static AppMetEvents* _instance;
    static AppMetEvents* Instance() { return _instance; }

    void OnCreate() override;
    void OnDestroy() override;

    void LevelStartEvent(const std::string& type, int _level, int _gameCount, int loop);
    // `continueCount`: the continues of the run (the spawner's ContinueCounter).
    void LevelFinishEvent(const std::string& type, int _level, const std::string& _result, int _gameCount,
                          float _gametimer, int loop, int continueCount);
    void VideoAdsAvailable(const std::string& adType, const std::string& _placement,
                           const std::string& _result, int connection);
    void VideoAdsStartded(const std::string& adType, const std::string& _placement, int connection);
    void VideoAdsWatch(int level, const std::string& adType, const std::string& _result,
                       const std::string& _placement, int connection);

    // Seconds of play as the "f0" format writes them: rounded half away from zero, no decimal part.
    static std::string FormatSeconds(float seconds);

    static void DescribeStatics(Visitor&) {}
    static void ResetStatics() { _instance = nullptr; }

private:
    void put(const char* key, std::string value);
    void put(const char* key, int value);
    // Reports the map under `name`, then clears it.
    void report(const char* name);
};

}  // namespace lh
