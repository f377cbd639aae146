/*
 * Shows rewarded video ads through the ad service and pays what each placement promises. Start
 * looks up the scene's partners and initialises the SDK; its initialised event adds the ad
 * listeners and loads the first ad. A request stores its placement number in _idRewardButton, and
 * the later reward event reads that number back, since the event itself carries no placement. The
 * payment is then picked from a table by reward kind and called with the placement's target.
 * Closed ads and failed loads or shows lead back to LoadRewardedAd.
 */
#include "game/ads/max_reward.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>

#include "game/shared/find_wallet.h"
#include "game/state/prefs.h"
#include "platform/log/log.h"
#include "platform/network/reachability.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

constexpr int kFreeGoldStep = 1000;
constexpr int kContinueMoney = 1000;
constexpr int kContinueGems = 5;
constexpr int kTenGems = 10;

// Gives null for an index past the end as well as for an empty reference, so a scene list that is
// too short makes the callers skip that piece of work.
template <class T>
T* At(const std::vector<Ref<T>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

}  // namespace

// An empty name is a signal to the callers: without a name they send no analytics event, and the
// reward handler pays nothing.
std::string_view MAXReward::PlacementName(int id) {
    const AdPlacement* p = FindPlacement(id);
    return p ? p->name : std::string_view{};
}

// Doubles with each failure: 1 gives 2 s, 3 gives 8 s, 6 and above give 64 s. The clamp also keeps
// the shift defined for negative or very large counts.
float MAXReward::RetryDelay(int failures) {
    const int exponent = std::clamp(failures, 0, kMaxBackoffExponent);
    return static_cast<float>(1 << exponent);
}

// Looked up afresh on each call and possibly null, so every caller tests the result.
AdService* MAXReward::ads() const {
    return world().service<AdService>();
}

// ---------------------------------------------------------------- lifecycle

void MAXReward::OnCreate() {
    const AdService* service = ads();
    rewardedAdUnitId = service ? service->account().rewardedAdUnitId : AdAccount::defaults().rewardedAdUnitId;
}

// The partner lookups come before the service test, so they are filled in even when there is no ad
// service. The SDK key has to be set before InitializeSdk is called.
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

// Each slot of listeners_ is removed from the event it was added to, so the slot order here must
// match InitializeRewardedAds. If the SDK never reported itself ready, the seven ids passed are
// still 0. Zeroing them afterwards lets the guard on listeners_[0] accept a new registration.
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

// An id of 0 stands for no listener. The result is 1 while waiting for the SDK and 8 once the ad
// listeners are in, given that the service hands out non-zero ids.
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
    // The slot numbers are a contract with OnDisable: a listener added here needs a slot of its
    // own, a larger array and a matching removal there.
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
    // Starts the cycle. From here on the hidden, failed-to-load and failed-to-display events each
    // ask for the next ad.
    LoadRewardedAd();
}

void MAXReward::LoadRewardedAd() {
    if (AdService* service = ads()) service->LoadRewardedAd(rewardedAdUnitId);
}

// Ends the streak of failures, so the next failed load waits 2 s again instead of continuing from
// the longer delay.
void MAXReward::OnRewardedAdLoadedEvent(const AdUnitId&) {
    retryAttempt = 0;
}

// The counter goes up before the delay is computed, so the first failure waits 2 s, the second 4
// s, and the sixth and later ones 64 s. Invoke is given the method as text, which the compiler
// does not check against a rename.
void MAXReward::OnRewardedAdFailedEvent(const AdUnitId&, int) {
    if (retryAttempt < std::numeric_limits<int>::max()) ++retryAttempt;  // counts on, never wraps
    // Game time: the wait stands still while the game is paused and halves under the double speed.
    Invoke("LoadRewardedAd", RetryDelay(retryAttempt));
}

// Loads at once, without the growing delay, and leaves retryAttempt alone because the load itself
// had succeeded.
void MAXReward::OnRewardedAdFailedToDisplayEvent(const AdUnitId&, int) {
    LoadRewardedAd();
}
void MAXReward::OnRewardedAdDisplayedEvent(const AdUnitId&) {}
void MAXReward::OnRewardedAdClickedEvent(const AdUnitId&) {}
// _idRewardButton is deliberately not touched here: a reward event that arrives after the ad is
// hidden still finds its placement.
void MAXReward::OnRewardedAdDismissedEvent(const AdUnitId&) {
    LoadRewardedAd();
}

// ---------------------------------------------------------------- requests and rewards

