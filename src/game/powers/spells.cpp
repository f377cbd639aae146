/*
 * Spell casts, saved charges, purchases and timed effects all meet in one component here, with
 * small components for the bar buttons and the bomber's flight. A press on the bar, the window's
 * button or an ad reward ends in cast(), which spends a charge or goes through BuySpell() to get
 * one, then runs the effect from an action table indexed by spell id. Slow and fire rain only
 * start there; OnUpdate counts them down and undoes them. The charge counts and the wallet decide
 * what the labels and buttons show, so changes to either are followed by a display refresh.
 */
#include "game/powers/spells.h"

#include <algorithm>
#include <array>
#include <limits>

#include "game/powers/spell_effects.h"
#include "game/shared/battle_time.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

namespace {

// An index out of range and an empty reference both come back as nullptr, so callers need a single
// test even when a scene list is short.
template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[i].get();
}

// 20 s of float frame steps drifts by up to a millisecond (1200 steps of 1/60 leave 1.3e-4, not 0): a
// remaining time within half of this frame's step of zero has run out, so a spell ends in the frame after
// the one that used up its time, as exact arithmetic would have it.
bool RanOut(float left, float dt) {
    // At 60 frames a second half a step is about 0.0083, so a leftover of 1.3e-4 counts as run
    // out. The fixed margin still applies when dt is 0.
    return left <= std::max(kCountdownMargin, 0.5f * dt);
}

}  // namespace

// ================================================================ SpellsWrapper: lifecycle

void SpellsWrapper::OnCreate() {
    Store& s = Prefs();
    // The grant must come before the load below: AddSpellQty adds one to the scene's count and
    // stores it, and the loop then reads that stored number back. A scene count of 0 is saved and
    // loaded as 1.
    if (!s.hasKey(keys::kFirstStart))
        for (int id = 0; id < static_cast<int>(spellQty.size()); ++id) AddSpellQty(id);
    // A count below 0 can only come from a damaged save; it would make a purchase buy more than one charge.
    for (int id = 0; id < static_cast<int>(spellQty.size()); ++id)
        spellQty[id] = std::max(0, s.getInt(keys::Key(keys::kSpellQty, id)));
    _timers.assign(kSpellCount, 0.0f);
}

void SpellsWrapper::OnStart() {
    World& w = world();
    _wallet = FindWallet();
    // The list is emptied first so that running this again cannot enter a line twice.
    _warriorsCoreUpgrade.clear();
    for (WarriorsCoreUpgrade* line : w.FindObjectsOfType<WarriorsCoreUpgrade>(true))
        _warriorsCoreUpgrade.push_back(line);
    _spawn = w.FindObjectOfType<Spawn>(true);
    // A broker on this object wins; the rest of the scene is searched only when there is none.
    _maxReward = gameObject().GetComponent<RewardedAds>();
    if (!_maxReward) _maxReward = w.FindObjectOfType<RewardedAds>(true);
    meteprParticleEmmisions.clear();
    for (size_t i = 0; i < 2 && i < meteorActivator.size(); ++i)
        meteprParticleEmmisions.push_back(meteorActivator[i]);
    // A money change can make the open window's spell or a bar button affordable, and
    // CheckButtonState refreshes both.
    if (Wallet* wallet = _wallet.get())
        wallet->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
    // The listener reacts only to later changes, so the bar needs this first fill. It comes after
    // the wallet lookup because money() reads 0 without a wallet.
    CheckSpellPriceInBottom();
}

