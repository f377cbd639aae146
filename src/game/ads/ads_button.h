// AdsButton: the timed ad bonuses and the class-wide values the rest of the game reads while they run.
// For now it holds only the money paid per kill, which the battle reads at every counted enemy death;
// the bonus timers, the game-speed value and the gem reward arrive with the ad buttons themselves.
#pragma once

#include "engine/component.h"

namespace lh {

class AdsButton : public Component {
    LH_COMPONENT(AdsButton)
public:
    // Money paid per kill: 1, or 3 while the money bonus runs. Outlives scene loads.
    static inline int MoneyBonusX = 1;

    static void DescribeStatics(Visitor& v) { v.field("MoneyBonusX", MoneyBonusX); }
    static void ResetStatics() { MoneyBonusX = 1; }
};

}  // namespace lh
