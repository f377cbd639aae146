/*
 * Pays a reward for coming back on a new day, and trades gems for money, both through the shared
 * Wallet. At start the saved day is loaded first, then dayCheck measures the time since the stored
 * date, moves the day on if enough has passed, and has the tiles painted from the result. The
 * animator's flag links that check to the payment: setShow raises it when a reward is due, and
 * CloseWindow pays while it is up. The exchange keeps its offers in step with the gem count by
 * listening to the wallet.
 */
#include "game/progression/daily_bonus.h"

#include <algorithm>

#include "game/shared/find_wallet.h"
#include "game/shared/research.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"

namespace lh {

namespace {

void writeLog(World& w, const std::string& line, bool warning) {
    Log* log = w.service<Log>();
    Log& out = log ? *log : defaultLog();
    if (warning)
        out.warn(line);
    else
        out.info(line);
}

}  // namespace

// ================================================================ DailyBonus

void DailyBonus::OnStart() {
    _wallet = FindWallet();
    _animator = gameObject().GetComponent<Animator>();
    _audioSource = gameObject().GetComponent<AudioSource>();
    Store& s = Prefs();
    setShow(false);
    // The first start has no date yet: it stores the present moment and opens the window for the
    // current day. The dayCheck below then measures next to no time and does not move the day on.
    if (!s.hasKey(keys::kPlayDate)) {
        s.setString(keys::kPlayDate, formatIso(ResearchClock::clock().now()));
        setShow(true);
    }
    // A damaged save reads as the nearest day of the row.
    _bonusDay = std::clamp(s.getInt(keys::kBonusDay), 0, kDays - 1);
    dayCheck();
}

void DailyBonus::dayCheck() {
    Store& s = Prefs();
    const std::string text = s.getString(keys::kPlayDate);
    std::optional<LocalTime> began = parseIso(text);
    if (!began) {
        writeLog(world(), "PlayDate: cannot read \"" + text + "\"; no bonus day is checked at this start",
                 true);
        return;
    }
    const LocalTime now = ResearchClock::clock().now();
    const double hours = secondsBetween(*began, now) / 3600.0;
    // Exactly 57,600 seconds is 16.0 hours and not yet a new day. A clock set back gives a
    // negative number and changes nothing. However long the absence, the day moves a single step:
    // 100 hours away takes day 1 to day 2.
    if (hours > kNewDayHours) {
        writeLog(world(), "New Reward!", false);
        // The new day and the moment it began land in the save together.
        Store::Transaction guard(s);
        if (_bonusDay >= kDays - 1) {
            ResetCounter();
        } else {
            _bonusDay += 1;
            s.setInt(keys::kBonusDay, _bonusDay);
            setShow(true);
        }
        // Written inside this branch, so the hours run from the start of the bonus day and not
        // from the last visit. Storing it at each start would keep a frequent player from ever
        // reaching the limit.
        s.setString(keys::kPlayDate, formatIso(now));
    }
    CheckBonus();
}

void DailyBonus::ResetCounter() {
    _bonusDay = 0;
    Prefs().setInt(keys::kBonusDay, 0);
    setShow(true);
}

// Paints tile 0 up to and including the current day, so day 2 paints three tiles. The sizes are
// cast to int before 1 is taken off: an empty list then gives -1 and the loop does not run, where
// an unsigned size would wrap round.
void DailyBonus::CheckBonus() {
    const int last = std::min({_bonusDay, static_cast<int>(_rewardedBg.size()) - 1,
                               static_cast<int>(_rewardedActiveBg.size()) - 1});
    for (int i = 0; i <= last; ++i)
        if (Image* tile = _rewardedBg[static_cast<size_t>(i)].get())
            tile->sprite = _rewardedActiveBg[static_cast<size_t>(i)];
}

void DailyBonus::CloseWindow() {
    if (!shown()) return;
    if (AudioSource* a = _audioSource.get()) a->Play();
    // Lowered before the payment, so a second press finds the window not shown and returns above.
    // Without an animator shown() is false, and closing neither pays nor hides.
    setShow(false);
    if (_bonusDay < kPaidDays && _bonusDay < static_cast<int>(_rewardQuantity.size()))
        if (Wallet* w = _wallet.get()) w->SetMoney(_rewardQuantity[static_cast<size_t>(_bonusDay)]);
}

bool DailyBonus::shown() const {
    const Animator* a = _animator.get();
    return a && a->GetBool(kShow);
}

void DailyBonus::setShow(bool on) {
    if (Animator* a = _animator.get()) a->SetBool(kShow, on);
    Show(_window, on);
}

std::string DailyBonus::ValidateScene(const DailyBonus& d) {
    if (d._rewardedBg.size() < kDays) return "_rewardedBg needs a tile for each of the five days";
    if (d._rewardedActiveBg.size() < kDays)
        return "_rewardedActiveBg needs a picture for each of the five days";
    if (d._rewardQuantity.size() < kPaidDays)
        return "_rewardQuantity needs a reward for each of the days 0 to 3";
    for (int q : d._rewardQuantity)
        if (q < 0) return "a _rewardQuantity entry is negative";
    return "";
}

void DailyBonus::Describe(Visitor& v) {
    v.field("_rewardedBg", _rewardedBg);
    v.field("_rewardedActiveBg", _rewardedActiveBg);
    v.field("_rewardQuantity", _rewardQuantity);
    v.field("_window", _window);
    v.field("_bonusDay", _bonusDay, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("dayCheck", &DailyBonus::dayCheck);
    v.op("CloseWindow", &DailyBonus::CloseWindow);
}

// ================================================================ Exchange

void Exchange::OnStart() {
    _wallet = FindWallet();
    // The number sent with the event is ignored, since CheckButtonState reads the wallet itself.
    // That lets the call below set the colours before the first change arrives.
    if (Wallet* w = _wallet.get()) w->GemsChange.AddListener([this](int) { CheckButtonState(); }, this);
    CheckButtonState();
}

void Exchange::ExchangeGems(int id) {
    Wallet* w = _wallet.get();
    if (!w || id < 0 || static_cast<size_t>(id) >= exItem.size()) return;
    const ExchangeItem& offer = exItem[static_cast<size_t>(id)];
    // An offer priced at 10 goes through with exactly 10 gems and is refused with 9, the same
    // comparison that CheckButtonState uses for dimming.
    if (w->GetGems() < offer.Price) return;
    Store::Transaction guard(Prefs());
    w->SetGems(-offer.Price);
    w->SetMoney(offer.GetGold);
}

void Exchange::CheckButtonState() {
    const Wallet* w = _wallet.get();
    // With no wallet the condition is false, so each offer is dimmed, in line with ExchangeGems
    // doing nothing in that case.
    for (const ExchangeItem& offer : exItem)
        ColourPrice(offer._buttonCostImages, offer._buttonCostText.get(), w && w->GetGems() >= offer.Price);
}

std::string Exchange::ValidateScene(const Exchange& e) {
    // ExchangeGems negates the price: an offer at -5 would pass the balance test and hand +5 to
    // SetGems.
    for (const ExchangeItem& item : e.exItem)
        if (item.Price <= 0 || item.GetGold <= 0)
            return "every exchange offer needs a gem price and an amount above 0";
    return "";
}

void Exchange::Describe(Visitor& v) {
    v.field("exItem", exItem);
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("ExchangeGems", &Exchange::ExchangeGems);
    v.op("CheckButtonState", &Exchange::CheckButtonState);
}

}  // namespace lh