void MAXReward::AdsGetReward(int _id) {
    const Device* device = world().service<Device>();
    const NetworkReachability net =
        device ? device->internetReachability() : NetworkReachability::ViaLocalAreaNetwork;
    // 1 means a local area network and nothing else; every other state counts as 0. A world
    // without a Device service is treated as being on a local network and gives 1.
    _internetConnection = net == NetworkReachability::ViaLocalAreaNetwork ? 1 : 0;
    AdService* service = ads();
    if (!service || !service->IsRewardedAdReady(rewardedAdUnitId)) {
        // For the requested number; the pending one stays as it was.
        const std::string_view placement = PlacementName(_id);
        if (AppMetEvents* a = _appMetEvents.get(); a && !placement.empty())
            a->VideoAdsAvailable(kAdType, std::string(placement), "not_available", _internetConnection);
        return;
    }
    // Stored only once an ad is known to be ready, and before the next calls: AvailableAds takes
    // its placement from this field, and the reward event needs it after the ad is shown.
    _idRewardButton = _id;
    AvailableAds("success");
    const std::string_view placement = PlacementName(_id);
    if (AppMetEvents* a = _appMetEvents.get(); a && !placement.empty())
        a->VideoAdsStartded(kAdType, std::string(placement), _internetConnection);
    service->ShowRewardedAd(rewardedAdUnitId);
}

// Reports for the pending request, not for a number passed in, so _idRewardButton must be set
// first.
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
    // The name decides on payment as well as on reporting: a number without a name, such as 5 to
    // 8, ends here with neither.
    if (placement.empty()) return;
    {
        // One ad, one change of the saved state.
        Store::Transaction guard(Prefs());
        reward(id);
    }
    // Reported after the transaction's scope has closed, so the level is read after the payment.
    // Missing player data is reported as level 0.
    if (AppMetEvents* a = _appMetEvents.get()) {
        const PlayerData* p = playerData.get();
        a->VideoAdsWatch(p ? p->GetLevel() : 0, kAdType, "watched", std::string(placement),
                         _internetConnection);
    }
}

// A target outside the scene's list gives null, and the payment methods then do nothing.
UpgradeDetails* MAXReward::item(int k) const {
    return k >= 0 ? At(_upgradesDetails, static_cast<size_t>(k)) : nullptr;
}

WarriorsCoreUpgrade* MAXReward::line(int k) const {
    return k >= 0 ? At(_warriorsUpgrades, static_cast<size_t>(k)) : nullptr;
}

// payBonus hands a placement's target straight to UseAdsSpell, so both sets of bonus numbers have
// to agree.
static_assert(kBonusTime == AdsButton::kTimeBonus && kBonusMoney == AdsButton::kMoneyBonus);

// The kind's numeric value is the row index, so FreeGold, value 3, finds payFreeGold in row 3.
// None and any value past the table give null, which reward() takes as nothing to pay.
MAXReward::Pay MAXReward::PayOf(PlacementReward reward) {
    static constexpr struct {
        PlacementReward reward;
        Pay pay;
    } kPayments[] = {
        {PlacementReward::None, nullptr},
        {PlacementReward::Spell, &MAXReward::paySpell},
        {PlacementReward::Bonus, &MAXReward::payBonus},
        {PlacementReward::FreeGold, &MAXReward::payFreeGold},
        {PlacementReward::TenGems, &MAXReward::payTenGems},
        {PlacementReward::AddWarrior, &MAXReward::payAddWarrior},
        {PlacementReward::AddArtillery, &MAXReward::payAddArtillery},
        {PlacementReward::LineFreeUpgrade, &MAXReward::payLineFreeUpgrade},
        {PlacementReward::LineProgress, &MAXReward::payLineProgress},
        {PlacementReward::ItemFreeUpgrade, &MAXReward::payItemFreeUpgrade},
        {PlacementReward::ItemProgress, &MAXReward::payItemProgress},
        {PlacementReward::Continue, &MAXReward::payContinue},
        {PlacementReward::EarnX2, &MAXReward::payEarnX2},
    };
    // Comparing each kind with its position turns a misplaced row into a compile error. A new kind
    // added after the last one passes this check without a row and would pay nothing until it gets
    // one.
    static_assert(
        [] {
            for (size_t i = 0; i < std::size(kPayments); ++i)
                if (static_cast<size_t>(kPayments[i].reward) != i) return false;
            return true;
        }(),
        "one payment per kind of reward, in the kinds' order");
    const auto k = static_cast<size_t>(reward);
    return k < std::size(kPayments) ? kPayments[k].pay : nullptr;
}

// All payments share one signature so that a single member pointer can call them; those that need
// no target ignore it.
void MAXReward::reward(int id) {
    const AdPlacement* p = FindPlacement(id);
    if (!p) return;
    if (const Pay pay = PayOf(p->reward)) (this->*pay)(p->target);
}

