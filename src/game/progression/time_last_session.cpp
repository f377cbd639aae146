#include "game/progression/time_last_session.h"

#include <algorithm>
#include <cmath>

#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"

namespace lh {

namespace {

// The stored moment of the last activity; nullopt when there is none or it cannot be read.
std::optional<LocalTime> storedLastSession(std::string& text) {
    Store& store = Prefs();
    if (!store.hasKey(keys::kLastSession)) return std::nullopt;
    text = store.getString(keys::kLastSession);
    std::optional<LocalTime> at = parseIso(text);
    if (!at) {
        std::string line = "LastSession: cannot read \"" + text + "\"; the time away keeps its last value";
        if (World* w = World::current())
            if (Log* log = w->service<Log>()) {
                log->warn(line);
                return std::nullopt;
            }
        defaultLog().warn(line);
    }
    return at;
}

}  // namespace

void TimeLastSession::OnCreate() {
    CheckTime();
}

void TimeLastSession::OnAppPause(bool paused) {
    if (paused) {
        Checkpoint();
        backgrounded_ = true;
    } else {
        comeBack();
    }
}

void TimeLastSession::OnAppFocus(bool focused) {
    if (!focused) return;
    if (backgrounded_)
        comeBack();
    else
        Checkpoint();
}

void TimeLastSession::OnAppQuit() {
    Checkpoint();
}

void TimeLastSession::SaveTime() {
    Checkpoint();
}

void TimeLastSession::CheckTime() {
    std::string text;
    std::optional<LocalTime> last = storedLastSession(text);
    if (!last) return;
    double away = secondsBetween(*last, ResearchClock::clock().now());
    // Written by this app run: the real-time counter knows the fraction of a second the text drops. A clock
    // moved meanwhile shows as a difference of a second or more, and then the clock's word stands.
    if (!ResearchClock::checkpointText.empty() && text == ResearchClock::checkpointText) {
        double real = ResearchClock::RealTimeNow() - ResearchClock::checkpointRealTime;
        if (std::abs(real - away) < 1.0) away = real;
    }
    ts = ResearchClock::ToTicks(away);
}

void TimeLastSession::comeBack() {
    if (!backgrounded_) return;
    backgrounded_ = false;
    std::string text;
    if (std::optional<LocalTime> last = storedLastSession(text)) {
        double gap = std::max(0.0, secondsBetween(*last, ResearchClock::clock().now()));
        for (ResearchOwner* owner : ResearchClock::Owners()) owner->TakeTimeAway(gap);
    }
    Checkpoint();
}

void TimeLastSession::Describe(Visitor& v) {
    v.op("SaveTime", &TimeLastSession::SaveTime);
}

void TimeLastSession::DescribeStatics(Visitor& v) {
    double seconds = TotalSeconds();
    v.field("ts", seconds);
    if (seconds != TotalSeconds()) ts = ResearchClock::ToTicks(seconds);
}

void TimeLastSession::ResetStatics() {
    ResearchClock::Reset();
    backgrounded_ = false;
}

}  // namespace lh
