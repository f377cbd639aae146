/*
 * Simulates a rewarded-video SDK frame by frame. Calls change the state at once, while the events
 * they cause are queued as closures and run from onPhase. A load goes from Idle to Loading and,
 * when due, to Ready or back to Idle; showing uses up the ready ad and fills onScreen_, which
 * stays set until EndAd empties it. Loads are refused until an input phase has set initialized_,
 * so the order is key and initialise request, then a frame, then load.
 */
#include "platform/ads/ad_service.h"

#include <cmath>

#include "platform/network/reachability.h"

namespace lh {

namespace {

constexpr double kMaxSeconds = 3600.0;
// Real time is a sum of frame steps; a due moment within this of now counts as reached.
constexpr double kTimeSlack = 1e-9;

const char* loadStateName(int s) {
    // Indexed by the numeric value of LoadState, so the order must follow that enum.
    static const char* names[] = {"idle", "loading", "ready"};
    return names[s];
}

}  // namespace

void AdService::attach(World& world) {
    world_ = &world;
    world.setService<AdService>(this);
    world.addSystem(this);
}

void AdService::detach(World& world) {
    world.removeSystem(this);
    // Another service may have been registered since; its registration must stay.
    if (world.service<AdService>() == this) world.setService<AdService>(nullptr);
    if (world_ == &world) world_ = nullptr;
}

void AdService::SetSdkKey(const SdkKey& key) {
    // Once initialised, the key is fixed and later calls are ignored.
    if (!initialized_) key_ = key;
}

void AdService::InitializeSdk() {
    initRequested_ = true;
}

void AdService::LoadRewardedAd(const AdUnitId& adUnitId) {
    ++loadRequests_;
    // The closures run after this call has returned, so they capture a copy rather than the
    // caller's reference.
    AdUnitId unit = adUnitId;
    // Refused at once, without touching a load that runs or an ad that is ready.
    int refusal = 0;
    if (!initialized_)
        refusal = AdError::kNotInitialized;
    else if (!adUnitId.wellFormed() || !(adUnitId == account_.rewardedAdUnitId))
        refusal = AdError::kInvalidAdUnit;
    if (refusal != 0) {
        queue([this, unit, refusal] { OnRewardedAdLoadFailedEvent.deliver(false, unit, refusal); });
        return;
    }
    // The running load keeps its due time and outcome, and its single event answers this request
    // too.
    if (load_ == LoadState::Loading) return;
    if (load_ == LoadState::Ready) {
        queue([this, unit] { OnRewardedAdLoadedEvent.deliver(false, unit); });
        return;
    }
    // The outcome is settled at the request, not when the load is due: losing the network during
    // the latency does not change it, and an injected failure is used up here.
    pending_.error = drawLoadOutcome();
    pending_.adUnitId = unit;
    pending_.due = realNow() + loadLatency_;
    load_ = LoadState::Loading;
}

bool AdService::IsRewardedAdReady(const AdUnitId& adUnitId) const {
    return load_ == LoadState::Ready && adUnitId.wellFormed() && adUnitId == account_.rewardedAdUnitId;
}

void AdService::ShowRewardedAd(const AdUnitId& adUnitId) {
    ++showRequests_;
    AdUnitId unit = adUnitId;
    auto failDisplay = [this, unit](int code) {
        queue([this, unit, code] { OnRewardedAdFailedToDisplayEvent.deliver(false, unit, code); });
    };
    // This test comes first because a new ad may be loaded while another is on screen. Neither
    // refusal uses up a ready ad or an injected display failure.
    if (onScreen_) return failDisplay(AdError::kAlreadyShowing);
    if (!IsRewardedAdReady(adUnitId)) return failDisplay(AdError::kNotReady);
    load_ = LoadState::Idle;  // a shown ad, or one that failed to show, is used up
    if (displaysToFail_ > 0) {
        --displaysToFail_;
        return failDisplay(AdError::kInjectedDisplayFailure);
    }
    // The serial grows only for ads that reach the screen. The length is copied, so a later
    // setVideoLength leaves this ad alone.
    onScreen_ = AdOnScreen{++shown_, unit, videoLength_, videoLength_, false};
    queue([this, unit] { OnRewardedAdDisplayedEvent.deliver(false, unit); });
}

bool AdService::setFillRate(double fill) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(fill >= 0.0 && fill <= 1.0)) return false;
    fillRate_ = fill;
    return true;
}

bool AdService::setLoadLatency(double seconds) {
    if (!(seconds >= 0.0 && seconds <= kMaxSeconds)) return false;
    loadLatency_ = seconds;
    return true;
}

bool AdService::failNextLoads(int count) {
    if (count < 0) return false;
    loadsToFail_ = count;
    return true;
}

bool AdService::failNextDisplays(int count) {
    if (count < 0) return false;
    displaysToFail_ = count;
    return true;
}

bool AdService::setVideoLength(double seconds) {
    if (!(seconds > 0.0 && seconds <= kMaxSeconds)) return false;
    videoLength_ = seconds;
    return true;
}

