#include "game/ads/max_reward.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "game/shared/find_wallet.h"
#include "game/state/prefs.h"
#include "platform/log/log.h"
#include "platform/network/reachability.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

constexpr std::array<std::string_view, 33> kPlacements = {
    "get_spell_heal",
    "get_spell_turret",
    "get_spell_bomber",
    "get_spell_slow",
    "get_spell_fireRain",
    "",
    "",
    "",
    "",
    "get_timeX2",
    "get_goldx3",
    "get_Free_gold",
    "get_10_gems",
    "get_add_warrior",
    "get_add_artillery",
    "get_freeUpgrade_1stLine",
    "get_freeUpgrade_2ndLine",
    "get_freeUpgrade_artillery",
    "get_freeUpgrade_offlineEarn",
    "get_freeUpgrade_turret",
    "get_freeUpgrade_fireRain",
    "get_freeUpgrade_bomber",
    "get_progress_1stLine",
    "get_progress_2ndLine",
    "get_progress_artillery",
    "get_progress_offlineEarn",
    "get_progress_turret",
    "get_progress_fireRain",
    "get_progress_bomber",
    "get_continueGame",
    "get_X2_earnOffline",
    "get_progress_artilleryAttackSpeed",
    "get_freeUpgrade_artilleryAttackSpeed",
};

constexpr int kFreeGoldStep = 1000;
constexpr int kContinueMoney = 1000;
constexpr int kContinueGems = 5;
constexpr int kTenGems = 10;

template <class T>
T* At(const std::vector<Ref<T>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

}  // namespace

std::string_view MAXReward::PlacementName(int id) {
    if (id < 0 || id >= static_cast<int>(kPlacements.size())) return {};
    return kPlacements[static_cast<size_t>(id)];
}

float MAXReward::RetryDelay(int failures) {
    const int exponent = std::clamp(failures, 0, kMaxBackoffExponent);
    return static_cast<float>(1 << exponent);
}

AdService* MAXReward::ads() const {
    return world().service<AdService>();
}

// ---------------------------------------------------------------- lifecycle

void MAXReward::OnCreate() {
    const AdService* service = ads();
    rewardedAdUnitId = service ? service->account().rewardedAdUnitId : AdAccount::defaults().rewardedAdUnitId;
}

void MAXReward::OnStart() {
    World& w = world();
    _wallet = FindWallet();
    _spellWrapper = w.FindObjectOfType<SpellsWrapper>(true);
    // The survivor of the reloads; a copy made by this load is on its way out.
    _appMetEvents =
        AppMetEvents::Instance() ? AppMetEvents::Instance() : w.FindObjectOfType<AppMetEvents>(true);
    _earnOffline = w.FindObjectOfType<EarnBuild>(true);
    playerData = w.FindObjectOfType<PlayerData>(true);
    AdService* service = ads();
    if (!service) return;
    service->SetSdkKey(service->account().sdkKey);
    service->InitializeSdk();
    initListener_ = service->OnSdkInitializedEvent.add(
        [this] {
            if (Log* log = world().service<Log>()) log->info(kLogInitialised);
            InitializeRewardedAds();
        },
        selfRef());
}

void MAXReward::OnDisable() {
    AdService* service = ads();
    if (!service) return;
    service->OnSdkInitializedEvent.remove(initListener_);
    service->OnRewardedAdLoadedEvent.remove(listeners_[0]);
    service->OnRewardedAdLoadFailedEvent.remove(listeners_[1]);
    service->OnRewardedAdFailedToDisplayEvent.remove(listeners_[2]);
    service->OnRewardedAdDisplayedEvent.remove(listeners_[3]);
    service->OnRewardedAdClickedEvent.remove(listeners_[4]);
    service->OnRewardedAdHiddenEvent.remove(listeners_[5]);
    service->OnRewardedAdReceivedRewardEvent.remove(listeners_[6]);
    initListener_ = 0;
    listeners_.fill(0);
}

