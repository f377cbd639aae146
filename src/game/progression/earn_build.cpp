/*
 * Offers money for the time the player was away and pays it once. OnCreate restores the level,
 * then OnStart turns the minutes from TimeLastSession into OfflineEarn, so that time has to be
 * computed before OnStart runs. Both ways of collecting pay from OfflineEarn and end in Close,
 * which sets it to 0; that zero is what stops a second payment.
 */
#include "game/progression/earn_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/progression/time_last_session.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

namespace {
// The highest level whose full offer, level x 1000, and its double still fit in an integer.
constexpr int kTopLevel = std::numeric_limits<int>::max() / (2 * EarnBuild::kMaxMinutes);
}  // namespace

void EarnBuild::OnCreate() {
    const long long stored = Prefs().getInt(keys::kEarnLevel);
    // The store holds the level less one: 0 reads as level 1, 4 as level 5. The sum is made in 64
    // bits so that the largest stored integer does not overflow before the clamp.
    level = static_cast<int>(std::clamp<long long>(stored + 1, 1, kTopLevel));
}

void EarnBuild::OnStart() {
    _wallet = FindWallet();
    const double minutes = TimeLastSession::TotalMinutes();
    // A clock set back gives a negative time away: not above a minute, so nothing is offered.
    if (minutes > 1.0 && !_inGame) {
        OfflineEarn = OfferFor(level, minutes);
        if (ProgressBar* bar = earnSliderProgress.get()) bar->SetValue(BarFor(minutes));
        SetText(_earnOfflineDisplayText, "+" + std::to_string(OfflineEarn));
        SetText(_maxEarnOfflineDisplayText, std::to_string(level * kMaxMinutes));
        Show(EarnWindow, true);
    }
    // Set even when nothing was offered, so a later scene load in the same run opens no window.
    _inGame = true;
    UpgradeText();
}

// Level 3 after 90.7 minutes pays 3 x 90 = 270. The amount jumps at eight hours: 479 minutes pay
// 1437, 480 pay the full 3000.
int EarnBuild::OfferFor(int level, double minutes) {
    if (minutes / 60.0 >= kFullAfterHours) return level * kMaxMinutes;
    return level * static_cast<int>(std::trunc(minutes));
}

float EarnBuild::BarFor(double minutes) {
    if (minutes / 60.0 >= kFullAfterHours) return 1.0f;
    return static_cast<float>(minutes / kMaxMinutes);
}

void EarnBuild::Upgrade() {
    // The top level is 1,073,741, whose doubled full offer of 2,147,482,000 still fits in an int,
    // so AdsCollectX2 can double it without overflow. At the top the level stays as it is.
    if (level < kTopLevel) level += 1;
    Prefs().setInt(keys::kEarnLevel, level - 1);
    UpgradeText();
}

void EarnBuild::CloseWindow() {
    if (Wallet* w = _wallet.get())
        if (OfflineEarn > 0) w->SetMoney(OfflineEarn);
    Close();
}

void EarnBuild::AdsCollectX2() {
    Wallet* w = _wallet.get();
    if (!w || OfflineEarn <= 0) return;
    Store::Transaction guard(Prefs());
    w->SetMoney(2 * OfflineEarn);
    w->SetGems(kX2Gems);
    Close();
}

void EarnBuild::Close() {
    Show(EarnWindow, false);
    OfflineEarn = 0;
}

void EarnBuild::UpgradeText() {
    SetText(_earnDisplayText, "+" + std::to_string(level) + "/min");
}

void EarnBuild::Describe(Visitor& v) {
    v.field("_earnDisplayText", _earnDisplayText);
    v.field("_earnOfflineDisplayText", _earnOfflineDisplayText);
    v.field("_maxEarnOfflineDisplayText", _maxEarnOfflineDisplayText);
    v.field("EarnWindow", EarnWindow);
    v.field("earnSliderProgress", earnSliderProgress);
    v.field("level", level, {.hidden = true});
    v.field("OfflineEarn", OfflineEarn, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("Upgrade", &EarnBuild::Upgrade);
    v.op("CloseWindow", &EarnBuild::CloseWindow);
    v.op("AdsCollectX2", &EarnBuild::AdsCollectX2);
    v.op("Close", &EarnBuild::Close);
    v.op("UpgradeText", &EarnBuild::UpgradeText);
}

}  // namespace lh
