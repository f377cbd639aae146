#include "game/shared/research.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/world.h"
#include "game/shared/battle_time.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_values.h"
#include "game/state/wallet.h"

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
    // The guard covers the session time and the owners' timers together; a timer paired with
    // another checkpoint's time would be restored wrongly.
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
    // Whatever a save held, the whole hours fit the text: no time shown is negative or beyond 10^12 s.
    constexpr double kMostShown = 1e12;
    const double t = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, kMostShown);
    const long long hours = static_cast<long long>(std::trunc(t / 3600.0));
    const long long minutes =
        static_cast<long long>(std::trunc(t / 60.0 - static_cast<double>(hours) * 60.0));
    const long long secs = static_cast<long long>(std::trunc(t - std::trunc(t / 60.0) * 60.0));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", hours, minutes, secs);
    return buf;
}

// ================================================================ Research

void ResearchOwner::StoreResearchTime(Store& store) {
    research().StoreTime(store);
}

void ResearchOwner::TakeTimeAway(double seconds) {
    research().TakeTimeAway(seconds);
}

bool Research::Restore(float fullLength) {
    Store& s = Prefs();
    const bool found = storedRunning(s);
    // Neither the remaining time nor the length on file can be longer than the research that runs: the
    // table's time for the level, or a free research's.
    const float longest = std::max(fullLength, kAdsResearchTime);
    if (found) {
        f_.timer = SavedSeconds(key(keys_.timer), 0.0f, 0.0f, longest);
        const double away = ResearchClock::SecondsAway();
        if (away < static_cast<double>(fullLength)) {
            f_.timer = static_cast<float>(static_cast<double>(f_.timer) - away);
        } else {
            // The level and the end of its research land together: a research found running once its
            // level is given would complete a second time.
            Store::Transaction guard(s);
            owner_.UpdateLevel();
            f_.running = 0;
            s.setInt(key(keys_.running), 0);
        }
    }
    f_.running = storedRunning(s) ? 1 : 0;
    f_.length = SavedSeconds(key(keys_.length), 0.0f, 0.0f, longest);
    // The bar measures against the research that runs: a free one is 5 s long, not the table's time.
    const float length = f_.length > 0.0f ? f_.length : fullLength;
    f_.elapsed = f_.running == 1 ? length - f_.timer : 0.0f;
    return found;
}

void Research::Show() {
    owner_.CheckProcess(f_.running);
    owner_.UpdateText();
    if (f_.running == 1) showProgress();
}

void Research::Count(float dt) {
    if (f_.running != 1) return;
    if (CountdownRunOut(f_.timer)) {
        finish();
        return;
    }
    f_.timer -= dt;
    f_.elapsed += dt;
    showProgress();
}

void Research::finish() {
    // The end of the research and its level land together: a paid research is never lost.
    Store& s = Prefs();
    Store::Transaction guard(s);
    f_.running = 0;
    f_.elapsed = 0.0f;
    s.setInt(key(keys_.running), 0);
    owner_.UpdateLevel();
    owner_.CheckProcess(0);  // after the level: a line at its top level shows no idle group
    owner_.UpdateText();
}

void Research::Start() {
    Store& s = Prefs();
    Store::Transaction guard(s);
    f_.length = f_.timer;
    s.setFloat(key(keys_.length), f_.length);
    f_.elapsed = 0.0f;
    f_.running = 1;
    s.setInt(key(keys_.running), 1);
    ResearchClock::Checkpoint();
    owner_.CheckProcess(1);
    showProgress();
}

void Research::FinishWithGems(Wallet* wallet, int price) {
    if (!wallet || f_.running != 1 || f_.timer <= kGemFinishTime) return;
    if (wallet->GetGems() < price) {
        owner_.ShortOfGems();
        return;
    }
    // Stored with the payment: an app that ends within the last 0.1 s comes back to a research that ends.
    Store::Transaction guard(Prefs());
    wallet->SetGems(-price);
    f_.timer = kGemFinishTime;
    ResearchClock::Checkpoint();
}

void Research::Cut(float seconds) {
    f_.timer -= seconds;
    f_.elapsed += seconds;
    ResearchClock::Checkpoint();
}

void Research::StoreTime(Store& store) const {
    if (f_.running == 1) store.setFloat(key(keys_.timer), f_.timer);
}

void Research::TakeTimeAway(double seconds) {
    if (f_.running != 1 || !(seconds > 0.0)) return;
    f_.timer = static_cast<float>(static_cast<double>(f_.timer) - seconds);
    f_.elapsed = static_cast<float>(static_cast<double>(f_.elapsed) + seconds);
}

void Research::showProgress() {
    if (ProgressBar* bar = f_.bar.get()) bar->SetValue(f_.length > 0.0f ? f_.elapsed / f_.length : 1.0f);
    SetText(f_.timerText, ResearchTimerText(std::max(f_.timer, 0.0f)));
}

std::string Research::key(std::string_view prefix) const {
    return keys::Key(prefix, keys_.id);
}

bool Research::storedRunning(Store& store) const {
    const int stored = store.getInt(key(keys_.running));
    return policy_.runsOnlyAtOne ? stored == 1 : stored > 0;
}

}  // namespace lh
