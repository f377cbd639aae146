/*
 * Sells permanent upgrades in two ways: an UpgradeDetails card starts a timed research that raises
 * its level, while TapDamageOffer raises the tap damage at once. A card derives price, length and
 * gem cost from its level, puts a length in `timer`, starts the research, counts it down every
 * frame and moves to the next level through UpdateLevel. The clock work belongs to Research, which
 * is handed the card's fields and save keys. In both classes a change of money recolours the
 * price, and a money purchase is saved together with what it buys.
 */
#include "game/progression/upgrade_details.h"

#include <algorithm>
#include <limits>

#include "game/defenders/artillery.h"
#include "game/defenders/turret.h"
#include "game/powers/spell_effects.h"
#include "game/progression/earn_build.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saturating.h"

namespace lh {

namespace {

// Twice a table's last entry, saturating: the price of every level beyond the tables.
int doubled(int v) {
    // Multiplied in 64 bits, so a large entry cannot overflow first: 1,500,000,000 becomes
    // 3,000,000,000 and is then clamped to 2,147,483,647.
    return ClampToInt(2LL * v);
}

// An index past the end gives zero, so a short or empty table never causes a read out of bounds.
template <class T>
T entry(const std::vector<T>& table, size_t i) {
    return i < table.size() ? table[i] : T{};
}

}  // namespace

// ---------------------------------------------------------------- creation: the restore

void UpgradeDetails::OnCreate() {
    _wallet = FindWallet();
    _windowsUI = world().FindObjectOfType<ResearchNotice>(true);
    _shopWindows = world().FindObjectOfType<ShopWindows>(true);
    // A damaged save cannot make the level negative: it would read before the tables.
    Level = std::max(0, Prefs().getInt(key(keys::kLevel)));
    if (Wallet* w = _wallet.get()) w->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
    // Needs Level loaded first, and sets the _timeUp copied just below.
    CheckLevelPriceUpgrade();
    // The full length of a restored research is the current level's, twice the last row past the tables
    // (taken before a research that ended while away raises the level).
    const float fullLength = _timeUp;
    if (research().Restore(fullLength)) _timerResearchLevel = fullLength;
    research().Show();
}

// ---------------------------------------------------------------- the countdown

void UpgradeDetails::OnUpdate() {
    // Unscaled time keeps the research at real speed when the game's time scale changes.
    research().Count(world().time().unscaledDeltaTime);
}

// Built anew for each call, so what must last from frame to frame lives in the card's fields, not
// in the helper.
Research UpgradeDetails::research() {
    return Research(
        {timer, tempTimer, _isprocess, _saveUpgradeCurrentTimer, timerDisplayText, researchProgressDisplay},
        {keys::kIsProcess, keys::kTimer, keys::kSaveUpgradeCurrentTimer, Id}, {.runsOnlyAtOne = false},
        *this);
}

// The new level and the removal of the old research's saved timer share one transaction, so a save
// cannot pair the raised level with the finished countdown. The guard lasts until the method
// returns, covering the target's upgrades too.
void UpgradeDetails::UpdateLevel() {
    Store& s = Prefs();
    Store::Transaction guard(s);
    // At the largest int the level stays put, because adding one would be undefined behaviour.
    if (Level < std::numeric_limits<int>::max()) Level += 1;
    s.setInt(key(keys::kLevel), Level);
    s.deleteKey(key(keys::kSaveUpgradeCurrentTimer));
    CheckLevelPriceUpgrade();
    // The target may carry any of these components; those present are upgraded, the others
    // skipped. Without a target the level still rises.
    if (GameObject* target = ActiveElemeny.get()) {
        if (auto* c = target->GetComponent<EarnBuild>()) c->Upgrade();
        if (auto* c = target->GetComponent<Bomb>()) c->Upgrade();
        if (auto* c = target->GetComponent<FireRain>()) c->Upgrade();
        if (auto* c = target->GetComponent<Turret>()) c->Upgrade();
        if (auto* c = target->GetComponent<Artillery>()) c->Upgrade();
        if (auto* c = target->GetComponent<ArtilleryAttackTImer>()) c->Upgrade();
    }
    if (ResearchNotice* notice = _windowsUI.get()) notice->ActiveNotification();
}

// ---------------------------------------------------------------- starts and speed-ups

void UpgradeDetails::Upgrade() {
    Wallet* w = _wallet.get();
    if (!w || _isprocess == 1) return;
    // Refreshes the price from the current level, so the check and the charge use the same
    // up-to-date figure.
    CheckLevelPriceUpgrade();
    // Having exactly the price is enough: at 100, a balance of 100 buys and 99 opens the shop.
    if (w->GetMoney() < _priceUp) {
        if (ShopWindows* shop = _shopWindows.get()) shop->GemShopOpen(0);
        return;
    }
    // The payment and the research it buys land in the save together.
    Store::Transaction guard(Prefs());
    // SetMoney takes a change, not a new balance, hence the minus sign.
    w->SetMoney(-_priceUp);
    timer = _timeUp;
    UseUpgrade();
}

// Takes no money and uses a fixed length instead of the level's own _timeUp.
void UpgradeDetails::AdsUpgrade() {
    timer = kAdsResearchTime;
    UseUpgrade();
}

// Start is given no length, so callers must set `timer` beforehand.
void UpgradeDetails::UseUpgrade() {
    research().Start();
}

void UpgradeDetails::SaveTimer() {
    ResearchClock::Checkpoint();
}

void UpgradeDetails::GemUpgradeProcess() {
    CheckLevelPriceUpgrade();
    research().FinishWithGems(_wallet.get(), _gemUp);
}

void UpgradeDetails::ShortOfGems() {
    if (ShopWindows* shop = _shopWindows.get()) shop->GemShopOpen(0);
}

// The cut is the table's last research length, whatever the card's level; with a last entry of
// 3600 it is 3600 seconds. An empty table cuts nothing.
void UpgradeDetails::AdsUpgradeProcess() {
    research().Cut(TimeResearch.empty() ? 0.0f : TimeResearch.back());
}

// ---------------------------------------------------------------- prices and panel

void UpgradeDetails::CheckLevelPriceUpgrade() {
    // Levels below kTableRows read their own row, level 0 the first. From there on the cost stops
    // growing: a last price of 500 gives 1000 at every later level.
    if (Level < kTableRows) {
        const size_t i = static_cast<size_t>(Level);
        _priceUp = entry(Price, i);
        _timeUp = entry(TimeResearch, i);
        _gemUp = entry(gemPrice, i);
    } else {
        // The empty check matters because size() is unsigned and 0 - 1 would wrap to a huge index.
        // The gem price uses this same row, even if its table is longer.
        const size_t last = Price.empty() ? 0 : Price.size() - 1;
        _priceUp = doubled(entry(Price, last));
        _timeUp = 2.0f * (TimeResearch.empty() ? 0.0f : TimeResearch.back());
        _gemUp = doubled(entry(gemPrice, last));
    }
}

// Prints the figures last worked out by CheckLevelPriceUpgrade, so after a level change that must
// run first.
void UpgradeDetails::UpdateText() {
    // Levels are stored from 0 and shown from 1. At the largest int the old text stays, since
    // adding one would overflow.
    if (Level < std::numeric_limits<int>::max()) SetText(LevelDisplayText, std::to_string(Level + 1));
    SetText(priceDisplayText, std::to_string(_priceUp));
    SetText(gemPriceDisplayText, std::to_string(_gemUp));
    CheckButtonState();
}

void UpgradeDetails::CheckButtonState() {
    const Wallet* w = _wallet.get();
    // A missing wallet counts as too little money.
    ColourPrice(_buttonCostImages, priceDisplayText.get(), w && w->GetMoney() >= _priceUp);
}

void UpgradeDetails::CheckProcess(int cheker) {
    if (activeObjects.size() > 0) Show(activeObjects[0], cheker <= 0);
    if (activeObjects.size() > 1) Show(activeObjects[1], cheker > 0);
}

// Returns the first problem found, or an empty string when the settings pass.
std::string UpgradeDetails::ValidateScene(const UpgradeDetails& u) {
    if (u.activeObjects.size() != 2)
        return "activeObjects needs two objects: the idle group and the research group";
    if (u.gemPrice.size() < u.Price.size()) return "gemPrice must be at least as long as Price";
    // Written as a negated comparison so that NaN is rejected too; `t <= 0` would let it through.
    for (float t : u.TimeResearch)
        if (!(t > 0.0f)) return "every TimeResearch entry must be above 0 seconds";
    // A negative price would turn the charge in Upgrade into a gift of money.
    for (int p : u.Price)
        if (p < 0) return "a Price entry is negative";
    for (int p : u.gemPrice)
        if (p < 0) return "a gemPrice entry is negative";
    return "";
}

void UpgradeDetails::Describe(Visitor& v) {
    v.field("Id", Id);
    v.field("TimeResearch", TimeResearch,
            {.minSize = kTableRows, .note = "a research length for every level up to 57"});
    v.field("Price", Price, {.minSize = kTableRows, .note = "a money price for every level up to 57"});
    v.field("gemPrice", gemPrice, {.minSize = kTableRows, .note = "a gem price for every level up to 57"});
    v.field("Level", Level, {.hidden = true});
    v.field("activeObjects", activeObjects);
    v.field("priceDisplayText", priceDisplayText);
    v.field("gemPriceDisplayText", gemPriceDisplayText);
    v.field("LevelDisplayText", LevelDisplayText);
    v.field("timerDisplayText", timerDisplayText);
    v.field("researchProgressDisplay", researchProgressDisplay);
    v.field("ActiveElemeny", ActiveElemeny);
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the buy button's plate and its currency's picture"});
    v.field("timer", timer, {.hidden = true});
    v.field("tempTimer", tempTimer, {.hidden = true});
    v.field("_isprocess", _isprocess, {.hidden = true});
    v.field("_saveUpgradeCurrentTimer", _saveUpgradeCurrentTimer, {.hidden = true});
    v.field("_priceUp", _priceUp, {.hidden = true});
    v.field("_timeUp", _timeUp, {.hidden = true});
    v.field("_gemUp", _gemUp, {.hidden = true});
    v.field("_timerResearchLevel", _timerResearchLevel, {.hidden = true});
    v.field("_windowsUI", _windowsUI, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("Upgrade", &UpgradeDetails::Upgrade);
    v.op("GemUpgradeProcess", &UpgradeDetails::GemUpgradeProcess);
    v.op("AdsUpgrade", &UpgradeDetails::AdsUpgrade);
    v.op("AdsUpgradeProcess", &UpgradeDetails::AdsUpgradeProcess);
    v.op("UseUpgrade", &UpgradeDetails::UseUpgrade);
    v.op("SaveTimer", &UpgradeDetails::SaveTimer);
}

// ================================================================ TapDamageOffer

void TapDamageOffer::OnStart() {
    _wallet = FindWallet();
    _shopWindows = world().FindObjectOfType<ShopWindows>(true);
    if (Wallet* w = _wallet.get()) w->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
    // Comes after the wallet lookup, because the price colour depends on the balance.
    UpdateText();
}

// Derives the price from the current damage, so no purchase count is needed. For example, damage
// 15 above the default with an upgrade step of 5 makes 3 steps; a base of 100 and a priceStep of
// 50 then give 250. Damage below the default counts as no steps, and a partial step is dropped.
int TapDamageOffer::price() const {
    const long long steps =
        std::max(0, TapDamage::TapDamageValue - TapDamage::kDefaultDamage) / TapDamage::kUpgradeStep;
    const long long p = static_cast<long long>(basePrice) + steps * priceStep;
    return std::max(0, ClampToInt(p));
}

void TapDamageOffer::Buy() {
    Wallet* w = _wallet.get();
    TapDamage* damage = _tapDamage.get();
    if (!w || !damage) return;
    // Read before Upgrade raises the damage; a later call to price() would charge for the next
    // step.
    const int cost = price();
    if (w->GetMoney() < cost) {
        if (ShopWindows* shop = _shopWindows.get()) shop->GemShopOpen(0);
        return;
    }
    // Keeps the damage rise and its payment together in the save.
    Store::Transaction guard(Prefs());
    damage->Upgrade();
    w->SetMoney(-cost);  // last: the money change recolours the button at the new price
    UpdateText();
}

void TapDamageOffer::UpdateText() {
    SetText(priceDisplayText, std::to_string(price()));
    SetText(damageDisplayText, std::to_string(TapDamage::TapDamageValue));
    CheckButtonState();
}

void TapDamageOffer::CheckButtonState() {
    const Wallet* w = _wallet.get();
    // Asks price() afresh, so the colour follows the current damage as well as the balance.
    ColourPrice(_buttonCostImages, priceDisplayText.get(), w && w->GetMoney() >= price());
}

std::string TapDamageOffer::ValidateScene(const TapDamageOffer& o) {
    if (o._tapDamage.isNull()) return "_tapDamage must name the TapDamage controller";
    if (o.basePrice <= 0 || o.priceStep < 0) return "basePrice must be above 0 and priceStep not negative";
    return "";
}

void TapDamageOffer::Describe(Visitor& v) {
    v.field("_tapDamage", _tapDamage);
    v.field("basePrice", basePrice);
    v.field("priceStep", priceStep);
    v.field("priceDisplayText", priceDisplayText);
    v.field("damageDisplayText", damageDisplayText);
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the buy button's plate and its currency's picture"});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("Buy", &TapDamageOffer::Buy);
}

}  // namespace lh
