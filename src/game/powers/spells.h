// The five spells of the battle (0 heal, 1 turret, 2 bomber, 3 slow, 4 fire rain) with their saved charges:
// SpellsWrapper casts them, buys a charge for money when none is left, runs the timed ones and drives the
// spell window and the price labels of the bar; spellButton is one button of the bar; SpellTranslate flies
// a spell object (the bomber) toward its target point and removes it once it is past x = 40.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/spawn.h"
#include "game/defenders/turret.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/powers/button_info.h"
#include "game/powers/spell_table.h"
#include "game/shared/rewarded_ads.h"
#include "game/state/wallet.h"
#include "platform/particles/particle_effect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lh {

class SpellsWrapper : public Component, public TurretSpell {
    LH_COMPONENT(SpellsWrapper)
public:
    static constexpr int kHeal = kSpellHeal;
    static constexpr int kTurret = kSpellTurret;
    static constexpr int kBomber = kSpellBomber;
    static constexpr int kSlow = kSpellSlow;
    static constexpr int kFireRain = kSpellFireRain;
    static constexpr int kSpellCount = static_cast<int>(kSpellTable.size());
    static constexpr float kSpellDuration = 20.0f;  // slow and fire rain, game seconds
    static constexpr float kFireRainRate = 3.0f;    // particles per second of each emitter while it rains
    static constexpr float kShortWindowHeight = 450.0f;
    static constexpr float kTallWindowHeight = 680.0f;
    static inline const std::string kFree = "Free";

    // Window state.
    int _id = 0;
    int _price = 0;

    // Scene settings; every list indexed by spell id holds at least five entries.
    std::vector<int> spellQty = std::vector<int>(9, 0);
    Ref<GameObject> spawnPoint;
    Ref<GameObject> TurellActivator;
    std::vector<Ref<ParticleEffect>> meteorActivator;
    Ref<GameObject> bomberWrapper;
    std::vector<std::string> textTitle;
    std::vector<std::string> textDescription;
    std::vector<Ref<Text>> spellDisplayTexts;  // [0] title, [1] description, [2] price or "Free"
    std::vector<Ref<Image>> _buttonCostImages;
    Ref<Text> _buttonCostText;
    std::vector<Ref<Text>> _spellPricesInBottom;
    // The bar's buttons by spell id, dimmed with their price labels while a cast can be neither spent nor
    // bought, as every other buy button is; optional, fewer entries leave the rest undimmed.
    std::vector<Ref<Image>> _spellButtonsInBottom;
    Ref<GameObject> _spellWindow;
    Ref<ParticleEffect> _slowDownParticleSystem;
    std::vector<Ref<GameObject>> _spellUpgardes;
    Ref<RectTransform> _spellPopupWrapper;
    std::vector<int> _pricesInner;
    std::vector<Ref<Image>> _timerCooldown;  // only [3] and [4] are used

    // Partners and run state.
    Ref<Wallet> _wallet;
    std::vector<Ref<WarriorsCoreUpgrade>> _warriorsCoreUpgrade;
    std::vector<float> _timers = std::vector<float>(kSpellCount, 0.0f);  // [3] slow, [4] fire rain
    bool _meteorActive = false;
    bool _slowActive = false;
    Ref<Spawn> _spawn;
    // The turret's build spots are up and none has been tapped; the spot that is tapped clears it.
    bool isActiveTurell = false;
    InterfaceRef<RewardedAds> _maxReward;  // the ad broker on this object, found at scene start
    std::vector<Ref<ParticleEffect>> meteprParticleEmmisions;

    // Until "firstStart" exists every load gives each spell one charge, whatever was stored.
    void OnCreate() override;
    void OnStart() override;
    // Durations run on game time: they stand still at time scale 0.
    void OnUpdate() override;

    int GetSpellQtyId(int id) const;
    void SpellWindowActive(int id, int price);
    void DeactiveWindow();
    void ButtonSpell();
    // Without a broker in the scene nothing is cast; the window closes all the same.
    void ButtonAdsSpell();
    // isAds: the charge is the ad's reward, added before the cast, so the price is never charged.
    void AdsSpells(int spellId, int price, bool isAds);

    // Each casts its spell, buying a charge for `price` when none is left. The turret refuses outright
    // while its spots wait for a tap.
    void UseHeal(int price);
    void UseTurell(int price);
    void UseBomber(int price);
    void UseSlow(int price);
    void UseMeteor(int price);
    using Use = void (SpellsWrapper::*)(int price);
    // The Use* operation of spell `id`; nullptr for a number that is no spell.
    static Use UseOf(int id);

    // A turret spot was built on: the spots are down again.
    void TurretBuilt() override;
    void AddSpellQty(int spellId);
    // Stores the charges left, and deletes the key once none are.
    void UseSpell(int spellId);
    // Nothing happens when the money does not cover `price`; a negative price counts as 0.
    void BuySpell(int price, int spellId);
    void CheckButtonState();
    void CheckSpellPriceInBottom();

    static std::string ValidateScene(const SpellsWrapper& s);
    void Describe(Visitor& v) override;

private:
    // What each spell row of the table does: the operation that casts it and the effect of a cast.
    struct Action {
        int id;
        Use use;
        void (SpellsWrapper::*effect)();
    };
    static const Action* FindAction(int id);

    void cast(int spellId, int price);
    void applyEffect(int spellId);
    void healEffect();
    void turretEffect();
    void bomberEffect();
    void slowEffect();
    void fireRainEffect();
    bool hasSlot(int spellId) const { return spellId >= 0 && spellId < static_cast<int>(spellQty.size()); }
    // One of the five spells, with a charge count to spend.
    bool isSpell(int spellId) const { return FindSpell(spellId) && hasSlot(spellId); }
    int money() const;
    void showCooldown(int spellId, bool on);
    void setRainRate(float rate);
};

class spellButton : public Component {
    LH_COMPONENT(spellButton)
public:
    int id = 0;
    Ref<ButtonInfo> _buttonInfo;
    Ref<SpellsWrapper> _spellWrapper;

    void OnCreate() override;

    void OpenWindow();
    void SpellButtonActive();
    int CheckQty();

    void Describe(Visitor& v) override;

private:
    int price() const;
};

class SpellTranslate : public Component {
    LH_COMPONENT(SpellTranslate)
public:
    static constexpr float kRemoveBeyondX = 40.0f;

    Ref<GameObject> point;
    float _speed = 0.0f;

    void OnUpdate() override;

    void Describe(Visitor& v) override;
};

}  // namespace lh
