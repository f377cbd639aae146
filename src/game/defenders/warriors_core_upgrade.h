// The squad line of one lane (WarriorsCoreUpgrade): its level, bought with money and finished after a
// research that counts real time also while the app is closed; the squad size that every unit bought adds to;
// the groups of units in play in this run. AddWarriors is the panel that buys units for either line.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/defenders/squad_numbers.h"
#include "game/defenders/warrior_attack.h"
#include "game/shared/find_wallet.h"
#include "game/shared/research.h"
#include "game/shared/widgets.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/ui/widgets.h"

namespace lh {

// One row of a line's research table, indexed by the line level.
struct W_UpgradesDetail {
    int Price = 0;
    int GemPrice = 0;
    float TimeResearch = 0.0f;

    void Describe(Visitor& v) {
        v.field("Price", Price);
        v.field("GemPrice", GemPrice);
        v.field("TimeResearch", TimeResearch);
    }
};

class WarriorsCoreUpgrade : public Component, public ResearchOwner {
    LH_COMPONENT(WarriorsCoreUpgrade)
public:
    static constexpr int kTopLevel = squads::kTopLevel;
    static constexpr int kStatsRows = squads::kStatsRows;
    static constexpr int kResearchRows = squads::kResearchRows;

    // Scene settings.
    int id = 0;
    Ref<Text> priceDisplayText;
    Ref<Text> gemPriceDisplayText;
    Ref<Text> attackDisplayText;
    Ref<Text> healthDisplayText;
    Ref<Text> timerDisplayText;
    Ref<Text> levelDisplayText;
    Ref<Text> attackNextLevelDisplayText;
    Ref<Text> armorNextLevelDisplayText;
    Ref<ProgressBar> researchProgressDisplay;
    std::vector<Ref<GameObject>> progressObjects;  // [0] idle group, [1] research group
    std::vector<warriorLevel> _warriorLevel;
    std::vector<W_UpgradesDetail> details;
    std::vector<Ref<WarriorAttack_1>> _warriors;
    std::vector<Ref<Image>> _buttonCostImages;

    // Saved progression and run state.
    int currentLevel = 0;
    int HealthLevel = 0;
    int counter = 1;
    int counterWarriorEnable = 1;
    int _unitArmor = 0;
    int cycleCounter = 0;
    float _timer = 0.0f;
    int _isprocess = 0;
    float tempTimer = 0.0f;
    Ref<Wallet> _wallet;
    int _warriorLenght = 0;
    InterfaceRef<ResearchNotice> _windowsUI;  // the overlay windows, found at scene start
    bool isActive = false;
    float _saveCurrentTimer = 0.0f;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void Upgrade();
    void AdsUpgrade();
    // Charges only while a research runs that is not already set to finish; too few gems do nothing.
    void GemUpgradeProcess();
    void AdsUpgradeProcess();
    void AddUnits(bool addunits);
    void CheckWarriors(int type);
    void SaveCounterWarriorsEnable();
    void AdsCheckWarriorsEnableState();
    void UseUpgrade();
    // Stores the remaining time through the research checkpoint, with "LastSession" beside it.
    void SaveTimer();
    void UpdateText() override;
    void UseRampage(float cycle);
    void StopRampage();

    Research research() override;

    int squadSize() const;
    const W_UpgradesDetail& detail(int level) const;
    const warriorLevel& stats(int level) const;

    static std::string ValidateScene(const WarriorsCoreUpgrade& w);
    void Describe(Visitor& v) override;

private:
    void UpdateLevel() override;
    void CheckProcess(int cheker) override;
    void CheckButtonState();
    std::string key(std::string_view prefix) const { return keys::Key(prefix, id); }
};

class AddWarriors : public Component {
    LH_COMPONENT(AddWarriors)
public:
    static constexpr int kUnitPrice = squads::kUnitPrice;

    // Scene settings.
    int _lineId = 0;
    std::vector<Ref<GameObject>> _buttons;
    std::vector<Ref<GameObject>> _warriorsWrapperLine;
    Ref<GameObject> _mainWarriorButtonsWrapper;
    std::vector<Ref<WarriorsCoreUpgrade>> warriors;
    Ref<Text> warriorsDisplayLevel;
    Ref<Text> _squadContainsDIsplayText;
    Ref<Button> adsButton;
    std::vector<Ref<Image>> _buttonCostImages;
    Ref<Text> _buttonCostText;

    // Run state.
    std::vector<int> lineCounter = std::vector<int>(2, 0);
    bool isActive = false;
    Ref<Wallet> _wallet;

    void OnCreate() override;

    void AddUnit();
    void AdsAddUnit();
    void ActivateWarriorButtonsWrapper(int id);
    void DiactivateUI();

    void Describe(Visitor& v) override;

private:
    void AddFunc();
    void CheckAdsButton();
    void CheckButtonState();
    WarriorsCoreUpgrade* line() const;
};

}  // namespace lh