void SpellsWrapper::OnUpdate() {
    const float dt = world().time().deltaTime;
    if (_meteorActive) {
        // The test comes before the subtraction. With steps of 0.5 s, frames 1 to 40 bring 20 down
        // to 0 and frame 41 ends the rain.
        if (!RanOut(_timers[kFireRain], dt)) {
            _timers[kFireRain] -= dt;
            // The fill is the share of time left: after 5 of 20 seconds it is 15 / 20 = 0.75.
            if (Image* fill = At(_timerCooldown, kFireRain))
                fill->SetFillAmount(_timers[kFireRain] / kSpellDuration);
        } else {
            _timers[kFireRain] = 0.0f;
            showCooldown(kFireRain, false);
            // Only the emission rate drops to 0; the emitters are not stopped, so the next cast
            // just has to raise the rate again.
            setRainRate(0.0f);
            _meteorActive = false;
        }
    }
    if (_slowActive) {
        if (!RanOut(_timers[kSlow], dt)) {
            _timers[kSlow] -= dt;
            if (Image* fill = At(_timerCooldown, kSlow)) fill->SetFillAmount(_timers[kSlow] / kSpellDuration);
        } else {
            _timers[kSlow] = 0.0f;
            showCooldown(kSlow, false);
            // The slowdown has no end of its own here: this call is the counterpart of the one in
            // slowEffect().
            if (Spawn* s = _spawn.get()) s->SlowlyEnemy(false);
            _slowActive = false;
            if (ParticleEffect* fx = _slowDownParticleSystem.get()) fx->Stop();
        }
    }
}

// ================================================================ SpellsWrapper: the window

int SpellsWrapper::GetSpellQtyId(int id) const {
    // An id without a slot counts as no charges, so the displays can ask about ids past the end of
    // the list.
    return hasSlot(id) ? spellQty[id] : 0;
}

void SpellsWrapper::SpellWindowActive(int id, int price) {
    const SpellRow* spell = FindSpell(id);
    if (!spell) return;
    // The previous spell's panel has to be hidden while _id still names it; after the assignment
    // it could no longer be found.
    Show(At(_spellUpgardes, _id), false);
    _id = id;
    _price = price;
    // This reads _id and _price, so both must be set first.
    CheckButtonState();
    if (Text* t = At(spellDisplayTexts, 0))
        t->text = _id < static_cast<int>(textTitle.size()) ? textTitle[_id] : "";
    if (Text* t = At(spellDisplayTexts, 1))
        t->text = _id < static_cast<int>(textDescription.size()) ? textDescription[_id] : "";
    if (Text* t = At(spellDisplayTexts, 2)) t->text = GetSpellQtyId(_id) >= 1 ? kFree : std::to_string(price);
    Show(_spellWindow.get(), true);
    Show(At(_spellUpgardes, _id), true);
    if (Wallet* w = _wallet.get()) w->SetMoney(0);
    if (RectTransform* frame = _spellPopupWrapper.get()) {
        // For a stretched frame only the difference is applied: at a current height of 680 and a
        // wanted 450, sizeDelta.y drops by 230, whatever the parent's span is.
        const float height = spell->shortWindow ? kShortWindowHeight : kTallWindowHeight;
        // With both anchors on one line the size is sizeDelta itself; stretched anchors add the parent's
        // span.
        if (frame->anchorMin.y == frame->anchorMax.y)
            frame->sizeDelta.y = height;
        else
            frame->sizeDelta.y += height - frame->Size().y;
    }
}

void SpellsWrapper::DeactiveWindow() {
    // _id and the spell's own panel stay as they are; the next SpellWindowActive() relies on _id
    // to hide that panel.
    Show(_spellWindow.get(), false);
}

void SpellsWrapper::ButtonSpell() {
    // The window's remembered price goes along, but it is charged only if no charge is left.
    AdsSpells(_id, _price, false);
    DeactiveWindow();
}

void SpellsWrapper::ButtonAdsSpell() {
    if (RewardedAds* broker = _maxReward.get()) broker->AdsGetReward(_id);
    DeactiveWindow();
}

void SpellsWrapper::AdsSpells(int spellId, int price, bool isAds) {
    // The reward is saved before any check on the cast. If the turret's spots are already up,
    // cast() refuses and the earned charge stays for later.
    if (isAds) AddSpellQty(spellId);
    if (!FindSpell(spellId)) return;
    cast(spellId, price);
}

