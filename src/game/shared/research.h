// The research countdown that every research counting real time shares (squad lines, timed upgrades): the
// clock it reads, the timer text, the checkpoint that stores "LastSession" with each owner's remaining
// time, and the arithmetic of a frame, of a return from the background and of a restore at scene start.
// Each owner keeps its own rules (what a research costs, what ends it early, what it levels up).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/store/store.h"

namespace lh {

// A controller whose research counts real time, also while the app is closed. The checkpoint finds every
// one in the scene (inactive objects too) and asks it to store its remaining time; a restore reads it back
// and takes off the time away.
class ResearchOwner {
public:
    virtual ~ResearchOwner() = default;
    // Writes the remaining time of a running research; nothing when none runs. Runs inside the
    // checkpoint's transaction, right beside the "LastSession" it belongs to.
    virtual void StoreResearchTime(Store& store) = 0;
    // The app comes back from the background without a scene load: `seconds` (never negative) of real time
    // passed while no frame ran.
    virtual void TakeTimeAway(double seconds) = 0;
};

// A controller told when a research of its scene has finished (the upgrade button's badge).
class ResearchNotice {
public:
    static constexpr const char* kClassName = "ResearchNotice";
    virtual ~ResearchNotice() = default;
    virtual void ActiveNotification() = 0;
};

struct ResearchClock {
    static constexpr int64_t kTicksPerSecond = 10'000'000;  // a time span counts 100 ns ticks

    // The time away: now minus the stored "LastSession", as TimeLastSession computes it on creation (its
    // "ts"). Zero until first computed; it keeps its value across scene loads while the app runs.
    static inline int64_t timeAway = 0;
    // What this app run last wrote, so a scene load in the same run can take off the exact time since then:
    // the stored text keeps whole seconds, the real-time counter does not lose the fraction.
    static inline std::string checkpointText;
    static inline double checkpointRealTime = 0.0;

    // The world's clock; the system clock outside a world or in one without a clock.
    static const Clock& clock();
    // The world's unscaled time; 0 outside a world.
    static double RealTimeNow();
    static int64_t ToTicks(double seconds);
    static double SecondsOf(int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }
    // What a research restore takes off: the time away in seconds, a negative one (a clock set back) as 0.
    static double SecondsAway();

    // "LastSession" = now and each owner's remaining time, in one store transaction.
    static void Checkpoint();
    // Every research owner of the current world, inactive ones included.
    static std::vector<ResearchOwner*> Owners();
    static void Reset();
};

// "{0:0}:{1:00}:{2:00}" of a remaining time: hours, minutes and seconds, each cut toward zero.
std::string ResearchTimerText(float seconds);

// One frame of a running research: the remaining time down and the elapsed time up by `dt`.
inline void CountResearchFrame(float& timer, float& elapsed, float dt) {
    timer -= dt;
    elapsed += dt;
}
// Real time that passed while no frame ran; nothing for a span that is not positive.
inline void TakeResearchTimeAway(float& timer, float& elapsed, double seconds) {
    if (!(seconds > 0.0)) return;
    timer = static_cast<float>(static_cast<double>(timer) - seconds);
    elapsed = static_cast<float>(static_cast<double>(elapsed) + seconds);
}
// The restore at scene start of a research that ran when the app last stored it: the stored remaining
// time less the time away, or nullopt when the time away covers the research's full length (it ended
// while the app was away).
std::optional<float> RestoredResearchTime(float storedTimer, float fullLength);

}  // namespace lh
