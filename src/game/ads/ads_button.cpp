/*
 * Runs each bonus as a small state machine: UseAdsSpell fills its clock and raises its flag,
 * OnUpdate passes flagged bonuses to UseingBonus, and that drains the clock and finally undoes the
 * effect. The effects live in values shared by the whole class, while clocks and flags belong to
 * the instance. Speed is written twice, to TimeScaleValue and to the world's time scale, because
 * the second may be held at 0 by a pause.
 */
#include "game/ads/ads_button.h"

#include "game/shared/find_wallet.h"

namespace lh {

// Puts the shared values back to normal, since they may still hold a bonus from the previous
// scene. The clocks are sized from the scene's durations, which hasBonus later relies on.
void AdsButton::OnCreate() {
    TimeScaleValue = 1.0f;
    MoneyBonusX = 1;
    _timer.assign(generalSpellTimers.size(), 0.0f);
    _wallet = FindWallet();
}

void AdsButton::OnUpdate() {
    // The upgrade window stops the bonus clocks; the pause and shop windows do not.
    if (ClassValues::Isopen) return;
    if (_isTimeBonus) UseingBonus(kTimeBonus);
    if (_isMoneyBonus) UseingBonus(kMoneyBonus);
}

void AdsButton::UseAdsSpell(int id) {
    if (!hasBonus(id)) return;
    // Overwrites what is left and adds nothing to it: with a 60 second duration and 20 seconds
    // remaining, the clock reads 60 again, not 80.
    _timer[id] = generalSpellTimers[id];
    if (id == kMoneyBonus) {
        MoneyBonusX = kBonusMoney;
        _isMoneyBonus = true;
    }
    if (id == kTimeBonus) {
        TimeScaleValue = kBonusSpeed;
        SetGameSpeed(kBonusSpeed);
        _isTimeBonus = true;
    }
    showIndicator(id, true);
}

void AdsButton::UseingBonus(int id) {
    if (!hasBonus(id)) return;
    if (_timer[id] > 0.0f) {
        // Real time: the double speed must not shorten its own bonus, nor a pause stretch it.
        _timer[id] -= world().time().unscaledDeltaTime;
        if (static_cast<size_t>(id) < timerProgess.size())
            if (Image* bar = timerProgess[id].get())
                bar->SetFillAmount(generalSpellTimers[id] > 0.0f ? _timer[id] / generalSpellTimers[id]
                                                                 : 0.0f);
        return;
    }
    _timer[id] = 0.0f;
    showIndicator(id, false);
    if (id == kMoneyBonus) {
        MoneyBonusX = 1;
        _isMoneyBonus = false;
    }
    if (id == kTimeBonus) {
        TimeScaleValue = 1.0f;
        SetGameSpeed(1.0f);
        _isTimeBonus = false;
    }
}

void AdsButton::AdsRewardGems(int value) {
    if (Wallet* w = _wallet.get()) w->SetGems(value);
}

// Exactly 0 means paused and is left alone; TimeScaleValue already holds the speed for later.
void AdsButton::SetGameSpeed(float scale) {
    Time& t = lh::world().time();
    if (t.timeScale != 0.0f) t.timeScale = scale;
}

// The id is compared with the two known numbers before the casts, so a negative one never becomes
// an index.
bool AdsButton::hasBonus(int id) const {
    return (id == kTimeBonus || id == kMoneyBonus) && static_cast<size_t>(id) < generalSpellTimers.size() &&
           static_cast<size_t>(id) < _timer.size();
}

void AdsButton::showIndicator(int id, bool on) {
    if (static_cast<size_t>(id) >= spellObjects.size()) return;
    if (GameObject* o = spellObjects[id].get()) o->SetActive(on);
}

void AdsButton::Describe(Visitor& v) {
    v.field("generalSpellTimers", generalSpellTimers,
            {.minSize = 2, .note = "one duration per bonus: 0 speed, 1 money"});
    v.field("spellObjects", spellObjects,
            {.minSize = 2, .note = "one indicator per bonus: 0 speed, 1 money"});
    v.field("timerProgess", timerProgess,
            {.minSize = 2, .note = "one timer image per bonus: 0 speed, 1 money"});
    v.field("_timer", _timer, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_isTimeBonus", _isTimeBonus, {.hidden = true});
    v.field("_isMoneyBonus", _isMoneyBonus, {.hidden = true});
    v.op("UseAdsSpell", &AdsButton::UseAdsSpell);
    v.op("UseingBonus", &AdsButton::UseingBonus);
    v.op("AdsRewardGems", &AdsButton::AdsRewardGems);
}

void AdsButton::DescribeStatics(Visitor& v) {
    v.field("TimeScaleValue", TimeScaleValue);
    v.field("MoneyBonusX", MoneyBonusX);
}

void AdsButton::ResetStatics() {
    TimeScaleValue = 1.0f;
    MoneyBonusX = 1;
}

}  // namespace lh
