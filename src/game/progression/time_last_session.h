// TimeLastSession: the moment of the player's last activity in the store ("LastSession") and the time away
// since then, computed when the scene is created. It also owns the research checkpoint: every research that
// counts real time (squad lines, timed upgrades) stores its remaining time together with that moment, in one
// transaction, so a restore that takes off the time since "LastSession" takes off exactly what passed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/world.h"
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

class TimeLastSession : public Component {
    LH_COMPONENT(TimeLastSession)
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;  // a time span counts 100 ns ticks

    // The time away: now minus the stored "LastSession", computed on creation. Zero until first computed;
    // it keeps its value across scene loads while the app runs, and when the stored text cannot be read.
    static inline int64_t ts = 0;

    static double TotalSeconds() { return static_cast<double>(ts) / kTicksPerSecond; }
    static double TotalMinutes() { return TotalSeconds() / 60.0; }
    static double TotalHours() { return TotalSeconds() / 3600.0; }
    // What a research restore takes off: the time away in seconds, a negative one (a clock set back) as 0.
    static double ResearchSecondsAway();

    void OnCreate() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;
    void OnAppQuit() override;

    // Stores the current local time under "LastSession", with every running research's remaining time.
    void SaveTime();
    void CheckTime();

    // The checkpoint itself, for the researches that store their time (a start, an ad cut) and for the
    // moments above: "LastSession" = now and each owner's remaining time, in one store transaction.
    static void Checkpoint();

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    // What this app run last wrote, so a scene load in the same run can take off the exact time since then:
    // the stored text keeps whole seconds, the real-time counter does not lose the fraction.
    static inline std::string checkpointText_;
    static inline double checkpointRealTime_ = 0.0;
    static inline bool backgrounded_ = false;  // paused since the last checkpoint; the return hands over the gap
    static void comeBack();
};

}  // namespace lh