// The quantity is raised before the spell is used. An id without a use function gets only the
// added quantity.
void MAXReward::paySpell(int spellId) {
    SpellsWrapper* spells = _spellWrapper.get();
    if (!spells) return;
    spells->AddSpellQty(spellId);
    if (const SpellsWrapper::Use use = SpellsWrapper::UseOf(spellId)) (spells->*use)(kSpellRewardPrice);
}

void MAXReward::payBonus(int bonus) {
    if (AdsButton* b = _boosts.get()) b->UseAdsSpell(bonus);
}

void MAXReward::payTenGems(int) {
    if (Wallet* w = _wallet.get()) w->SetGems(kTenGems);
}

void MAXReward::payAddWarrior(int) {
    if (AddWarriors* a = _addWarriors.get()) a->AdsAddUnit();
}

void MAXReward::payAddArtillery(int) {
    if (AddTowers* a = _addTowers.get()) a->AdsAddTower();
}

void MAXReward::payLineFreeUpgrade(int k) {
    if (WarriorsCoreUpgrade* l = line(k)) l->AdsUpgrade();
}

void MAXReward::payLineProgress(int k) {
    if (WarriorsCoreUpgrade* l = line(k)) l->AdsUpgradeProcess();
}

void MAXReward::payItemFreeUpgrade(int k) {
    if (UpgradeDetails* u = item(k)) u->AdsUpgrade();
}

void MAXReward::payItemProgress(int k) {
    if (UpgradeDetails* u = item(k)) u->AdsUpgradeProcess();
}

void MAXReward::payContinue(int) {
    // The reload the spawner asks for happens at the end of the frame, after this handler: the squads and
    // the wallet below are still this scene's.
    if (Spawn* s = _spawn.get()) s->AdsPlayerContinue();
    // The two lines are saved independently, so a scene that has only one of them still saves that
    // one.
    if (WarriorsCoreUpgrade* l = line(kFirstLine)) l->SaveCounterWarriorsEnable();
    if (WarriorsCoreUpgrade* l = line(kSecondLine)) l->SaveCounterWarriorsEnable();
    if (Wallet* w = _wallet.get()) {
        w->SetMoney(kContinueMoney);
        w->SetGems(kContinueGems);
    }
}

void MAXReward::payEarnX2(int) {
    if (EarnBuild* e = _earnOffline.get()) e->AdsCollectX2();
}

// The payment uses the counter before it moves, the texts use it afterwards. With the counter at 0
// this passes 1000 to the wallet, moves to 1 and shows +2000 and +3000.
void MAXReward::payFreeGold(int) {
    const int c = rewardMoneyCounter;
    if (Wallet* w = _wallet.get()) w->SetMoney(c * kFreeGoldStep + kFreeGoldStep);
    // Stops at 10: a counter of 9 passes 10000 and becomes 10, and from then on each reward passes
    // 11000.
    if (c <= kFreeGoldSteps - 1) rewardMoneyCounter = c + 1;
    const int n = rewardMoneyCounter;
    if (Text* t = At(_rewardMoneyDisplayText, 0))
        t->text = "+" + std::to_string(n * kFreeGoldStep + kFreeGoldStep);
    if (Text* t = At(_rewardMoneyDisplayText, 1))
        t->text =
            "Next watch <color=#ff0>+" + std::to_string(n * kFreeGoldStep + 2 * kFreeGoldStep) + "</color>";
}

// Hidden fields are run state or references found at start; the others are set in the scene. The
// listener ids are left out.
void MAXReward::Describe(Visitor& v) {
    v.field("retryAttempt", retryAttempt, {.hidden = true});
    v.field("_idRewardButton", _idRewardButton, {.hidden = true});
    v.field("_internetConnection", _internetConnection, {.hidden = true});
    v.field("_boosts", _boosts);
    v.field("_warriorsUpgrades", _warriorsUpgrades,
            {.minSize = 2, .note = "[0] the first line, [1] the second"});
    v.field(
        "_upgradesDetails", _upgradesDetails,
        {.minSize = kItemCount,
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
    // LoadRewardedAd is listed under the same text that the failed-load handler gives to Invoke,
    // so keep the two alike.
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

// The first instance keeps the slot and later ones destroy their own object. DontDestroyOnLoad is
// called in both cases.
void MaxInits::OnCreate() {
    if (_instance && _instance != this)
        world().Destroy(gameObject());
    else
        _instance = this;
    world().DontDestroyOnLoad(gameObject());
}

// The test matters when a copy dies: without it, the copy would clear the pointer to the survivor.
void MaxInits::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace lh