// ================================================================ SpellsWrapper: casting

void SpellsWrapper::UseHeal(int price) {
    cast(kHeal, price);
}
void SpellsWrapper::UseTurell(int price) {
    cast(kTurret, price);
}
void SpellsWrapper::UseBomber(int price) {
    cast(kBomber, price);
}
void SpellsWrapper::UseSlow(int price) {
    cast(kSlow, price);
}
void SpellsWrapper::UseMeteor(int price) {
    cast(kFireRain, price);
}

// With no charge left this calls BuySpell(), which calls back here once a charge is bought. With 0
// charges, 250 money and a price of 100, the purchase leaves 1 charge and 150 money, and the
// second pass spends the charge and applies the effect. The nesting stops there because the count
// is then above 0.
void SpellsWrapper::cast(int spellId, int price) {
    if (!isSpell(spellId)) return;
    // This stands before both spending and buying, so a refused turret costs neither a charge nor
    // money.
    if (spellId == kTurret && isActiveTurell) return;
    if (spellQty[spellId] <= 0) {
        BuySpell(price, spellId);
        return;
    }
    UseSpell(spellId);
    applyEffect(spellId);
}

const SpellsWrapper::Action* SpellsWrapper::FindAction(int id) {
    // Entries are picked by position, not searched for, so their order must match the spell ids.
    static constexpr std::array<Action, kSpellTable.size()> kActions{{
        {kHeal, &SpellsWrapper::UseHeal, &SpellsWrapper::healEffect},
        {kTurret, &SpellsWrapper::UseTurell, &SpellsWrapper::turretEffect},
        {kBomber, &SpellsWrapper::UseBomber, &SpellsWrapper::bomberEffect},
        {kSlow, &SpellsWrapper::UseSlow, &SpellsWrapper::slowEffect},
        {kFireRain, &SpellsWrapper::UseMeteor, &SpellsWrapper::fireRainEffect},
    }};
    // A swapped entry would cast the wrong spell, so it fails the build instead. So does a sixth
    // table row with id 5 and no action: its entry would be zero-filled and carry id 0.
    static_assert(
        [] {
            for (size_t i = 0; i < kActions.size(); ++i)
                if (kActions[i].id != kSpellTable[i].id) return false;
            return true;
        }(),
        "one action per spell row, in the table's order");
    const SpellRow* row = FindSpell(id);
    return row ? &kActions[static_cast<size_t>(row->id)] : nullptr;
}

// Callers get the public operation and not the bare effect, so a cast made through it still has to
// spend or buy a charge.
SpellsWrapper::Use SpellsWrapper::UseOf(int id) {
    const Action* a = FindAction(id);
    return a ? a->use : nullptr;
}

void SpellsWrapper::applyEffect(int spellId) {
    if (const Action* a = FindAction(spellId)) (this->*a->effect)();
}

void SpellsWrapper::healEffect() {
    // At most the first two lines found at start are healed, and empty references are skipped.
    for (size_t i = 0; i < 2 && i < _warriorsCoreUpgrade.size(); ++i)
        if (WarriorsCoreUpgrade* line = _warriorsCoreUpgrade[i].get()) line->CheckWarriors(1);
}

void SpellsWrapper::turretEffect() {
    Show(TurellActivator.get(), true);
    // Until TurretBuilt() clears this flag, cast() refuses another turret and SecondTapHint may
    // point at a free spot.
    isActiveTurell = true;
}

