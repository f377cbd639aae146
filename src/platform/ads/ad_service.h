// The local rewarded-video ad service: the advertising SDK as the game's ad broker uses it. Set the SDK key,
// initialise, load, ask whether an ad is ready, show it; eight events tell the outcome.
// Every event is queued and delivered on the main loop at the start of a frame's input phase, never inside
// a call into the service, and only events queued before that delivery point started are delivered there.
// Settings play the network's part: fill rate (drawn on the world's seeded Random), load latency in real
// seconds, injected load and display failures, and the video's length. An ad on screen is a state the
// host reads and ends: watched to the end, closed early, or failed to display.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/world.h"
#include "platform/ads/ad_account.h"
#include "platform/random/random.h"

namespace lh {

using AdListenerId = uint64_t;  // 0 is never handed out

// One event of the SDK with its listeners. A listener may be tied to a component: once that component is
// gone, the listener is dropped instead of called. Adding and removing are safe inside a delivery; a
// listener removed during a delivery is not called afterwards, one added during it waits for the next.
template <class... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;

    AdListenerId add(Listener fn, RefBase owner = {}) {
        entries_.push_back(Entry{++lastId_, std::move(fn), owner, false});
        return lastId_;
    }
    // False when no such listener is added.
    bool remove(AdListenerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    size_t listenerCount() const { return entries_.size(); }

private:
    friend class AdService;
    struct Entry {
        AdListenerId id;
        Listener fn;
        RefBase owner;
        bool delivered;  // the initialised event reaches each listener once
    };

    // Calls the listeners present now, in the order they were added; with `once`, only those not yet
    // called by an earlier delivery.
    void deliver(bool once, const Args&... args) {
        std::vector<AdListenerId> ids;
        for (const auto& e : entries_)
            if (!once || !e.delivered) ids.push_back(e.id);
        for (AdListenerId id : ids) {
            Entry* e = find(id);
            if (!e) continue;
            if (!e->owner.isNull() && !resolveComponent(e->owner.id, e->owner.slot)) {
                remove(id);
                continue;
            }
            e->delivered = true;
            Listener fn = e->fn;  // the listener may remove itself while it runs
            if (fn) fn(args...);
        }
    }
    Entry* find(AdListenerId id) {
        for (auto& e : entries_)
            if (e.id == id) return &e;
        return nullptr;
    }

    std::vector<Entry> entries_;
    AdListenerId lastId_ = 0;
};

// The reward an ad grants; the broker uses neither field.
struct AdReward {
    std::string label = "coins";
    int amount = 1;
};

// The error codes of load and display failures.
namespace AdError {
inline constexpr int kNoFill = 204;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kNotInitialized = -5601;
inline constexpr int kInvalidAdUnit = -5602;
inline constexpr int kInjectedLoadFailure = -5603;
inline constexpr int kNotReady = -5604;
inline constexpr int kAlreadyShowing = -5605;
inline constexpr int kInjectedDisplayFailure = -5606;
inline constexpr int kDisplayFailed = -5607;  // the host ended the ad as failed to display
}  // namespace AdError

// The ad on screen, as the host draws and ends it.
struct AdOnScreen {
    int serial = 0;  // counts the ads shown by this service, from 1
    AdUnitId adUnitId;
    double length = 0.0;    // seconds of video
    double timeLeft = 0.0;  // real seconds until the video ends; 0 once it has
    bool rewarded = false;  // the video ran to its end and the reward event is queued
};

// How the host ends the ad on screen.
enum class AdEnd { Completed, ClosedEarly, FailedToDisplay };

class AdService : public System {
public:
    AdService() = default;
    // Queued events point back at their service.
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    void attach(World& world);
    void detach(World& world);

    // ---- the account: set by the app before the scene starts; the broker reads it ----
    // A new account drops the ad that is ready or loading, which belonged to the old unit.
    void setAccount(AdAccount account) {
        account_ = std::move(account);
        load_ = LoadState::Idle;
    }
    const AdAccount& account() const { return account_; }

