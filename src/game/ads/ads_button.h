// AdsButton: the two timed bonuses a rewarded ad grants (0: double game speed, 1: triple money per kill),
// counted down in real time and shown as filling images, and the class-wide values the rest of the game
// reads while they run: the game speed to return to after any pause, and the money paid per kill.
// A scene load makes a new controller, which ends both bonuses.
#pragma once

#include <vector>

#include "engine/world.h"
#include "game/shared/class_values.h"
#include "game/state/wallet.h"
#include "platform/ui/widgets.h"

namespace lh {

class AdsButton : public Component {
    LH_COMPONENT(AdsButton)
public:
    static constexpr int kTimeBonus = 0;
    static constexpr int kMoneyBonus = 1;
    static constexpr float kBonusSpeed = 2.0f;
    static constexpr int kBonusMoney = 3;

    // Scene settings, indexed by bonus number.
    std::vector<float> generalSpellTimers;      // seconds of real time each bonus lasts
    std::vector<Ref<GameObject>> spellObjects;  // shown while the bonus runs
    std::vector<Ref<Image>> timerProgess;       // fill = remaining share of the bonus

    // Run state.
    std::vector<float> _timer;
    Ref<Wallet> _wallet;
    bool _isTimeBonus = false;
    bool _isMoneyBonus = false;

    // The game speed outside pauses: 1, or 2 while the double-speed bonus runs. Outlives scene loads.
    static inline float& TimeScaleValue = ClassValues::TimeScaleValue;
    // Money paid per kill: 1, or 3 while the money bonus runs. Outlives scene loads.
    static inline int& MoneyBonusX = ClassValues::MoneyBonusX;

    void OnCreate() override;
    void OnUpdate() override;

    // Starts bonus `id` with its full duration, also when it already runs. Unknown ids do nothing.
    void UseAdsSpell(int id);
    // One frame of bonus `id`: counts it down, or ends it once nothing is left.
    void UseingBonus(int id);
    void AdsRewardGems(int value);

    // Sets the world's time scale to `scale`, unless a window holds the game at 0: the window that
    // closes restores TimeScaleValue, so a bonus that starts or ends meanwhile never unpauses the game.
    static void SetGameSpeed(float scale);

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    bool hasBonus(int id) const;
    void showIndicator(int id, bool on);
};

}  // namespace lh
