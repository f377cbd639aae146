// MAXReward: the one broker through which the game shows rewarded video ads and pays their rewards. An ad
// button asks for an ad by its placement number; the broker reports availability and start, has the ad
// service show the ad, and when the reward arrives performs the placement's reward and reports the watch.
// Between requests it keeps one ad loaded, retrying failed loads after 2^min(6, n) s of game time.
// It sits on the spells' object; every scene load makes a new one, which removes its eight listeners from
// the service when it is disabled. MaxInits keeps one scene object of its own alive for the whole app run.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/world.h"
#include "game/ads/ad_placements.h"
#include "game/ads/ads_button.h"
#include "game/analytics/app_met_events.h"
#include "game/battle/spawn.h"
#include "game/defenders/artillery.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/powers/spells.h"
#include "game/progression/earn_build.h"
#include "game/progression/upgrade_details.h"
#include "game/shared/rewarded_ads.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/ads/ad_service.h"
#include "platform/ui/widgets.h"

namespace lh {

class MAXReward : public Component, public RewardedAds {
    LH_COMPONENT(MAXReward)
public:
    static constexpr int kNoPlacement = lh::kNoPlacement;
    static constexpr int kContinue = PlacementFor(PlacementReward::Continue);
    static constexpr int kFreeGold = PlacementFor(PlacementReward::FreeGold);
    static constexpr int kMaxBackoffExponent = 6;
    static constexpr int kFreeGoldSteps = 10;  // the counter stops here: 11000 from the eleventh reward on
    static constexpr int kSpellRewardPrice = 10;
    static constexpr const char* kAdType = "rewarded";
    static constexpr const char* kLogInitialised = "Ads: the advertising SDK is initialised";

    // The placement name reported for number `id`; empty for the numbers without one (5 to 8, and any
    // number outside 0 to 32).
    static std::string_view PlacementName(int id);

    // Set at construction to the account's unit; a secret, never described.
    AdUnitId rewardedAdUnitId;
    int retryAttempt = 0;
    int _idRewardButton = kNoPlacement;
    int _internetConnection = 1;

    // Scene settings.
    Ref<AdsButton> _boosts;
    std::vector<Ref<WarriorsCoreUpgrade>> _warriorsUpgrades;  // [0] the first line, [1] the second
    // By the placements' kItem* numbers: 0 artillery, 1 offline earnings, 2 turret, 3 fire rain, 4 bomber,
    // 5 artillery attack speed.
    std::vector<Ref<UpgradeDetails>> _upgradesDetails;
    std::vector<Ref<Text>> _rewardMoneyDisplayText;  // [0] the next free gold, [1] the one after it
    Ref<AddWarriors> _addWarriors;
    Ref<AddTowers> _addTowers;
    Ref<Spawn> _spawn;

    // Looked up at scene start.
    Ref<AppMetEvents> _appMetEvents;
    Ref<SpellsWrapper> _spellWrapper;
    Ref<EarnBuild> _earnOffline;
    Ref<PlayerData> playerData;
    Ref<Wallet> _wallet;

    // Free-gold rewards paid since the app started, 0 to 10; never stored, so it outlives scene loads only.
    static inline int rewardMoneyCounter = 0;

    void OnCreate() override;
    void OnStart() override;
    // Removes every listener this broker added: the initialised one and the seven rewarded-ad ones.
    void OnDisable() override;

    void AdsGetReward(int _id) override;
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void AvailableAds(const std::string& _result);

    void OnRewardedAdLoadedEvent(const AdUnitId& adUnitId);
    void OnRewardedAdFailedEvent(const AdUnitId& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const AdUnitId& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const AdUnitId& adUnitId);
    void OnRewardedAdClickedEvent(const AdUnitId& adUnitId);
    void OnRewardedAdDismissedEvent(const AdUnitId& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const AdUnitId& adUnitId, const AdReward& reward);

    // The wait before the next load after `failures` failed loads in a row, in game seconds.
    static float RetryDelay(int failures);
    // Listeners this broker holds on the service now; 0 before its start and after its disable.
    int listenersAdded() const;

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics() { rewardMoneyCounter = 0; }

private:
    // What pays each kind of reward, given the placement's target.
    using Pay = void (MAXReward::*)(int target);
    static Pay PayOf(PlacementReward reward);

    AdService* ads() const;
    void reward(int id);
    void paySpell(int spellId);
    void payBonus(int bonus);
    void payFreeGold(int);
    void payTenGems(int);
    void payAddWarrior(int);
    void payAddArtillery(int);
    void payLineFreeUpgrade(int k);
    void payLineProgress(int k);
    void payItemFreeUpgrade(int k);
    void payItemProgress(int k);
    void payContinue(int);
    void payEarnX2(int);
    UpgradeDetails* item(int k) const;
    WarriorsCoreUpgrade* line(int k) const;

    AdListenerId initListener_ = 0;
    std::array<AdListenerId, 7> listeners_{};
};

// Keeps its scene object alive across scene loads; a copy that a reload creates removes its own object.
class MaxInits : public Component {
    LH_COMPONENT(MaxInits)
public:
    static MaxInits* _instance;
    static MaxInits* Instance() { return _instance; }

    void OnCreate() override;
    void OnDestroy() override;

    static void DescribeStatics(Visitor&) {}
    static void ResetStatics() { _instance = nullptr; }
};

}  // namespace lh
