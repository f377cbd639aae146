// DailyBonus: the daily-bonus window. A new bonus day begins when more than 16 hours have passed since the
// current one began ("PlayDate"); five days make a row, after the fifth it starts again at the first, and
// missed days never reset it. Days 0 to 3 pay their reward when the window is closed, day 4 pays nothing.
// The window shows while its animation flag "show" is set; the shade and panel under it are shown and
// hidden with the flag, so that a window away lets taps through to the menu.
// Exchange: the gem exchange, offers of money for gems by index (ExchangeItem).
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/ui/widgets.h"

namespace lh {

class DailyBonus : public Component {
    LH_COMPONENT(DailyBonus)
public:
    static constexpr int kDays = 5;
    static constexpr int kPaidDays = 4;  // day indexes 0 to 3 pay
    static constexpr double kNewDayHours = 16.0;
    static inline const std::string kShow = "show";

    // Scene settings.
    std::vector<Ref<Image>> _rewardedBg;         // the day tiles
    std::vector<std::string> _rewardedActiveBg;  // the picture of each tile once its day is reached
    std::vector<int> _rewardQuantity;            // money paid on closing, by day index 0 to 3
    Ref<GameObject> _window;                     // what the flag "show" shows: the shade and the panel

    int _bonusDay = 0;
    Ref<Wallet> _wallet;
    Ref<Animator> _animator;
    Ref<AudioSource> _audioSource;

    void OnStart() override;

    // A "PlayDate" that cannot be read skips the check for this start with one log line: no new day, no
    // window, the tiles as the scene has them.
    void dayCheck();
    void ResetCounter();
    void CheckBonus();
    // Pays the day's reward once: a window that is not shown pays nothing.
    void CloseWindow();
    bool shown() const;

    static std::string ValidateScene(const DailyBonus& d);
    void Describe(Visitor& v) override;

private:
    void setShow(bool on);
};

struct ExchangeItem {
    int Price = 0;    // gems the offer costs
    int GetGold = 0;  // money it pays
    // The offer's trade button and gem picture, and its price label: dimmed while the gems do not cover
    // the price, as every buy button is.
    std::vector<Ref<Image>> _buttonCostImages;
    Ref<Text> _buttonCostText;

    void Describe(Visitor& v) {
        v.field("Price", Price);
        v.field("GetGold", GetGold);
        v.field("_buttonCostImages", _buttonCostImages);
        v.field("_buttonCostText", _buttonCostText);
    }
};

class Exchange : public Component {
    LH_COMPONENT(Exchange)
public:
    std::vector<ExchangeItem> exItem;
    Ref<Wallet> _wallet;

    void OnStart() override;
    // Gems first, then money, in one change: the gem change event comes before the money change event.
    // Too few gems, or an index with no offer, does nothing.
    void ExchangeGems(int id);
    // Dims each offer the gems do not cover; on every gem change.
    void CheckButtonState();

    static std::string ValidateScene(const Exchange& e);
    void Describe(Visitor& v) override;
};

}  // namespace lh
