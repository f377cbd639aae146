// The local rewarded-video ad service: the order of its events, where they are delivered, the settings
// that play the network, and the account's secrets that never reach a log, a dump or a printout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ads/ad_account.h"
#include "platform/ads/ad_service.h"
#include "platform/log/log.h"
#include "platform/network/reachability.h"
#include "platform/random/random.h"

using namespace lh;

namespace {

// Drives AdService inside a World that the tests step by hand. A call such as a load or a show
// changes the service's state and queues events, and a later World step delivers them, so the
// usual pattern is to call, step, then compare the recorded event names. The fixture does this for
// single calls, fillPattern repeats loads under a chosen seed, and BrokerProbe plays a component
// that is replaced with each scene. The account tests at the end check the form, sources and
// hiding of the key and the ad unit that the service needs before it will initialise and load.
constexpr double kStep = 1.0 / 60.0;
using Names = std::vector<std::string>;

// Both texts have the accepted form, 86 characters for the key and 16 lower-case hex digits for
// the unit. A malformed key would keep the SDK from initialising, and a malformed unit would make
// loads fail.
const std::string kKey(86, 'K');
const std::string kUnit = "0123456789abcdef";

// Holds one world with one attached service and a listener on each of its eight events. Tests read
// `record` for the order of events and `misplaced` for deliveries at a forbidden moment.
class AdServiceTest : public ::testing::Test {
protected:
    AdServiceTest() {
        w.setService<Random>(&random);
        ads.attach(w);
        // Loads are accepted only for the account's own unit, so the account must carry the same
        // text as `unit`.
        ads.setAccount(AdAccount{SdkKey(kKey), AdUnitId(kUnit)});
        listenToAll();
    }
    // Members are destroyed in reverse order, so `ads` goes before `w`; the world has to let go of
    // the service while both still exist.
    ~AdServiceTest() override { ads.detach(w); }

    // Every event lands in `record`; an event delivered while the test is inside a call of the service,
    // or inside another listener, is counted as misplaced.
    void listenToAll() {
        // The listeners below capture `note` by copy, because it is a local that ends with this
        // function. The copy keeps `this`, so the listeners still write to the fixture's members.
        auto note = [this](std::string name) {
            if (inCall || depth > 0) ++misplaced;
            record.push_back(std::move(name));
        };
        ids.push_back(ads.OnSdkInitializedEvent.add([=] { note("initialized"); }));
        ids.push_back(ads.OnRewardedAdLoadedEvent.add([=](const AdUnitId&) { note("loaded"); }));
        ids.push_back(ads.OnRewardedAdLoadFailedEvent.add(
            [=](const AdUnitId&, int code) { note("load_failed " + std::to_string(code)); }));
        ids.push_back(ads.OnRewardedAdFailedToDisplayEvent.add(
            [=](const AdUnitId&, int code) { note("failed_to_display " + std::to_string(code)); }));
        ids.push_back(ads.OnRewardedAdDisplayedEvent.add([=](const AdUnitId&) { note("displayed"); }));
        ids.push_back(ads.OnRewardedAdClickedEvent.add([=](const AdUnitId&) { note("clicked"); }));
        ids.push_back(ads.OnRewardedAdHiddenEvent.add([=](const AdUnitId&) { note("hidden"); }));
        ids.push_back(ads.OnRewardedAdReceivedRewardEvent.add(
            [=](const AdUnitId&, const AdReward&) { note("reward"); }));
    }
    template <class F>
    void call(F&& f) {
        // An event delivered synchronously from inside f would find this flag set and be counted
        // by `note`.
        inCall = true;
        f();
        inCall = false;
    }
    void step(int frames = 1, double dt = kStep) {
        for (int i = 0; i < frames; ++i) w.step(dt);
    }
    void initialize() {
        call([&] {
            ads.SetSdkKey(SdkKey(kKey));
            ads.InitializeSdk();
        });
        step();
    }
    void load() {
        call([&] { ads.LoadRewardedAd(unit); });
        step();
    }
    // An initialised SDK with one ad ready, and an empty record.
    void readyAnAd() {
        // A failed ASSERT returns from this helper only, so the calling test carries on after it.
        // The record is cleared last, which lets a test compare it with just the events of its own
        // show.
        initialize();
        load();
        ASSERT_TRUE(ads.IsRewardedAdReady(unit));
        record.clear();
    }
    std::string lastLoadOutcome() {
        // Searches from the back because display events may lie between two load outcomes. A
        // failure is matched by its prefix, since its error code follows; without an outcome the
        // result is empty.
        for (auto it = record.rbegin(); it != record.rend(); ++it)
            if (*it == "loaded" || it->starts_with("load_failed")) return *it;
        return "";
    }

