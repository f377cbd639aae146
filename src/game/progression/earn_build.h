// EarnBuild: the earnings building. Its level is the money it earns per minute of absence, up to level x
// 1000; at the first scene start of an app run after more than a minute away its window offers the amount,
// collected as it is or twice over (with 5 gems) for an ad. The offer lives only in OfflineEarn: a reload or
// the end of the app before collecting loses it.
#pragma once

#include <string>

#include "engine/world.h"
#include "game/state/wallet.h"
#include "platform/ui/widgets.h"

namespace lh {

class EarnBuild : public Component {
    LH_COMPONENT(EarnBuild)
public:
    static constexpr int kMaxMinutes = 1000;  // the most an absence pays is level x 1000
    static constexpr double kFullAfterHours = 8.0;
    static constexpr int kX2Gems = 5;

    // Scene settings.
    Ref<Text> _earnDisplayText;
    Ref<Text> _earnOfflineDisplayText;
    Ref<Text> _maxEarnOfflineDisplayText;
    Ref<GameObject> EarnWindow;
    Ref<ProgressBar> earnSliderProgress;

    int level = 1;
    int OfflineEarn = 0;
    Ref<Wallet> _wallet;

    // The absence has been paid for in this app run; never stored.
    static inline bool _inGame = false;

    // Loads the level: a creation step, so that a timed upgrade that completes at creation raises it from
    // its saved value. A damaged "earnLevel" (negative, or at the top of the range) reads as level 1 or
    // the highest level whose offer still fits in an integer.
    void OnCreate() override;
    void OnStart() override;

    void Upgrade();
    // The collect button: pays the offer and closes the window.
    void CloseWindow();
    // The reward of the doubling ad: twice the offer and 5 gems in one change. Nothing when nothing is on
    // offer (the window was collected or never shown), so a late or repeated reward pays no free gems.
    void AdsCollectX2();
    void Close();
    void UpgradeText();

    // What an absence of `minutes` pays at `level`, and the bar's share of the maximum.
    static int OfferFor(int level, double minutes);
    static float BarFor(double minutes);

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("_inGame", _inGame); }
    static void ResetStatics() { _inGame = false; }
};

}  // namespace lh
