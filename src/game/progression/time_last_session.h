// TimeLastSession: the moment of the player's last activity in the store ("LastSession") and the time away
// since then, computed when the scene is created. It takes the research checkpoint (ResearchClock) at pause,
// focus and quit: every research that counts real time stores its remaining time together with that moment,
// in one transaction, so a restore that takes off the time since "LastSession" takes off exactly what passed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/world.h"
#include "game/shared/research.h"

namespace lh {

class TimeLastSession : public Component {
    LH_COMPONENT(TimeLastSession)
public:
    static constexpr int64_t kTicksPerSecond = ResearchClock::kTicksPerSecond;

    // The time away: now minus the stored "LastSession", computed on creation. Zero until first computed;
    // it keeps its value across scene loads while the app runs, and when the stored text cannot be read.
    static inline int64_t& ts = ResearchClock::timeAway;

    static double TotalSeconds() { return static_cast<double>(ts) / kTicksPerSecond; }
    static double TotalMinutes() { return TotalSeconds() / 60.0; }
    static double TotalHours() { return TotalSeconds() / 3600.0; }
    // What a research restore takes off: the time away in seconds, a negative one (a clock set back) as 0.
    static double ResearchSecondsAway() { return ResearchClock::SecondsAway(); }

    void OnCreate() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;
    void OnAppQuit() override;

    // Stores the current local time under "LastSession", with every running research's remaining time.
    void SaveTime();
    void CheckTime();

    // The checkpoint itself, for the researches that store their time (a start, an ad cut) and for the
    // moments above: "LastSession" = now and each owner's remaining time, in one store transaction.
    static void Checkpoint() { ResearchClock::Checkpoint(); }

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    static inline bool backgrounded_ =
        false;  // paused since the last checkpoint; the return hands over the gap
    static void comeBack();
};

}  // namespace lh
