#include "game/shared/research.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/world.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

const Clock& ResearchClock::clock() {
    if (World* w = World::current())
        if (Clock* c = w->service<Clock>()) return *c;
    static const SystemClock system;
    return system;
}

double ResearchClock::RealTimeNow() {
    World* w = World::current();
    return w ? w->time().unscaledTime : 0.0;
}

int64_t ResearchClock::ToTicks(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

double ResearchClock::SecondsAway() {
    return std::max(0.0, SecondsOf(timeAway));
}

void ResearchClock::Checkpoint() {
    Store& store = Prefs();
    Store::Transaction guard(store);
    std::string text = formatIso(clock().now());
    store.setString(keys::kLastSession, text);
    for (ResearchOwner* owner : Owners()) owner->StoreResearchTime(store);
    checkpointText = std::move(text);
    checkpointRealTime = RealTimeNow();
}

std::vector<ResearchOwner*> ResearchClock::Owners() {
    World* w = World::current();
    if (!w) return {};
    return w->FindObjectsOfType<ResearchOwner>(true);
}

void ResearchClock::Reset() {
    timeAway = 0;
    checkpointText.clear();
    checkpointRealTime = 0.0;
}

std::string ResearchTimerText(float seconds) {
    const double t = seconds;
    const long long hours = static_cast<long long>(std::trunc(t / 3600.0));
    const long long minutes =
        static_cast<long long>(std::trunc(t / 60.0 - static_cast<double>(hours) * 60.0));
    const long long secs = static_cast<long long>(std::trunc(t - std::trunc(t / 60.0) * 60.0));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", hours, minutes, secs);
    return buf;
}

std::optional<float> RestoredResearchTime(float storedTimer, float fullLength) {
    const double away = ResearchClock::SecondsAway();
    if (away >= static_cast<double>(fullLength)) return std::nullopt;
    return static_cast<float>(static_cast<double>(storedTimer) - away);
}

}  // namespace lh
