/*
 * Runs the player's artillery: buying towers, raising shell damage, shortening the firing
 * interval, firing the mortars and stepping a mortar through its stages. The two upgrade
 * components load their saved value on creation, and each upgrade changes it, saves it and pushes
 * it to the listed shell effects or mortars. A mortar counts down by itself and takes the pushed
 * interval at its next reload. Towers and stages can be had by paying from the wallet or through
 * an Ads method that skips the price; both ways end in the same private step, which advances the
 * counter.
 */
#include "game/defenders/artillery.h"

#include "game/defenders/warriors_core_upgrade.h"
#include "game/shared/battle_random.h"
#include "game/shared/battle_time.h"
#include "game/shared/class_values.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_values.h"

namespace lh {

// ================================================================ AddTowers

void AddTowers::OnCreate() {
    _wallet = FindWallet();
    // The listener ignores the amount it is given, because CheckButtonState reads the wallet
    // itself.
    if (Wallet* w = _wallet.get()) w->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
}

void AddTowers::AddTower() {
    Wallet* w = _wallet.get();
    // All conditions are tested before any money moves, so a refused purchase changes nothing.
    if (_towerCounter >= kTowerCount || !w || w->GetMoney() < kTowerPrice) return;
    w->SetMoney(-kTowerPrice);
    placeTower();
}

// Needs neither wallet nor money; only the tower limit applies.
void AddTowers::AdsAddTower() {
    if (_towerCounter < kTowerCount) placeTower();
}

void AddTowers::placeTower() {
    // The counter doubles as the index of the next tower, so it has to be read before it rises. A
    // list that is too short only skips its picture; the tower still counts, and the one that
    // fills the last place hides the buying controls.
    const size_t i = static_cast<size_t>(_towerCounter);
    if (i < towersObject.size()) Show(towersObject[i], true);
    if (i < towersSprites.size()) Show(towersSprites[i], false);
    _towerCounter += 1;
    if (_towerCounter == kTowerCount) {
        Show(_mainTowerButtonsWrapper, false);
        Show(button, false);
    }
}

void AddTowers::ActivateTowerButtonsWrapper(int id) {
    (void)id;
    Show(_mainTowerButtonsWrapper, false);
    if (Wallet* w = _wallet.get()) w->SetMoney(0);
    Show(_mainTowerButtonsWrapper, true);
}

void AddTowers::DiactivateUI() {
    Show(_mainTowerButtonsWrapper, false);
    isActive = false;
}

void AddTowers::CheckButtonState() {
    // With no wallet the price is shown as one that cannot be paid.
    const Wallet* w = _wallet.get();
    ColourPrice(_buttonCostImages, _buttonCostText.get(), w && w->GetMoney() >= kTowerPrice);
}

void AddTowers::Describe(Visitor& v) {
    v.field("_towerCounter", _towerCounter, {.hidden = true});
    v.field("_mainTowerButtonsWrapper", _mainTowerButtonsWrapper);
    v.field("towersObject", towersObject,
            {.minSize = kTowerCount, .note = "the four towers in buying order"});
    v.field("towersSprites", towersSprites,
            {.minSize = kTowerCount, .note = "one empty-place marker per tower"});
    v.field("button", button);
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the buy button's plate and its currency's picture"});
    v.field("_buttonCostText", _buttonCostText);
    v.field("isActive", isActive, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("AddTower", &AddTowers::AddTower);
    v.op("AdsAddTower", &AddTowers::AdsAddTower);
    v.op("ActivateTowerButtonsWrapper", &AddTowers::ActivateTowerButtonsWrapper);
    v.op("DiactivateUI", &AddTowers::DiactivateUI);
}

// ================================================================ Artillery

void Artillery::OnCreate() {
    _artilleryDamage = SavedStrength(keys::kArtilleryDamage, kDefaultDamage);
    apply();
}

void Artillery::Upgrade() {
    // The addition saturates, so repeated upgrades stop at the limit instead of wrapping to a
    // negative damage. No payment is taken here.
    _artilleryDamage = SaturatingAdd(_artilleryDamage, kDamageStep);
    Prefs().setInt(keys::kArtilleryDamage, _artilleryDamage);
    apply();
}

void Artillery::apply() {
    // One damage value is shared by every listed effect, so an upgrade reaches all towers
    // together.
    for (const Ref<ParticleCollisionDamage>& r : _particleDamage)
        if (ParticleCollisionDamage* shell = r.get()) shell->damage = _artilleryDamage;
    if (Text* t = _damageDisplayText.get()) t->text = std::to_string(_artilleryDamage);
}

void Artillery::Describe(Visitor& v) {
    v.field("_artilleryDamage", _artilleryDamage, {.hidden = true});
    v.field("_damageDisplayText", _damageDisplayText);
    v.field("_particleDamage", _particleDamage,
            {.minSize = 4, .note = "the shell effects of the four towers"});
    v.op("Upgrade", &Artillery::Upgrade);
}

// ================================================================ ArtilleryAttackTImer

void ArtilleryAttackTImer::OnCreate() {
    // The interval reaches one step below its floor at most, and never grows past where it starts.
    attackTimer = SavedSeconds(keys::kArtilleryAttackTimer, kDefaultInterval, kIntervalFloor - kIntervalStep,
                               kDefaultInterval);
    apply();
}

void ArtilleryAttackTImer::Upgrade() {
    // The test comes before the subtraction, so an interval just above the floor still loses a
    // full step and can end below it. That is why OnCreate accepts a saved value down to the floor
    // minus one step. From there on an upgrade only saves and applies the same value again.
    if (attackTimer > kIntervalFloor) attackTimer -= kIntervalStep;
    Prefs().setFloat(keys::kArtilleryAttackTimer, attackTimer);
    apply();
}

void ArtilleryAttackTImer::apply() {
    for (const Ref<Mortira>& r : _artillery)
        if (Mortira* m = r.get()) m->attackTimer = attackTimer;
}

void ArtilleryAttackTImer::Describe(Visitor& v) {
    v.field("_artillery", _artillery);
    v.field("attackTimer", attackTimer, {.hidden = true});
    v.op("Upgrade", &ArtilleryAttackTImer::Upgrade);
}

// ================================================================ Mortira

// For a tower's mortar this runs when the tower is first shown.
void Mortira::OnStart() {
    _audioSource = gameObject().GetComponent<AudioSource>();
    // A random first wait keeps mortars that start together from firing in step.
    _timer = BattleRandom().range(kFirstShotMin, kFirstShotMax);
    // The key is looked up once, at start: saving it later does not by itself wake a mortar that
    // began inactive.
    isActive = Prefs().hasKey(keys::kTutorialUI);
}

void Mortira::OnUpdate() {
    if (!ClassValues::IsGame || !isActive) return;
    if (CountdownRunOut(_timer)) {
        if (ParticleEffect* fx = particle.get()) fx->Play();
        if (Animator* anim = _animator.get()) anim->SetTrigger(kAttack);
        // The interval is read only when a shot is fired, so an upgrade during a countdown takes
        // effect from the next reload. Outside a run the countdown stands still and keeps its
        // rest.
        _timer = attackTimer;
        if (AudioSource* src = _audioSource.get()) src->Play();
    } else {
        _timer -= world().time().deltaTime;
    }
}

void Mortira::SetAttackTimer(float _attackTimer) {
    attackTimer = _attackTimer;
}

void Mortira::Describe(Visitor& v) {
    v.field("attackTimer", attackTimer, {.hidden = true});
    v.field("particle", particle);
    v.field("_animator", _animator);
    v.field("_audioSource", _audioSource, {.hidden = true});
    v.field("_timer", _timer, {.hidden = true});
    v.field("isActive", isActive, {.hidden = true});
    v.op("SetAttackTimer", &Mortira::SetAttackTimer);
}

// ================================================================ MortiraLine

void MortiraLine::OnStart() {
    _wallet = FindWallet();
}

void MortiraLine::UpgradeMortira() {
    Wallet* w = _wallet.get();
    // _level is the index of the next stage to show, not of the one on display, and so also picks
    // that stage's price.
    const size_t i = static_cast<size_t>(_level);
    // A stage the scene has no object or price for is not for sale.
    if (_level > kLastStage || !w || i >= UpgradeCoast.size() || i >= mortiraLevels.size()) return;
    if (w->GetMoney() < UpgradeCoast[i]) return;
    // The price goes in as a negative change, after the balance has been checked against it.
    w->SetMoney(-UpgradeCoast[i]);
    showStage();
}

void MortiraLine::AdsUpgradeMortira() {
    // No price entry is needed here, but the object must exist, since showStage indexes the list
    // without a check of its own.
    if (_level > kLastStage || static_cast<size_t>(_level) >= mortiraLevels.size()) return;
    showStage();
}

void MortiraLine::showStage() {
    // Hiding every stage first leaves exactly one visible, whichever was shown before. Callers
    // must have checked that _level is inside mortiraLevels; it rises last, so that it names the
    // stage after this one.
    for (const Ref<GameObject>& stage : mortiraLevels) Show(stage, false);
    Show(mortiraLevels[static_cast<size_t>(_level)], true);
    _level += 1;
}

void MortiraLine::Describe(Visitor& v) {
    v.field("mortiraLevels", mortiraLevels);
    v.field("UpgradeCoast", UpgradeCoast);
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_level", _level, {.hidden = true});
    v.op("UpgradeMortira", &MortiraLine::UpgradeMortira);
    v.op("AdsUpgradeMortira", &MortiraLine::AdsUpgradeMortira);
    v.op("GetLevel", &MortiraLine::GetLevel);
}

}  // namespace lh