void SpellsWrapper::bomberEffect() {
    if (GameObject* bomber = bomberWrapper.get()) {
        // Without a spawn point the bomber starts at the world origin.
        const glm::vec3 at = spawnPoint ? spawnPoint->transform().position() : glm::vec3(0.0f);
        // glm's quaternion constructor takes w first, so this is the identity: no added rotation.
        world().Instantiate(*bomber, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void SpellsWrapper::slowEffect() {
    if (Spawn* s = _spawn.get()) s->SlowlyEnemy(true);
    _slowActive = true;
    // A new cast while the spell runs restarts the time instead of adding to it: 5 seconds left
    // become 20, not 25.
    _timers[kSlow] = kSpellDuration;
    showCooldown(kSlow, true);
    if (ParticleEffect* fx = _slowDownParticleSystem.get()) fx->Play();
}

void SpellsWrapper::fireRainEffect() {
    setRainRate(kFireRainRate);
    _meteorActive = true;
    // As with slow, a repeated cast sets the time back to the full 20 seconds.
    _timers[kFireRain] = kSpellDuration;
    showCooldown(kFireRain, true);
}

void SpellsWrapper::TurretBuilt() {
    isActiveTurell = false;
}

void SpellsWrapper::AddSpellQty(int spellId) {
    if (!hasSlot(spellId)) return;
    // At the largest int the count stays put, since signed overflow is undefined behaviour.
    if (spellQty[spellId] < std::numeric_limits<int>::max()) spellQty[spellId] += 1;
    Prefs().setInt(keys::Key(keys::kSpellQty, spellId), spellQty[spellId]);
}

void SpellsWrapper::UseSpell(int spellId) {
    if (!hasSlot(spellId)) return;
    spellQty[spellId] = std::max(0, spellQty[spellId] - 1);
    const std::string key = keys::Key(keys::kSpellQty, spellId);
    if (spellQty[spellId] > 0)
        Prefs().setInt(key, spellQty[spellId]);
    else
        Prefs().deleteKey(key);
    // Spending the last charge turns the label from "Free" back to the price, so the bar is
    // refreshed on every use.
    CheckSpellPriceInBottom();
}

void SpellsWrapper::BuySpell(int price, int spellId) {
    if (!isSpell(spellId)) return;
    // A negative price would otherwise pass the money test and, negated below, pay the player: -50
    // would add 50.
    price = std::max(0, price);
    Wallet* w = _wallet.get();
    // Without a wallet money() is 0, so a price of 0 still gets through; that is why w is tested
    // again before paying.
    if (money() < price) return;
    // The charge, its payment and its use land in the save together.
    Store::Transaction guard(Prefs());
    // The charge must exist before cast() runs, or cast() would see a count of 0 and try to buy
    // again. The guard lives to the end of the method and so covers that cast too.
    AddSpellQty(spellId);
    if (w) w->SetMoney(-price);
    cast(spellId, price);
}

// ================================================================ SpellsWrapper: displays

void SpellsWrapper::CheckButtonState() {
    // A charge in hand makes the button count as affordable whatever the balance: with a price of
    // 300 and 200 money, one charge is enough.
    const glm::vec4 colour = PriceColour(money() >= _price || GetSpellQtyId(_id) >= 1);
    for (int i = 0; i < 2; ++i)
        if (Image* img = At(_buttonCostImages, i)) img->color = colour;
    if (Text* t = _buttonCostText.get()) t->color = colour;
    CheckSpellPriceInBottom();
}

void SpellsWrapper::CheckSpellPriceInBottom() {
    for (int i = 0; i < static_cast<int>(_spellPricesInBottom.size()); ++i) {
        Text* label = _spellPricesInBottom[i].get();
        if (!label) continue;
        if (GetSpellQtyId(i) >= 1)
            label->text = kFree;
        else
            label->text = i < static_cast<int>(_pricesInner.size()) ? std::to_string(_pricesInner[i]) : "";
    }
    // Buttons get their own loop because their list may be longer or shorter than the list of
    // price labels.
    for (int i = 0; i < static_cast<int>(_spellButtonsInBottom.size()); ++i) {
        // The price is read only after its index is checked; a button without a price entry is lit
        // only by a charge.
        const bool castable = GetSpellQtyId(i) >= 1 ||
                              (i < static_cast<int>(_pricesInner.size()) && money() >= _pricesInner[i]);
        // Only the alpha is taken over, so each picture and label keeps its own colour.
        const float alpha = PriceColour(castable).a;
        if (Image* button = _spellButtonsInBottom[i].get()) button->color.a = alpha;
        if (i < static_cast<int>(_spellPricesInBottom.size()))
            if (Text* label = _spellPricesInBottom[i].get()) label->color.a = alpha;
    }
}

// ================================================================ SpellsWrapper: helpers

int SpellsWrapper::money() const {
    const Wallet* w = _wallet.get();
    return w ? w->GetMoney() : 0;
}

void SpellsWrapper::showCooldown(int spellId, bool on) {
    if (Image* img = At(_timerCooldown, spellId)) img->gameObject().SetActive(on);
}

void SpellsWrapper::setRainRate(float rate) {
    for (const Ref<ParticleEffect>& r : meteprParticleEmmisions)
        if (ParticleEffect* fx = r.get()) fx->SetRate(rate);
}

// The checks run in order and the first broken rule is reported. The count per spell matters most:
// with four entries, hasSlot(4) is false and fire rain could not be cast at all.
std::string SpellsWrapper::ValidateScene(const SpellsWrapper& s) {
    if (s.spellQty.size() < static_cast<size_t>(kSpellCount))
        return "spellQty needs at least five entries, one per spell id 0 to 4";
    if (s.spellQty.size() < s._spellPricesInBottom.size())
        return "spellQty has fewer entries than _spellPricesInBottom: every price label needs a charge count";
    if (s._pricesInner.size() < s._spellPricesInBottom.size())
        return "_pricesInner has fewer entries than _spellPricesInBottom: every price label needs a price";
    return "";
}

void SpellsWrapper::Describe(Visitor& v) {
    // This is shared by the lists that need an entry for each spell, so their minimum size follows
    // the spell table.
    static constexpr FieldInfo kBySpell{.minSize = kSpellCount, .note = "one entry per spell id 0 to 4"};
    v.field("_id", _id, {.hidden = true});
    v.field("_price", _price, {.hidden = true});
    // Nine empty counts unless the scene gives its own; the check below wants at least five.
    v.field("spellQty", spellQty);
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("spawnPoint", spawnPoint);
    v.field("_warriorsCoreUpgrade", _warriorsCoreUpgrade, {.hidden = true});
    v.field("TurellActivator", TurellActivator);
    v.field("meteorActivator", meteorActivator, {.minSize = 2, .note = "the two fire-rain emitters"});
    v.field("bomberWrapper", bomberWrapper);
    v.field("textTitle", textTitle, kBySpell);
    v.field("textDescription", textDescription, kBySpell);
    v.field("spellDisplayTexts", spellDisplayTexts,
            {.minSize = 3, .note = "title, description and price labels"});
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the two pictures of the cast button"});
    v.field("_buttonCostText", _buttonCostText);
    v.field("_spellPricesInBottom", _spellPricesInBottom, kBySpell);
    // No minimum is given here because this list is optional.
    v.field("_spellButtonsInBottom", _spellButtonsInBottom);
    v.field("_spellWindow", _spellWindow);
    v.field("_slowDownParticleSystem", _slowDownParticleSystem);
    v.field("_spellUpgardes", _spellUpgardes, kBySpell);
    v.field("_spellPopupWrapper", _spellPopupWrapper);
    v.field("_pricesInner", _pricesInner, kBySpell);
    v.field("_timers", _timers, {.hidden = true});
    v.field("_timerCooldown", _timerCooldown, kBySpell);
    v.field("_meteorActive", _meteorActive, {.hidden = true});
    v.field("_slowActive", _slowActive, {.hidden = true});
    v.field("_spawn", _spawn, {.hidden = true});
    v.field("isActiveTurell", isActiveTurell, {.hidden = true});
    v.field("_maxReward", _maxReward, {.hidden = true});
    v.field("meteprParticleEmmisions", meteprParticleEmmisions, {.hidden = true});
    v.op("SpellWindowActive", &SpellsWrapper::SpellWindowActive);
    v.op("AdsSpells", &SpellsWrapper::AdsSpells);
    v.op("DeactiveWindow", &SpellsWrapper::DeactiveWindow);
    v.op("ButtonSpell", &SpellsWrapper::ButtonSpell);
    v.op("ButtonAdsSpell", &SpellsWrapper::ButtonAdsSpell);
    v.op("UseHeal", &SpellsWrapper::UseHeal);
    v.op("UseTurell", &SpellsWrapper::UseTurell);
    v.op("UseBomber", &SpellsWrapper::UseBomber);
    v.op("UseSlow", &SpellsWrapper::UseSlow);
    v.op("UseMeteor", &SpellsWrapper::UseMeteor);
    v.op("AddSpellQty", &SpellsWrapper::AddSpellQty);
    v.op("UseSpell", &SpellsWrapper::UseSpell);
    v.op("CheckButtonState", &SpellsWrapper::CheckButtonState);
    v.op("CheckSpellPriceInBottom", &SpellsWrapper::CheckSpellPriceInBottom);
}

// ================================================================ spellButton

void spellButton::OnCreate() {
    _buttonInfo = gameObject().GetComponent<ButtonInfo>();
    _spellWrapper = world().FindObjectOfType<SpellsWrapper>(true);
    // The link runs both ways: the button reads its price from the ButtonInfo on its own object,
    // and that ButtonInfo can reach the button.
    if (ButtonInfo* info = _buttonInfo.get()) info->_spellButton = this;
}

void spellButton::OpenWindow() {
    if (SpellsWrapper* s = _spellWrapper.get()) s->SpellWindowActive(id, price());
}

void spellButton::SpellButtonActive() {
    SpellsWrapper* s = _spellWrapper.get();
    if (!s) return;
    // This casts without opening the window. An id outside the table gives a null operation and
    // the press does nothing.
    if (const SpellsWrapper::Use use = SpellsWrapper::UseOf(id)) (s->*use)(price());
}

int spellButton::CheckQty() {
    const SpellsWrapper* s = _spellWrapper.get();
    return s ? s->GetSpellQtyId(id) : 0;
}

int spellButton::price() const {
    const ButtonInfo* info = _buttonInfo.get();
    return info ? info->price : 0;
}

void spellButton::Describe(Visitor& v) {
    v.field("id", id);
    v.field("_buttonInfo", _buttonInfo, {.hidden = true});
    v.field("_spellWrapper", _spellWrapper, {.hidden = true});
    v.op("OpenWindow", &spellButton::OpenWindow);
    v.op("SpellButtonActive", &spellButton::SpellButtonActive);
    v.op("CheckQty", &spellButton::CheckQty);
}

// ================================================================ SpellTranslate

void SpellTranslate::OnUpdate() {
    Transform& t = transform();
    if (GameObject* target = point.get()) {
        const glm::vec3 from = t.position();
        const glm::vec3 to = target->transform().position();
        const glm::vec3 gap = to - from;
        const float distance = glm::length(gap);
        // A negative speed counts as 0, so the object stands still rather than backing away from
        // its target.
        const float step = std::max(0.0f, _speed) * world().time().deltaTime;
        // A step that would reach or pass the target lands exactly on it. Otherwise the gap is
        // scaled: at distance 10, speed 5 and a frame of 0.1 s, the step is 0.5 and the object
        // covers 0.05 of the gap. The choice also avoids dividing by a zero distance.
        t.setPosition(step >= distance || distance <= 0.0f ? to : from + gap * (step / distance));
    }
    // This is tested after the move and even without a target. The target has to lie beyond x = 40
    // for the flight itself to end in removal; one at exactly 40 is not enough.
    if (t.position().x > kRemoveBeyondX) world().Destroy(gameObject());
}

void SpellTranslate::Describe(Visitor& v) {
    v.field("point", point);
    v.field("_speed", _speed);
}

}  // namespace lh