int MAXReward::listenersAdded() const {
    int n = initListener_ != 0 ? 1 : 0;
    for (AdListenerId id : listeners_) n += id != 0 ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- keeping an ad loaded

void MAXReward::InitializeRewardedAds() {
    AdService* service = ads();
    if (!service) return;
    // A second initialised event must not double the listeners.
    if (listeners_[0] != 0) return;
    const RefBase self = selfRef();
    listeners_[0] =
        service->OnRewardedAdLoadedEvent.add([this](const AdUnitId& u) { OnRewardedAdLoadedEvent(u); }, self);
    listeners_[1] = service->OnRewardedAdLoadFailedEvent.add(
        [this](const AdUnitId& u, int e) { OnRewardedAdFailedEvent(u, e); }, self);
    listeners_[2] = service->OnRewardedAdFailedToDisplayEvent.add(
        [this](const AdUnitId& u, int e) { OnRewardedAdFailedToDisplayEvent(u, e); }, self);
    listeners_[3] = service->OnRewardedAdDisplayedEvent.add(
        [this](const AdUnitId& u) { OnRewardedAdDisplayedEvent(u); }, self);
    listeners_[4] = service->OnRewardedAdClickedEvent.add(
        [this](const AdUnitId& u) { OnRewardedAdClickedEvent(u); }, self);
    listeners_[5] = service->OnRewardedAdHiddenEvent.add(
        [this](const AdUnitId& u) { OnRewardedAdDismissedEvent(u); }, self);
    listeners_[6] = service->OnRewardedAdReceivedRewardEvent.add(
        [this](const AdUnitId& u, const AdReward& r) { OnRewardedAdReceivedRewardEvent(u, r); }, self);
    LoadRewardedAd();
}

void MAXReward::LoadRewardedAd() {
    if (AdService* service = ads()) service->LoadRewardedAd(rewardedAdUnitId);
}

void MAXReward::OnRewardedAdLoadedEvent(const AdUnitId&) {
    retryAttempt = 0;
}

void MAXReward::OnRewardedAdFailedEvent(const AdUnitId&, int) {
    if (retryAttempt < std::numeric_limits<int>::max()) ++retryAttempt;  // counts on, never wraps
    // Game time: the wait stands still while the game is paused and halves under the double speed.
    Invoke("LoadRewardedAd", RetryDelay(retryAttempt));
}

void MAXReward::OnRewardedAdFailedToDisplayEvent(const AdUnitId&, int) {
    LoadRewardedAd();
}
void MAXReward::OnRewardedAdDisplayedEvent(const AdUnitId&) {}
void MAXReward::OnRewardedAdClickedEvent(const AdUnitId&) {}
void MAXReward::OnRewardedAdDismissedEvent(const AdUnitId&) {
    LoadRewardedAd();
}

// ---------------------------------------------------------------- requests and rewards

void MAXReward::AdsGetReward(int _id) {
    const Device* device = world().service<Device>();
    const NetworkReachability net =
        device ? device->internetReachability() : NetworkReachability::ViaLocalAreaNetwork;
    _internetConnection = net == NetworkReachability::ViaLocalAreaNetwork ? 1 : 0;
    AdService* service = ads();
    if (!service || !service->IsRewardedAdReady(rewardedAdUnitId)) {
        // For the requested number; the pending one stays as it was.
        const std::string_view placement = PlacementName(_id);
        if (AppMetEvents* a = _appMetEvents.get(); a && !placement.empty())
            a->VideoAdsAvailable(kAdType, std::string(placement), "not_available", _internetConnection);
        return;
    }
    _idRewardButton = _id;
    AvailableAds("success");
    const std::string_view placement = PlacementName(_id);
    if (AppMetEvents* a = _appMetEvents.get(); a && !placement.empty())
        a->VideoAdsStartded(kAdType, std::string(placement), _internetConnection);
    service->ShowRewardedAd(rewardedAdUnitId);
}

void MAXReward::AvailableAds(const std::string& _result) {
    const std::string_view placement = PlacementName(_idRewardButton);
    if (AppMetEvents* a = _appMetEvents.get(); a && !placement.empty())
        a->VideoAdsAvailable(kAdType, std::string(placement), _result, _internetConnection);
}

void MAXReward::OnRewardedAdReceivedRewardEvent(const AdUnitId&, const AdReward&) {
    const int id = _idRewardButton;
    // Cleared first: whatever the reward does, a second reward event for the same ad grants nothing.
    _idRewardButton = kNoPlacement;
    const std::string_view placement = PlacementName(id);
    if (placement.empty()) return;
    {
        // One ad, one change of the saved state.
        Store::Transaction guard(Prefs());
        reward(id);
    }
    if (AppMetEvents* a = _appMetEvents.get()) {
        const PlayerData* p = playerData.get();
        a->VideoAdsWatch(p ? p->GetLevel() : 0, kAdType, "watched", std::string(placement),
                         _internetConnection);
    }
}

UpgradeDetails* MAXReward::item(size_t k) const {
    return k < _upgradesDetails.size() ? _upgradesDetails[k].get() : nullptr;
}

WarriorsCoreUpgrade* MAXReward::line(size_t k) const {
    return k < _warriorsUpgrades.size() ? _warriorsUpgrades[k].get() : nullptr;
}

void MAXReward::reward(int id) {
    SpellsWrapper* spells = _spellWrapper.get();
    Wallet* wallet = _wallet.get();
    switch (id) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            if (!spells) return;
            spells->AddSpellQty(id);
            switch (id) {
                case 0:
                    spells->UseHeal(kSpellRewardPrice);
                    break;
                case 1:
                    spells->UseTurell(kSpellRewardPrice);
                    break;
                case 2:
                    spells->UseBomber(kSpellRewardPrice);
                    break;
                case 3:
                    spells->UseSlow(kSpellRewardPrice);
                    break;
                default:
                    spells->UseMeteor(kSpellRewardPrice);
                    break;
            }
            return;
        case 9:
            if (AdsButton* b = _boosts.get()) b->UseAdsSpell(AdsButton::kTimeBonus);
            return;
        case 10:
            if (AdsButton* b = _boosts.get()) b->UseAdsSpell(AdsButton::kMoneyBonus);
            return;
        case kFreeGold:
            freeGold();
            return;
        case 12:
            if (wallet) wallet->SetGems(kTenGems);
            return;
        case 13:
            if (AddWarriors* a = _addWarriors.get()) a->AdsAddUnit();
            return;
        case 14:
            if (AddTowers* a = _addTowers.get()) a->AdsAddTower();
            return;
        case 15:
        case 16:
            if (WarriorsCoreUpgrade* l = line(static_cast<size_t>(id - 15))) l->AdsUpgrade();
            return;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            if (UpgradeDetails* u = item(static_cast<size_t>(id - 17))) u->AdsUpgrade();
            return;
        case 22:
        case 23:
            if (WarriorsCoreUpgrade* l = line(static_cast<size_t>(id - 22))) l->AdsUpgradeProcess();
            return;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
            if (UpgradeDetails* u = item(static_cast<size_t>(id - 24))) u->AdsUpgradeProcess();
            return;
        case kContinue:
            // The reload the spawner asks for happens at the end of the frame, after this handler: the
            // squads and the wallet below are still this scene's.
            if (Spawn* s = _spawn.get()) s->AdsPlayerContinue();
            if (WarriorsCoreUpgrade* l = line(0)) l->SaveCounterWarriorsEnable();
            if (WarriorsCoreUpgrade* l = line(1)) l->SaveCounterWarriorsEnable();
            if (wallet) {
                wallet->SetMoney(kContinueMoney);
                wallet->SetGems(kContinueGems);
            }
            return;
        case 30:
            if (EarnBuild* e = _earnOffline.get()) e->AdsCollectX2();
            return;
        case 31:
            if (UpgradeDetails* u = item(5)) u->AdsUpgradeProcess();
            return;
        case 32:
            if (UpgradeDetails* u = item(5)) u->AdsUpgrade();
            return;
        default:
            return;
    }
}

