// The research that counts real time, also while the app is closed (squad lines, timed upgrades): its steps
// from the restore at scene start through the countdown to the finish, the gem and ad speed-ups and the
// time away; the clock it reads, the timer text, and the checkpoint that stores "LastSession" with each
// owner's remaining time. Each owner keeps its own rules (what a research costs and how long it lasts, what
// a finished one raises, its panel, where a player short of gems goes) and its own field names and keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

namespace lh {

class World;

class ResearchOwner;
class Wallet;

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

// The saved keys of one research, each a prefix followed by its owner's number.
struct ResearchKeys {
    std::string_view running;  // 1 while a research runs
    std::string_view timer;    // the remaining time, as of the last checkpoint
    std::string_view length;   // the full length of the running research; deleted when it finishes
    int id = 0;
};

// Where the owners' research rules differ in what they read back.
struct ResearchPolicy {
    // Only a stored 1 is a running research, any other value (as a save no game wrote may hold) none;
    // otherwise any value above 0 is one.
    bool runsOnlyAtOne = false;
};

// The owner's fields a research works on. They keep the owner's own names: they are scene, dump and test
// fields.
struct ResearchFields {
    float& timer;    // remaining time
    float& elapsed;  // time done, for the progress bar
    int& running;    // 1 while a research runs, else 0
    float& length;   // full length of the running research, the bar's denominator
    const Ref<Text>& timerText;
    const Ref<ProgressBar>& bar;
};

class Research;

// A controller whose research counts real time, also while the app is closed. The checkpoint finds every
// one in the scene (inactive objects too) and asks it to store its remaining time; a restore reads it back
// and takes off the time away. The owner gives its research its own rules at the research's turns.
class ResearchOwner {
public:
    virtual ~ResearchOwner() = default;
    // The owner's research over its fields, keys and policy.
    virtual Research research() = 0;
    // A research has finished: the level rises and raises what it is for.
    virtual void UpdateLevel() = 0;
    // Shows the idle group (`cheker` 0 or less) or the research group.
    virtual void CheckProcess(int cheker) = 0;
    // The panel's prices and level.
    virtual void UpdateText() = 0;
    // A gem finish the wallet cannot pay; nothing happens unless the owner says otherwise.
    virtual void ShortOfGems() {}

    // Writes the remaining time of a running research; nothing when none runs. Runs inside the
    // checkpoint's transaction, right beside the "LastSession" it belongs to.
    void StoreResearchTime(Store& store);
    // The app comes back from the background without a scene load: `seconds` (never negative) of real time
    // passed while no frame ran.
    void TakeTimeAway(double seconds);
};

// The steps of one owner's research, made where they are used over the owner's fields; it holds nothing
// of its own.
class Research {
public:
    static constexpr float kAdsResearchTime = 5.0f;  // a free research
    static constexpr float kGemFinishTime = 0.1f;    // what a gem finish leaves

    Research(ResearchFields fields, ResearchKeys keys, ResearchPolicy policy, ResearchOwner& owner)
        : f_(fields), keys_(keys), policy_(policy), owner_(owner) {}

    // The restore at scene start of a research that ran when the app last stored it. The time away is
    // taken off the stored remaining time, or, when it covers `fullLength` (the research of the current
    // level, whatever remained), the research finishes at once. It stores nothing: the remaining time on
    // file stays the one that belongs to the stored "LastSession", so a second scene load takes off the
    // time since then again, not on top of the first. Whether the save held a running research; the owner
    // shows the result (Show) once its own restore is done.
    bool Restore(float fullLength);
    // The groups, the panel and, while a research runs, its progress.
    void Show();
    // One frame: a research whose time has run out finishes, a running one counts down the real time step.
    void Count(float dt);
    // Starts a research of the current remaining time.
    void Start();
    // Pays `price` gems and lets a running research end within kGemFinishTime; the payment and the short
    // time are stored in one change. Nothing unless a research runs that is not already set to finish; a
    // wallet short of gems is the owner's ShortOfGems.
    // A finish of GemAsk::kAskFrom gems or more asks first (GemAsk); `payAgain` repeats the owner's finish
    // once the player says yes.
    void FinishWithGems(World& world, Wallet* wallet, int price, std::function<void()> payAgain);
    // A rewarded cut of `seconds` off a running research, stored.
    void Cut(float seconds);
    void StoreTime(Store& store) const;
    void TakeTimeAway(double seconds);

private:
    void finish();
    void showProgress();
    std::string key(std::string_view prefix) const;
    bool storedRunning(Store& store) const;

    ResearchFields f_;
    ResearchKeys keys_;
    ResearchPolicy policy_;
    ResearchOwner& owner_;
};

}  // namespace lh