void AdService::advanceAd(double realSeconds) {
    if (!onScreen_ || !std::isfinite(realSeconds) || realSeconds <= 0.0) return;
    onScreen_->timeLeft = std::max(0.0, onScreen_->timeLeft - realSeconds);
    // The rewarded flag keeps the reward to one per ad, as the ad stays on screen at 0 until the
    // host ends it. A 30 s video run in steps of 10 goes to 20, 10 and 0, and the third step
    // queues the reward.
    if (onScreen_->timeLeft <= kTimeSlack && !onScreen_->rewarded) {
        onScreen_->timeLeft = 0.0;
        onScreen_->rewarded = true;
        AdUnitId unit = onScreen_->adUnitId;
        queue([this, unit] { OnRewardedAdReceivedRewardEvent.deliver(false, unit, AdReward{}); });
    }
}

bool AdService::ClickAd() {
    if (!onScreen_) return false;
    AdUnitId unit = onScreen_->adUnitId;
    queue([this, unit] { OnRewardedAdClickedEvent.deliver(false, unit); });
    return true;
}

bool AdService::EndAd(AdEnd how) {
    if (!onScreen_) return false;
    // Taken out before the reset, since the unit and the rewarded flag are still needed below.
    AdOnScreen ad = std::move(*onScreen_);
    onScreen_.reset();
    AdUnitId unit = ad.adUnitId;
    if (how == AdEnd::FailedToDisplay) {
        queue(
            [this, unit] { OnRewardedAdFailedToDisplayEvent.deliver(false, unit, AdError::kDisplayFailed); });
        return true;
    }
    // Queued ahead of the hidden event, so listeners learn of the reward before the ad closes. If
    // advanceAd has already queued it, only hidden follows.
    if (how == AdEnd::Completed && !ad.rewarded)
        queue([this, unit] { OnRewardedAdReceivedRewardEvent.deliver(false, unit, AdReward{}); });
    queue([this, unit] { OnRewardedAdHiddenEvent.deliver(false, unit); });
    return true;
}

nlohmann::json AdService::state() const {
    nlohmann::json j;
    // The key and unit convert through SecretText's to_json, which writes the hidden text instead
    // of the value.
    j["account"] = {{"sdkKey", account_.sdkKey},
                    {"rewardedAdUnitId", account_.rewardedAdUnitId},
                    {"usable", account_.usable()}};
    j["initialized"] = initialized_;
    j["load"] = loadStateName(static_cast<int>(load_));
    if (onScreen_) {
        j["adOnScreen"] = {{"serial", onScreen_->serial},
                           {"adUnitId", onScreen_->adUnitId},
                           {"length", onScreen_->length},
                           {"timeLeft", onScreen_->timeLeft},
                           {"rewarded", onScreen_->rewarded}};
    } else {
        j["adOnScreen"] = nullptr;
    }
    j["fillRate"] = fillRate_;
    j["loadLatency"] = loadLatency_;
    j["loadsToFail"] = loadsToFail_;
    j["displaysToFail"] = displaysToFail_;
    j["videoLength"] = videoLength_;
    j["queuedEvents"] = queue_.size();
    return j;
}

void AdService::onPhase(Phase phase, World& world) {
    if (phase != Phase::Input) return;
    // The clock, initialisation and load steps run before delivery so that the events they cause
    // go out in this same frame.
    advanceAd(world.time().unscaledDeltaTime);
    // The request stays pending, so a well-formed key set after InitializeSdk still completes it.
    if (initRequested_ && !initialized_ && key_.wellFormed()) initialized_ = true;
    if (load_ == LoadState::Loading && pending_.due <= realNow() + kTimeSlack) finishLoad();
    deliverQueued();
}

double AdService::realNow() const {
    return world_ ? world_->time().unscaledTime : 0.0;
}

int AdService::drawLoadOutcome() {
    // Checked first: a load without network uses up no injected failure and draws no random
    // number.
    if (Reachability* net = world_ ? world_->service<Reachability>() : nullptr)
        if (net->current() == NetworkReachability::NotReachable) return AdError::kNoNetwork;
    if (loadsToFail_ > 0) {
        --loadsToFail_;
        return AdError::kInjectedLoadFailure;
    }
    if (fillRate_ >= 1.0) return 0;
    if (fillRate_ <= 0.0) return AdError::kNoFill;
    Random* random = world_ ? world_->service<Random>() : nullptr;
    float draw = random ? random->value() : fallbackRandom_.value();
    // With a fill rate of 0.25, a draw of 0.2 finds an ad and a draw of 0.25 does not.
    return draw < fillRate_ ? 0 : AdError::kNoFill;
}

void AdService::finishLoad() {
    AdUnitId unit = pending_.adUnitId;
    int error = pending_.error;
    load_ = error == 0 ? LoadState::Ready : LoadState::Idle;
    if (error == 0)
        queue([this, unit] { OnRewardedAdLoadedEvent.deliver(false, unit); });
    else
        queue([this, unit, error] { OnRewardedAdLoadFailedEvent.deliver(false, unit, error); });
}

void AdService::deliverQueued() {
    // Runs on every delivery, ahead of the queued events; the once flag limits it to listeners not
    // yet called, which is how late ones are reached.
    if (initialized_) OnSdkInitializedEvent.deliver(true);
    // Events queued by the listeners below wait for the next delivery point.
    for (size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
        auto fn = std::move(queue_.front());
        // Off the queue before it runs, so a listener that reads queuedEvents() does not count the
        // event being delivered.
        queue_.pop_front();
        fn();
    }
}

}  // namespace lh