    World w;
    Random random{7};
    AdService ads;
    AdUnitId unit{kUnit};
    Names record;
    std::vector<AdListenerId> ids;
    bool inCall = false;
    // Raised by the listeners that tests add around their own calls to the service, so that an
    // event delivered inside one of them is noticed.
    int depth = 0;
    int misplaced = 0;
};

TEST_F(AdServiceTest, AnAdEndsWithTheEventsOfHowItEnded) {
    struct Case {
        const char* name;
        AdEnd end;
        double watched;  // seconds of the 30 s video run before the end
        Names events;
    };
    // Completed pays the reward even after 1 s, while ClosedEarly pays it only if the video has
    // already run out. A display failure arrives after "displayed" here, because the ad was on
    // screen when it failed.
    const Case cases[] = {
        {"completed", AdEnd::Completed, 1.0, {"displayed", "reward", "hidden"}},
        {"closed early", AdEnd::ClosedEarly, 29.0, {"displayed", "hidden"}},
        // Watched to the end: the reward comes with the video's end, closing only hides it.
        {"watched, then closed", AdEnd::ClosedEarly, 31.0, {"displayed", "reward", "hidden"}},
        {"watched, then completed", AdEnd::Completed, 31.0, {"displayed", "reward", "hidden"}},
        {"failed to display",
         AdEnd::FailedToDisplay,
         1.0,
         {"displayed", "failed_to_display " + std::to_string(AdError::kDisplayFailed)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readyAnAd();
        call([&] { ads.ShowRewardedAd(unit); });
        // The ad is on screen as soon as the show call returns; only its events wait for the next
        // frame.
        ASSERT_NE(ads.adOnScreen(), nullptr);
        EXPECT_FALSE(ads.IsRewardedAdReady(unit));  // the ad on screen is used up
        EXPECT_DOUBLE_EQ(ads.adOnScreen()->timeLeft, 30.0);
        // Half-second frames: 29 s is 58 frames and leaves 1 s of the video, 31 s is 62 frames and
        // passes its end. The reward flag must therefore be set only in the 31 s cases, before
        // EndAd is called.
        step(static_cast<int>(c.watched / 0.5), 0.5);
        EXPECT_EQ(ads.adOnScreen()->rewarded, c.watched > 30.0);
        call([&] { EXPECT_TRUE(ads.EndAd(c.end)); });
        EXPECT_EQ(ads.adOnScreen(), nullptr);
        step();
        EXPECT_EQ(record, c.events);
        EXPECT_FALSE(ads.EndAd(c.end));  // nothing on screen any more
    }
    EXPECT_EQ(misplaced, 0);
}

TEST_F(AdServiceTest, AShowThatCannotPutAnAdOnScreenFailsToDisplay) {
    initialize();
    // The SDK is initialised, so the missing ad is the only reason for this failure.
    call([&] { ads.ShowRewardedAd(unit); });  // nothing loaded
    step();
    EXPECT_EQ(record.back(), "failed_to_display " + std::to_string(AdError::kNotReady));

    load();
    call([&] {
        // The injected failure counts displays, not loads: the ad loads normally, the show uses it
        // up, and the counter falls from 1 to 0.
        ASSERT_TRUE(ads.failNextDisplays(1));
        ads.ShowRewardedAd(unit);
    });
    step();
    EXPECT_EQ(record.back(), "failed_to_display " + std::to_string(AdError::kInjectedDisplayFailure));
    EXPECT_EQ(ads.adOnScreen(), nullptr);
    EXPECT_FALSE(ads.IsRewardedAdReady(unit));  // the failed ad is gone; the broker loads the next
    EXPECT_EQ(ads.displaysToFail(), 0);

    load();
    call([&] {
        ads.ShowRewardedAd(unit);
        ads.ShowRewardedAd(unit);  // a second show while the first plays
        EXPECT_TRUE(ads.ClickAd());
    });
    step();
    // Events keep the order of the calls that caused them: the refused second show stands between
    // the first ad's "displayed" and its "clicked", although the three were delivered in one
    // frame.
    EXPECT_EQ(
        record,
        (Names{"initialized", "failed_to_display " + std::to_string(AdError::kNotReady), "loaded",
               "failed_to_display " + std::to_string(AdError::kInjectedDisplayFailure), "loaded", "displayed",
               "failed_to_display " + std::to_string(AdError::kAlreadyShowing), "clicked"}));
    EXPECT_NE(ads.adOnScreen(), nullptr);  // the first ad still plays
}

// The broker's own reactions run inside listeners: what they ask for waits for a later delivery point.
TEST_F(AdServiceTest, EventsArriveBetweenFramesNeverInsideACallOrAnotherListener) {
    // These three listeners ask for a load from inside a delivery, with `depth` raised meanwhile.
    // If the service answered at once, the fixture's own listeners would run at depth 1 and count
    // the event as misplaced.
    ads.OnRewardedAdHiddenEvent.add([&](const AdUnitId& u) {
        ++depth;
        ads.LoadRewardedAd(u);
        --depth;
    });
    ads.OnRewardedAdLoadFailedEvent.add([&](const AdUnitId& u, int) {
        ++depth;
        ads.LoadRewardedAd(u);
        --depth;
    });
    ads.OnSdkInitializedEvent.add([&] {
        ++depth;
        ads.LoadRewardedAd(unit);
        --depth;
    });
    ads.failNextLoads(2);
    call([&] {
        ads.SetSdkKey(SdkKey(kKey));
        ads.InitializeSdk();
        EXPECT_FALSE(ads.IsInitialized());
    });
    EXPECT_TRUE(record.empty());
    // One link of the chain is delivered per frame: initialized, load_failed, load_failed, loaded.
    // Each listener's load queues the next event, so two injected failures need four frames before
    // an ad is ready.
    step(4);
    call([&] {
        ads.ShowRewardedAd(unit);
        ads.EndAd(AdEnd::Completed);
    });
    // Show queues "displayed" and EndAd queues "reward" and "hidden". The load asked for by the
    // hidden listener is queued during that delivery, so its event comes one frame later.
    EXPECT_EQ(ads.queuedEvents(), 3);
    step();  // displayed, reward, hidden; the reload's event waits
    EXPECT_EQ(record.back(), "hidden");
    step();
    EXPECT_EQ(record.back(), "loaded");
    EXPECT_EQ(record, (Names{"initialized", "load_failed " + std::to_string(AdError::kInjectedLoadFailure),
                             "load_failed " + std::to_string(AdError::kInjectedLoadFailure), "loaded",
                             "displayed", "reward", "hidden", "loaded"}));
    EXPECT_EQ(misplaced, 0);
}

TEST_F(AdServiceTest, TheInitialisedEventReachesEveryListenerOnceAlsoOneAddedLater) {
    initialize();
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(record, (Names{"initialized"}));

    // A new scene's broker: initialises again and listens only now.
    int late = 0;
    // The SDK is already initialised, so nothing new happens to it, yet a listener added now must
    // still hear the event. Without that, a broker in a reloaded scene would wait for it forever.
    call([&] {
        ads.SetSdkKey(SdkKey(kKey));
        ads.InitializeSdk();
        ads.OnSdkInitializedEvent.add([&] { ++late; });
    });
    EXPECT_EQ(late, 0);
    step();
    EXPECT_EQ(late, 1);
    // Extra frames show that the late listener is told once and not again on each frame.
    step(3);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(record, (Names{"initialized"}));  // the first listener is not told again

    // A listener removed before the delivery point hears nothing.
    int removed = 0;
    // Adding to this event on a ready SDK leaves a notice pending until the next frame. Removing
    // the listener has to cancel it, and a second removal finds nothing and returns false.
    AdListenerId id = ads.OnSdkInitializedEvent.add([&] { ++removed; });
    EXPECT_TRUE(ads.OnSdkInitializedEvent.remove(id));
    EXPECT_FALSE(ads.OnSdkInitializedEvent.remove(id));
    step();
    EXPECT_EQ(removed, 0);
}

// A broker's stand-in: listeners tied to it go when it goes.
class AdOwner : public Component {
    LH_COMPONENT(AdOwner)
};

TEST_F(AdServiceTest, ListenersRemovedDuringADeliveryAreNotCalledAndDeadOwnersAreDropped) {
    readyAnAd();
    GameObject& o = w.createObject("Broker");
    AdOwner* owner = o.AddComponent<AdOwner>();
    w.awakePending();
    int ownedCalls = 0, secondCalls = 0;
    // Declared before the first listener, which captures it by reference and reads the id only
    // when the event is delivered, by which time the line after next but one has set it.
    AdListenerId second = 0;
    // Runs before `second`, being added first, and removes it in the middle of the delivery. The
    // service must look again before each call instead of working through a list fixed at the
    // start.
    ads.OnRewardedAdHiddenEvent.add(
        [&](const AdUnitId&) { EXPECT_TRUE(ads.OnRewardedAdHiddenEvent.remove(second)); });
    second = ads.OnRewardedAdHiddenEvent.add([&](const AdUnitId&) { ++secondCalls; });
    // The owner's reference ties this listener to the broker's life, so nobody has to remove it by
    // hand.
    ads.OnRewardedAdDisplayedEvent.add([&](const AdUnitId&) { ++ownedCalls; }, owner->selfRef());
    const size_t displayedListeners = ads.OnRewardedAdDisplayedEvent.listenerCount();

    w.Destroy(o);
    step();  // the broker's object is freed at the end of this frame
    ads.ShowRewardedAd(unit);
    ads.EndAd(AdEnd::ClosedEarly);
    step();
    EXPECT_EQ(ownedCalls, 0);
    // Exactly one listener fewer: the dead owner's entry has gone from the list and is not merely
    // skipped, while the fixture's own listener stays.
    EXPECT_EQ(ads.OnRewardedAdDisplayedEvent.listenerCount(), displayedListeners - 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(record, (Names{"displayed", "hidden"}));
}

TEST_F(AdServiceTest, InjectedLoadFailuresFailTheNextLoadsThenLoadsSucceed) {
    initialize();
    ASSERT_TRUE(ads.failNextLoads(3));
    Names outcomes;
    // The counter falls by one per load, so of five loads the first three fail and the last two
    // succeed. A loaded ad is shown and ended at once, so that the next load begins without one
    // ready. Its display events are delivered together with the next load's outcome, which
    // lastLoadOutcome picks out.
    for (int i = 0; i < 5; ++i) {
        load();
        outcomes.push_back(lastLoadOutcome());
        if (ads.IsRewardedAdReady(unit)) {
            ads.ShowRewardedAd(unit);
            ads.EndAd(AdEnd::Completed);
        }
    }
    const std::string failed = "load_failed " + std::to_string(AdError::kInjectedLoadFailure);
    EXPECT_EQ(outcomes, (Names{failed, failed, failed, "loaded", "loaded"}));
    EXPECT_EQ(ads.loadsToFail(), 0);
    EXPECT_FALSE(ads.failNextLoads(-1));
}

TEST_F(AdServiceTest, LoadLatencyRunsOnRealTimeWhateverTheTimeScale) {
    initialize();
    for (float scale : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // At scale 0 game time stands still and at 2 it runs double, so a latency counted in game
        // time would never end or would end after 1 s.
        w.time().timeScale = scale;
        ASSERT_TRUE(ads.setLoadLatency(2.0));
        record.clear();
        call([&] { ads.LoadRewardedAd(unit); });
        call([&] { ads.LoadRewardedAd(unit); });  // merges into the running load
        // Seven frames of 0.25 s make 1.75 s, still short of the 2 s latency; the eighth frame
        // reaches it. A single "loaded" then proves that the second request did not start a load
        // of its own.
        step(7, 0.25);
        EXPECT_TRUE(record.empty());
        EXPECT_FALSE(ads.IsRewardedAdReady(unit));
        step(1, 0.25);
        EXPECT_EQ(record, (Names{"loaded"}));
        ads.ShowRewardedAd(unit);
        ads.EndAd(AdEnd::ClosedEarly);
        step();
    }
    // A frame step that is not exact in binary still reaches the due moment on the frame it should.
    ads.setLoadLatency(1.0);
    record.clear();
    ads.LoadRewardedAd(unit);
    // Sixty steps of 1/60 do not add up to exactly 1 in binary, so a bare comparison could come a
    // frame late. The time scale is still 2 here, and the load must nevertheless wait for frame 60
    // and not frame 30.
    step(59);
    EXPECT_TRUE(record.empty());
    step();
    EXPECT_EQ(record, (Names{"loaded"}));
    // NaN compares false with any bound, so it needs a range check that refuses whatever is not
    // proven to lie inside. A refused value leaves the earlier 1.0 in force.
    for (double bad : {-1.0, 3601.0, std::nan("")}) EXPECT_FALSE(ads.setLoadLatency(bad));
    EXPECT_EQ(ads.loadLatency(), 1.0);
}

// Loads until `count` outcomes are seen, with the world's Random seeded `seed`; 1 a fill, 0 none.
std::string fillPattern(uint64_t seed, double fill, int count, uint32_t* randomAfter = nullptr) {
    World w;
    Random random(seed);
    w.setService<Random>(&random);
    AdService ads;
    ads.attach(w);
    AdUnitId unit = ads.account().rewardedAdUnitId;
    ads.SetSdkKey(ads.account().sdkKey);
    ads.InitializeSdk();
    ads.setFillRate(fill);
    std::string pattern;
    ads.OnRewardedAdLoadedEvent.add([&](const AdUnitId&) { pattern += '1'; });
    ads.OnRewardedAdLoadFailedEvent.add([&](const AdUnitId&, int code) {
        EXPECT_EQ(code, AdError::kNoFill);
        pattern += '0';
    });
    // The initialisation takes effect between frames, so one step is needed before the first load,
    // or that load would fail with a code other than kNoFill.
    w.step(kStep);
    // The listeners extend `pattern` by one character per outcome, so the loop ends after `count`
    // loads. A filled ad is shown and ended to use it up before the next load.
    while (static_cast<int>(pattern.size()) < count) {
        ads.LoadRewardedAd(unit);
        w.step(kStep);
        if (ads.IsRewardedAdReady(unit)) {
            ads.ShowRewardedAd(unit);
            ads.EndAd(AdEnd::Completed);
        }
    }
    // The next number shows whether the loads drew on the generator: it equals the first number of
    // a fresh Random with the same seed only if they left the sequence untouched.
    if (randomAfter) *randomAfter = random.nextU32();
    ads.detach(w);
    return pattern;
}

TEST(AdFillTest, TheFillRateIsDrawnOnTheWorldsRandomSoASeedRepeatsIt) {
    const std::string a = fillPattern(11, 0.5, 200);
    EXPECT_EQ(fillPattern(11, 0.5, 200), a);
    EXPECT_NE(fillPattern(12, 0.5, 200), a);
    const auto fills = std::count(a.begin(), a.end(), '1');
    // At rate 0.5 about 100 of 200 loads should fill, with a standard deviation near 7, so these
    // bounds lie some four deviations away. The seed is fixed, so the count does not vary between
    // runs.
    EXPECT_GT(fills, 70);
    EXPECT_LT(fills, 130);
    // The ends draw nothing, so a battle's random sequence is the same with ads filling every time.
    uint32_t after = 0;
    EXPECT_EQ(fillPattern(11, 1.0, 20, &after), std::string(20, '1'));
    EXPECT_EQ(after, Random(11).nextU32());
    EXPECT_EQ(fillPattern(11, 0.0, 20, &after), std::string(20, '0'));
    EXPECT_EQ(after, Random(11).nextU32());
}

TEST_F(AdServiceTest, SettingsOutOfRangeAreRefusedAndTheOldValueStays) {
    EXPECT_TRUE(ads.setFillRate(0.25));
    // The rate is a probability from 0 to 1. The values just outside each end, NaN and infinity
    // must be refused without replacing 0.25.
    for (double bad : {-0.01, 1.01, std::nan(""), HUGE_VAL}) EXPECT_FALSE(ads.setFillRate(bad));
    EXPECT_EQ(ads.fillRate(), 0.25);
    EXPECT_TRUE(ads.setVideoLength(5.0));
    for (double bad : {0.0, -5.0, 3601.0, std::nan("")}) EXPECT_FALSE(ads.setVideoLength(bad));
    EXPECT_EQ(ads.videoLength(), 5.0);
    EXPECT_FALSE(ads.failNextDisplays(-2));
    EXPECT_EQ(ads.displaysToFail(), 0);

    // The length applies to the next ad shown: its reward comes after 5 s of frames.
    ads.setFillRate(1.0);
    readyAnAd();
    ads.ShowRewardedAd(unit);
    // Nine frames of 0.5 s make 4.5 s of the 5 s video; the tenth reaches exactly 5 s, and that is
    // enough for the reward.
    step(9, 0.5);
    EXPECT_EQ(record, (Names{"displayed"}));
    step(1, 0.5);
    EXPECT_EQ(record, (Names{"displayed", "reward"}));
}

// A host that holds the frames while the ad shows runs the video itself; the events wait for the next frame.
TEST_F(AdServiceTest, AHostThatHoldsTheFramesRunsTheVideoAndTheEventsWaitForTheNextFrame) {
    readyAnAd();
    ads.setVideoLength(3.0);  // the ad below was shown after this call
    ads.ShowRewardedAd(unit);
    // Delivers "displayed" now, so that the record holds only what follows from the video's run.
    step();
    record.clear();
    // advanceAd moves the video without a world step: three calls of 1 s use up the 3 s. The
    // reward is earned at that point but stays queued.
    for (int i = 0; i < 3; ++i) ads.advanceAd(1.0);
    EXPECT_EQ(ads.adOnScreen()->timeLeft, 0.0);
    // A NaN step must not disturb the finished video. ClosedEarly then only hides it, since the
    // reward was already earned, so the record ends with one reward and one hidden.
    ads.advanceAd(std::nan(""));
    ads.EndAd(AdEnd::ClosedEarly);
    EXPECT_TRUE(record.empty());
    step();
    EXPECT_EQ(record, (Names{"reward", "hidden"}));
}

TEST_F(AdServiceTest, LoadsNeedAnInitialisedSdkTheAccountsUnitAndANetwork) {
    load();
    EXPECT_EQ(lastLoadOutcome(), "load_failed " + std::to_string(AdError::kNotInitialized));
    initialize();
    // This unit is well formed but not the account's, so it is refused for the mismatch and not
    // for its shape.
    call([&] { ads.LoadRewardedAd(AdUnitId("fedcba9876543210")); });
    step();
    EXPECT_EQ(lastLoadOutcome(), "load_failed " + std::to_string(AdError::kInvalidAdUnit));
    EXPECT_FALSE(ads.IsRewardedAdReady(AdUnitId("fedcba9876543210")));

    // Until now the world had no Reachability and loads were not held back by it, so the service
    // treats its absence as being online. Once attached, it decides: NotReachable fails the load,
    // a carrier network lets it through.
    Reachability net;
    net.attach(w);
    net.set(NetworkReachability::NotReachable);
    load();
    EXPECT_EQ(lastLoadOutcome(), "load_failed " + std::to_string(AdError::kNoNetwork));
    net.set(NetworkReachability::ViaCarrierDataNetwork);
    load();
    EXPECT_EQ(lastLoadOutcome(), "loaded");
    // A refused load leaves the ready ad alone.
    call([&] { ads.LoadRewardedAd(AdUnitId("nothex")); });
    step();
    EXPECT_TRUE(ads.IsRewardedAdReady(unit));
    // `net` is a local and ends before the fixture's world, so it must be detached first.
    net.detach(w);
}

// Uses the service the way the game's broker does: every scene load makes a new one, which initialises the
// SDK again and listens for the initialised event only then; disabled, it removes its eight listeners.
class BrokerProbe : public Component {
    LH_COMPONENT(BrokerProbe)
public:
    // The counters are static because each scene load replaces the component; members would be
    // lost with the broker that counted.
    static inline int rewards = 0;
    static inline int callsAfterDisable = 0;
    static inline bool reloadOnReward = false;
    static inline int starts = 0;
    bool initialized = false;
    bool disabled = false;
    int number = 0;

    void OnStart() override {
        // A running number tells one broker from the next after a reload, even if the new object
        // were to reuse the old address.
        number = ++starts;
        ads().SetSdkKey(ads().account().sdkKey);
        ads().InitializeSdk();
        initId_ = ads().OnSdkInitializedEvent.add([this] {
            seen();
            initialized = true;
            // The other seven listeners are added only when the initialised event arrives, so a
            // broker that never hears it would neither listen nor load.
            InitializeRewardedAds();
        });
    }
    void OnDisable() override {
        disabled = true;
        // The listeners capture a bare `this` and are added without an owner, so they must be
        // removed by id here. One left behind would be called on a broker that is no longer there.
        ads().OnSdkInitializedEvent.remove(initId_);
        ads().OnRewardedAdLoadedEvent.remove(ids_[0]);
        ads().OnRewardedAdLoadFailedEvent.remove(ids_[1]);
        ads().OnRewardedAdFailedToDisplayEvent.remove(ids_[2]);
        ads().OnRewardedAdDisplayedEvent.remove(ids_[3]);
        ads().OnRewardedAdClickedEvent.remove(ids_[4]);
        ads().OnRewardedAdHiddenEvent.remove(ids_[5]);
        ads().OnRewardedAdReceivedRewardEvent.remove(ids_[6]);
    }
    void InitializeRewardedAds() {
        AdService& a = ads();
        ids_[0] = a.OnRewardedAdLoadedEvent.add([this](const AdUnitId&) { seen(); });
        ids_[1] = a.OnRewardedAdLoadFailedEvent.add([this](const AdUnitId&, int) { seen(); });
        ids_[2] = a.OnRewardedAdFailedToDisplayEvent.add([this](const AdUnitId& u, int) {
            seen();
            ads().LoadRewardedAd(u);
        });
        ids_[3] = a.OnRewardedAdDisplayedEvent.add([this](const AdUnitId&) { seen(); });
        ids_[4] = a.OnRewardedAdClickedEvent.add([this](const AdUnitId&) { seen(); });
        ids_[5] = a.OnRewardedAdHiddenEvent.add([this](const AdUnitId& u) {
            seen();
            // Each shown ad is used up, so the broker asks for the next one as soon as this one is
            // hidden; the display failure above does the same.
            ads().LoadRewardedAd(u);
        });
        ids_[6] = a.OnRewardedAdReceivedRewardEvent.add([this](const AdUnitId&, const AdReward&) {
            seen();
            ++rewards;
            if (reloadOnReward) world().LoadScene(0);  // the continue: the reload comes after the handler
        });
        a.LoadRewardedAd(a.account().rewardedAdUnitId);
    }

private:
    AdService& ads() const { return *world().service<AdService>(); }
    void seen() {
        // Counts an event that still reaches a disabled broker; the test expects 0 at its end.
        if (disabled) ++callsAfterDisable;
    }
    AdListenerId initId_ = 0;
    AdListenerId ids_[7] = {};
};

TEST(AdBrokerReloadTest, EveryNewSceneGetsTheSdkReadyAndPlaysAnAdAfterRestartsAndContinues) {
    World w;
    Random random(3);
    w.setService<Random>(&random);
    AdService ads;
    ads.attach(w);
    // Half a second is 30 frames, so a reload can fall while the new broker's load is still
    // running.
    ads.setLoadLatency(0.5);
    w.setSceneBuilder(
        [](World& world, int) { world.createObject("SpellsWrapper").AddComponent<BrokerProbe>(); });
    w.loadSceneNow(0);
    BrokerProbe::rewards = 0;
    BrokerProbe::callsAfterDisable = 0;
    const AdUnitId unit = ads.account().rewardedAdUnitId;

    // A restart reloads from outside the ad's events; a continue from inside the reward listener.
    for (bool isContinue : {false, true, true, false}) {
        SCOPED_TRACE(isContinue ? "continue" : "restart");
        BrokerProbe::reloadOnReward = isContinue;
        BrokerProbe* broker = w.FindObjectOfType<BrokerProbe>();
        ASSERT_NE(broker, nullptr);
        // The limit of 60 frames is twice the latency, and keeps a load that never finishes from
        // hanging the test.
        for (int i = 0; i < 60 && !ads.IsRewardedAdReady(unit); ++i) w.step(kStep);
        ASSERT_TRUE(broker->initialized);
        ASSERT_TRUE(ads.IsRewardedAdReady(unit));
        const int number = broker->number;
        const int before = BrokerProbe::rewards;
        ads.ShowRewardedAd(unit);
        // The first step delivers "displayed", the step after EndAd the reward and "hidden". In
        // the continue rounds the reward listener requests the reload during that second step.
        w.step(kStep);
        ads.EndAd(AdEnd::Completed);
        w.step(kStep);
        // A listener left over from an earlier broker would raise the count by more than one.
        EXPECT_EQ(BrokerProbe::rewards, before + 1);  // one broker listens, once
        if (!isContinue) w.LoadScene(0);
        for (int i = 0; i < 4; ++i)
            w.step(kStep);  // the reload, the new broker's start, its initialised event
        // Searched again because the reload has replaced the object behind `broker`.
        BrokerProbe* next = w.FindObjectOfType<BrokerProbe>();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->number, number + 1);
        EXPECT_TRUE(next->initialized);
        // The old broker took its eight listeners with it; the new one has one on each event.
        for (size_t n :
             {ads.OnSdkInitializedEvent.listenerCount(), ads.OnRewardedAdLoadedEvent.listenerCount(),
              ads.OnRewardedAdLoadFailedEvent.listenerCount(),
              ads.OnRewardedAdFailedToDisplayEvent.listenerCount(),
              ads.OnRewardedAdDisplayedEvent.listenerCount(), ads.OnRewardedAdClickedEvent.listenerCount(),
              ads.OnRewardedAdHiddenEvent.listenerCount(),
              ads.OnRewardedAdReceivedRewardEvent.listenerCount()})
            EXPECT_EQ(n, 1u);
    }
    EXPECT_EQ(BrokerProbe::rewards, 4);
    EXPECT_EQ(BrokerProbe::callsAfterDisable, 0);
    // The objects go first, so that a broker disabled by this still finds the service through the
    // world when it removes its listeners.
    w.destroyAll();
    ads.detach(w);
}

// ---- the account ----

TEST(AdAccountTest, TheSecretsFormsAreChecked) {
    // Begins with the full set of 64 accepted characters, letters, digits, '-' and '_', and adds
    // 22 more to reach 86. One text thus checks both the set and the length.
    const std::string key86 =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_abcdefghijklmnopqrstuv";
    ASSERT_EQ(key86.size(), 86u);
    struct Case {
        std::string text;
        bool key, unit;
    };
    // The form is counted in bytes: 84 characters plus the two bytes of the accented letter make
    // 86, so that text passes on length and must fail on its characters. Likewise the units with
    // an upper-case letter or a line break have the right length, 16, and fail on content.
    const Case cases[] = {
        {key86, true, false},
        {key86.substr(1), false, false},            // 85
        {key86 + "a", false, false},                // 87
        {key86.substr(0, 85) + "+", false, false},  // a character outside the set
        {key86.substr(0, 85) + " ", false, false},
        {key86.substr(0, 84) + "\xc3\xa9", false, false},  // 86 bytes, one of them not ASCII
        {"", false, false},
        {"0123456789abcdef", false, true},
        {"0123456789ABCDEF", false, false},  // upper case
        {"0123456789abcde", false, false},
        {"0123456789abcdef0", false, false},
        {"0123456789abcdeg", false, false},
        {"0123456789abcde\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(SdkKey(c.text).wellFormed(), c.key);
        EXPECT_EQ(AdUnitId(c.text).wellFormed(), c.unit);
    }
    EXPECT_TRUE(AdAccount::defaults().usable());
}

std::filesystem::path freshDir(const char* name) {
    // The process id keeps test programs running side by side apart. Deleting the folder first
    // removes the settings of an earlier call with the same name.
    auto d = std::filesystem::temp_directory_path() /
             ("lanehold-ads-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    // Private, as the game makes its data folder (a wider one is said in the log).
    std::filesystem::permissions(d, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return d;
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the loader opens it.
    std::ofstream(p) << text;
}

std::string allLines(const Log& log) {
    std::string all;
    for (const auto& l : log.lines()) all += l.text + "\n";
    return all;
}

TEST(AdAccountTest, SettingsComeFromTheFlagThenTheFileThenTheDefaults) {
    const std::string fileKey(86, 'f'), flagKey(86, 'g');
    const std::string fileUnit = "aaaaaaaaaaaaaaaa";
    auto dir = freshDir("sources");
    Log log;
    log.setCapture(true);

    AdAccount none = loadAdAccount(dir, {}, log);  // no file
    EXPECT_TRUE(none.sdkKey == AdAccount::defaults().sdkKey);
    EXPECT_TRUE(none.rewardedAdUnitId == AdAccount::defaults().rewardedAdUnitId);

    writeFile(dir / kSettingsFileName, R"({"ads_sdk_key": ")" + fileKey + R"(", "ads_rewarded_ad_unit": ")" +
                                           fileUnit + R"(", "other": 3})");
    AdAccount file = loadAdAccount(dir, {}, log);
    EXPECT_EQ(file.sdkKey.reveal(), fileKey);
    EXPECT_EQ(file.rewardedAdUnitId.reveal(), fileUnit);

    // Sources are chosen for each setting separately: the flag gives only the key, so the unit
    // still comes from the file.
    AdAccount flagged = loadAdAccount(dir, AdAccountFlags{flagKey, std::nullopt}, log);
    EXPECT_EQ(flagged.sdkKey.reveal(), flagKey);
    EXPECT_EQ(flagged.rewardedAdUnitId.reveal(), fileUnit);
    EXPECT_TRUE(flagged.usable());
    // A missing file, an unknown entry such as "other" and an override by flag are normal and
    // leave no log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(AdAccountTest, AMalformedSettingIsLoggedByNameNotValueAndServesNoAds) {
    const std::string badKey = "secret-key-of-the-wrong-length";
    const std::string badUnit = "DEADBEEFDEADBEEF";
    struct Case {
        const char* name;
        std::string file;  // settings.json; empty: none
        AdAccountFlags flags;
        Names lines;  // what the log holds afterwards
        bool keyOk, unitOk;
    };
    const std::string malformedKey = "ads: the setting ads_sdk_key is malformed; rewarded ads are off";
    const std::string malformedUnit =
        "ads: the setting ads_rewarded_ad_unit is malformed; rewarded ads are off";
    // A malformed value stays malformed and turns ads off; it does not fall back to the built-in
    // one. A file that is not a JSON object gives no settings at all, so there the built-in
    // account remains and is usable. A unit written as a number fails even with 16 digits, because
    // it must be text.
    const Case cases[] = {
        {"key in the file", R"({"ads_sdk_key": ")" + badKey + R"("})", {}, {malformedKey}, false, true},
        {"unit in the file",
         R"({"ads_rewarded_ad_unit": ")" + badUnit + R"("})",
         {},
         {malformedUnit},
         true,
         false},
        {"unit not a text",
         R"({"ads_rewarded_ad_unit": 1234567890123456})",
         {},
         {malformedUnit},
         true,
         false},
        {"both by flag", "", AdAccountFlags{badKey, badUnit}, {malformedKey, malformedUnit}, false, false},
        // The parser's message quotes the text near the fault; it must not reach the log.
        {"broken file",
         R"({"ads_sdk_key": ")" + badKey + R"(" "ads_rewarded_ad_unit": ")" + badUnit + "\"",
         {},
         {"ads: settings.json is not a JSON object; the built-in ad settings stay"},
         true,
         true},
        {"not an object",
         R"([")" + badKey + R"("])",
         {},
         {"ads: settings.json is not a JSON object; the built-in ad settings stay"},
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so that the case without a file does not read the settings of
        // the one before.
        auto dir = freshDir("malformed");
        if (!c.file.empty()) writeFile(dir / kSettingsFileName, c.file);
        Log log(dir);
        log.setCapture(true);
        AdAccount a = loadAdAccount(dir, c.flags, log);
        EXPECT_EQ(a.sdkKey.wellFormed(), c.keyOk);
        EXPECT_EQ(a.rewardedAdUnitId.wellFormed(), c.unitOk);
        EXPECT_EQ(a.usable(), c.keyOk && c.unitOk);
        Names lines;
        for (const auto& l : log.lines()) lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines);
        // Closing writes out what is still buffered; otherwise the search below could pass on an
        // incomplete file.
        log.closeFile();
        std::ifstream in(dir / "lanehold.log");
        std::stringstream logFile;
        logFile << in.rdbuf();
        // Both places are searched, because the captured lines and the file on disk are separate
        // copies of the log.
        for (const std::string* secret : {&badKey, &badUnit}) {
            EXPECT_EQ(allLines(log).find(*secret), std::string::npos);
            EXPECT_EQ(logFile.str().find(*secret), std::string::npos);
        }
    }
}

TEST_F(AdServiceTest, AMalformedKeyNeverInitialisesAndAMalformedUnitNeverLoads) {
    call([&] {
        ads.SetSdkKey(SdkKey("short"));
        ads.InitializeSdk();
    });
    // Several frames, to show that the refusal is final and not just a late event. The load that
    // follows is then answered with kNotInitialized.
    step(3);
    EXPECT_FALSE(ads.IsInitialized());
    load();
    EXPECT_EQ(record, (Names{"load_failed " + std::to_string(AdError::kNotInitialized)}));

    AdService other;
    other.attach(w);
    // The key is well formed and only the unit is not, so this service initialises and fails
    // later, at the load. The two are checked at different steps.
    other.setAccount(AdAccount{SdkKey(kKey), AdUnitId("0123456789ABCDEF")});
    other.SetSdkKey(other.account().sdkKey);
    other.InitializeSdk();
    Names seen;
    other.OnRewardedAdLoadFailedEvent.add(
        [&](const AdUnitId&, int code) { seen.push_back(std::to_string(code)); });
    step();
    other.LoadRewardedAd(other.account().rewardedAdUnitId);
    step();
    EXPECT_TRUE(other.IsInitialized());
    EXPECT_FALSE(other.IsRewardedAdReady(other.account().rewardedAdUnitId));
    EXPECT_EQ(seen, (Names{std::to_string(AdError::kInvalidAdUnit)}));
    other.detach(w);
    // The second service used the same place in the world, so the fixture's own is put back before
    // its destructor detaches it.
    w.setService<AdService>(&ads);
}

TEST_F(AdServiceTest, TheSecretsPrintAsHiddenEverywhere) {
    readyAnAd();
    // Shown so that the state dump below also contains the part for the ad on screen.
    ads.ShowRewardedAd(unit);
    const SdkKey key(kKey);
    std::ostringstream os;
    os << key << ' ' << unit;
    EXPECT_EQ(os.str(), "<hidden> <hidden>");
    EXPECT_EQ(::testing::PrintToString(unit), "<hidden>");  // a failing test's message
    // The library's two object types convert values separately, so both are dumped, along with the
    // service's own state, and searched as one text.
    nlohmann::json j = {{"key", key}, {"unit", unit}};
    nlohmann::ordered_json oj = {{"unit", unit}};
    const std::string dump = j.dump() + oj.dump() + ads.state().dump();
    EXPECT_EQ(dump.find(kKey), std::string::npos);
    EXPECT_EQ(dump.find(kUnit), std::string::npos);
    // The placeholder must be present, which proves that the values were written as hidden and not
    // simply left out.
    EXPECT_NE(dump.find("<hidden>"), std::string::npos);
    EXPECT_EQ(ads.state()["adOnScreen"]["serial"], 1);
}

}  // namespace
