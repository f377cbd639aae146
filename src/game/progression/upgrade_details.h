// UpgradeDetails: one timed upgrade. Money buys a research whose length comes from the upgrade's tables by
// level; when its real-time countdown runs out the level rises and the target object (ActiveElemeny) gets
// one step of every upgradable controller it carries (EarnBuild, Bomb, FireRain, Turret, Artillery,
// ArtilleryAttackTImer). The countdown is the shared research countdown: its remaining time joins every
// checkpoint, and the restore at creation takes the time away off it.
// TapDamageOffer: the upgrade window's control that sells a tap-damage step for money.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/powers/tap_attack.h"
#include "game/shared/research.h"
#include "game/shared/shop_windows.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/ui/widgets.h"

namespace lh {

class UpgradeDetails : public Component, public ResearchOwner {
    LH_COMPONENT(UpgradeDetails)
public:
    static constexpr int kTableRows =
        58;  // levels 0 to 57 come from the tables; later ones cost twice the last
    static constexpr float kAdsResearchTime = Research::kAdsResearchTime;

    // Scene settings.
    int Id = 0;
    std::vector<float> TimeResearch;
    std::vector<int> Price;
    std::vector<int> gemPrice;
    std::vector<Ref<GameObject>> activeObjects;  // [0] idle group, [1] research group
    Ref<Text> priceDisplayText;
    Ref<Text> gemPriceDisplayText;
    Ref<Text> LevelDisplayText;  // may be absent
    Ref<Text> timerDisplayText;
    Ref<ProgressBar> researchProgressDisplay;
    Ref<GameObject> ActiveElemeny;
    std::vector<Ref<Image>> _buttonCostImages;

    // State.
    int Level = 0;
    float timer = 0.0f;
    float tempTimer = 0.0f;
    int _isprocess = 0;
    float _saveUpgradeCurrentTimer = 0.0f;
    int _priceUp = 0;
    float _timeUp = 0.0f;
    int _gemUp = 0;
    float _timerResearchLevel = 0.0f;
    InterfaceRef<ResearchNotice> _windowsUI;  // the overlay windows' badge, found on creation
    InterfaceRef<ShopWindows> _shopWindows;   // where a player short of money or gems is sent
    Ref<Wallet> _wallet;

    // The restore of a running research. The targets have loaded their saved values in their own creation
    // steps, which run before this one (see the execution order), so a research that ended while the app
    // was away raises them from what they saved.
    void OnCreate() override;
    void OnUpdate() override;

    // Pays the money price and starts the research; too little money opens shop window 0. Does nothing
    // while a research runs: the buy button is not there then, and a second payment would buy nothing.
    void Upgrade();
    // Pays the gem price and lets the research end within 0.1 s; the payment and the shortened time are
    // stored in one change. Only while a research runs that is not already set to finish.
    void GemUpgradeProcess();
    void AdsUpgrade();
    void AdsUpgradeProcess();
    void UseUpgrade();
    // Stores the remaining time through the research checkpoint, with "LastSession" beside it.
    void SaveTimer();

    Research research() override;

    static std::string ValidateScene(const UpgradeDetails& u);
    void Describe(Visitor& v) override;

private:
    void UpdateLevel() override;
    void CheckProcess(int cheker) override;
    void CheckLevelPriceUpgrade();
    void UpdateText() override;
    void CheckButtonState();
    void ShortOfGems() override;
    std::string key(std::string_view prefix) const { return keys::Key(prefix, Id); }
};

// A tap-damage step for money. The price grows by `priceStep` with every step already taken, so the
// upgrade cannot be repeated for the same sum; a player short of money is sent to shop window 0.
class TapDamageOffer : public Component {
    LH_COMPONENT(TapDamageOffer)
public:
    // Scene settings.
    Ref<TapDamage> _tapDamage;
    int basePrice = 0;
    int priceStep = 0;
    Ref<Text> priceDisplayText;
    Ref<Text> damageDisplayText;
    std::vector<Ref<Image>> _buttonCostImages;

    Ref<Wallet> _wallet;
    InterfaceRef<ShopWindows> _shopWindows;

    void OnStart() override;
    void Buy();
    // The price of the next step.
    int price() const;

    static std::string ValidateScene(const TapDamageOffer& o);
    void Describe(Visitor& v) override;

private:
    void UpdateText();
    void CheckButtonState();
};

}  // namespace lh