    // ---- the SDK's operations ----
    void SetSdkKey(const SdkKey& key);
    // The initialised event follows at the next delivery point, if the key set is well formed; with a
    // malformed or absent key the SDK never becomes initialised. Again after success: nothing new.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    // Starts a load that ends, after the load latency in real seconds, with the loaded or the load-failed
    // event. A load while one runs merges into it; a load while an ad is ready repeats the loaded event.
    // Before initialisation, or for a unit other than the account's well-formed one, the load fails at the
    // next delivery point. With no network, the load fails after its latency.
    void LoadRewardedAd(const AdUnitId& adUnitId);
    bool IsRewardedAdReady(const AdUnitId& adUnitId) const;
    // Puts the ready ad on screen (displayed event), or fails to display it (failed-to-display event).
    void ShowRewardedAd(const AdUnitId& adUnitId);

    // ---- the SDK's events ----
    AdEvent<> OnSdkInitializedEvent;  // a listener added after initialisation gets it at the next delivery
    AdEvent<const AdUnitId&> OnRewardedAdLoadedEvent;
    AdEvent<const AdUnitId&, int> OnRewardedAdLoadFailedEvent;
    AdEvent<const AdUnitId&, int> OnRewardedAdFailedToDisplayEvent;
    AdEvent<const AdUnitId&> OnRewardedAdDisplayedEvent;
    AdEvent<const AdUnitId&> OnRewardedAdClickedEvent;
    AdEvent<const AdUnitId&> OnRewardedAdHiddenEvent;
    AdEvent<const AdUnitId&, const AdReward&> OnRewardedAdReceivedRewardEvent;

    // ---- settings; each setter refuses a value out of range (false) and keeps the old one ----
    // The share of loads that find an ad, 0 to 1. Between the ends each load draws once on the world's
    // Random; 0 and 1 draw nothing.
    bool setFillRate(double fill);
    double fillRate() const { return fillRate_; }
    // Real seconds from a load request to its event, 0 to 3600.
    bool setLoadLatency(double seconds);
    double loadLatency() const { return loadLatency_; }
    // The next `count` loads fail (after their latency), whatever the fill.
    bool failNextLoads(int count);
    int loadsToFail() const { return loadsToFail_; }
    // The next `count` shows of a ready ad fail to display; the ad is used up.
    bool failNextDisplays(int count);
    int displaysToFail() const { return displaysToFail_; }
    // Seconds of video, above 0 and up to 3600; applies to the ads shown after the call.
    bool setVideoLength(double seconds);
    double videoLength() const { return videoLength_; }

    // ---- the ad on screen, for the host ----
    const AdOnScreen* adOnScreen() const { return onScreen_ ? &*onScreen_ : nullptr; }
    // Runs the video's clock by `realSeconds`. Frames do this with their real step; a host that holds the
    // frames while the ad shows (as a phone pauses the app) calls it instead, never both.
    void advanceAd(double realSeconds);
    // The viewer taps the ad: the clicked event.
    bool ClickAd();
    // Ends the ad on screen; false when none is. Completed: the reward event unless already sent, then
    // hidden. ClosedEarly: hidden only, no reward (after the video's end it is the same as Completed).
    // FailedToDisplay: the failed-to-display event only.
    bool EndAd(AdEnd how);

    // The service's state for dumps; the account shows as hidden.
    nlohmann::json state() const;
    int loadRequests() const { return loadRequests_; }
    int showRequests() const { return showRequests_; }
    int queuedEvents() const { return static_cast<int>(queue_.size()); }

    void onPhase(Phase phase, World& world) override;

private:
    enum class LoadState { Idle, Loading, Ready };
    struct PendingLoad {
        double due = 0.0;  // on the world's real time
        int error = 0;     // 0: the load finds an ad
        AdUnitId adUnitId;
    };

    double realNow() const;
    int drawLoadOutcome();
    void finishLoad();
    void deliverQueued();
    void queue(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

    World* world_ = nullptr;
    AdAccount account_ = AdAccount::defaults();
    SdkKey key_;
    bool initRequested_ = false;
    bool initialized_ = false;
    LoadState load_ = LoadState::Idle;
    PendingLoad pending_;
    std::optional<AdOnScreen> onScreen_;
    std::deque<std::function<void()>> queue_;
    double fillRate_ = 1.0;
    double loadLatency_ = 0.0;
    int loadsToFail_ = 0;
    int displaysToFail_ = 0;
    double videoLength_ = 30.0;
    int loadRequests_ = 0;
    int showRequests_ = 0;
    int shown_ = 0;
    Random fallbackRandom_{1};  // when the world has no Random
};

}  // namespace lh