void MAXReward::freeGold() {
    const int c = rewardMoneyCounter;
    if (Wallet* w = _wallet.get()) w->SetMoney(c * kFreeGoldStep + kFreeGoldStep);
    if (c <= kFreeGoldSteps - 1) rewardMoneyCounter = c + 1;
    const int n = rewardMoneyCounter;
    if (Text* t = At(_rewardMoneyDisplayText, 0))
        t->text = "+" + std::to_string(n * kFreeGoldStep + kFreeGoldStep);
    if (Text* t = At(_rewardMoneyDisplayText, 1))
        t->text =
            "Next watch <color=#ff0>+" + std::to_string(n * kFreeGoldStep + 2 * kFreeGoldStep) + "</color>";
}

void MAXReward::Describe(Visitor& v) {
    v.field("retryAttempt", retryAttempt, {.hidden = true});
    v.field("_idRewardButton", _idRewardButton, {.hidden = true});
    v.field("_internetConnection", _internetConnection, {.hidden = true});
    v.field("_boosts", _boosts);
    v.field("_warriorsUpgrades", _warriorsUpgrades,
            {.minSize = 2, .note = "[0] the first line, [1] the second"});
    v.field(
        "_upgradesDetails", _upgradesDetails,
        {.minSize = 6,
         .note =
             "0 artillery, 1 offline earnings, 2 turret, 3 fire rain, 4 bomber, 5 artillery attack speed"});
    v.field("_rewardMoneyDisplayText", _rewardMoneyDisplayText,
            {.minSize = 2, .note = "[0] the next free gold, [1] the one after it"});
    v.field("_addWarriors", _addWarriors);
    v.field("_addTowers", _addTowers);
    v.field("_spawn", _spawn);
    v.field("_appMetEvents", _appMetEvents, {.hidden = true});
    v.field("_spellWrapper", _spellWrapper, {.hidden = true});
    v.field("_earnOffline", _earnOffline, {.hidden = true});
    v.field("playerData", playerData, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("AdsGetReward", &MAXReward::AdsGetReward);
    v.op("InitializeRewardedAds", &MAXReward::InitializeRewardedAds);
    v.op("LoadRewardedAd", &MAXReward::LoadRewardedAd);
    v.op("AvailableAds", &MAXReward::AvailableAds);
}

void MAXReward::DescribeStatics(Visitor& v) {
    v.field("rewardMoneyCounter", rewardMoneyCounter);
}

// ---------------------------------------------------------------- MaxInits

MaxInits* MaxInits::_instance = nullptr;

void MaxInits::OnCreate() {
    if (_instance && _instance != this)
        world().Destroy(gameObject());
    else
        _instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void MaxInits::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace lh
