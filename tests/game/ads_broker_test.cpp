// The rewarded-ad broker in the default scene, on the local ad service: the load back-off on game time,
// the connection flag of the three reports, an ad that is not ready, the placements without a name, the
// free-gold ladder, the continue across its reload, a reward with nothing pending, every placement from
// -1 to 33 against its row, the listeners of a broker that goes, and the secrets kept out of every output.
#include <cmath>
#include <set>

#include "game/ads/max_reward.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/screens_fixture.h"
#include "platform/network/reachability.h"

namespace screens_test {

namespace {
const std::string kFreeGoldWindow = kGame + "/FreeGoldWindow";
}  // namespace

class AdsBrokerTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        store.setInt(keys::kTutorialUI, 1);
        store.setInt(keys::kFirstStart, 1);
    }
    MAXReward& broker() { return single<MAXReward>(); }
    AdService& ads() { return run->ads; }
    const AdUnitId& unit() { return ads().account().rewardedAdUnitId; }

    // Frames until the broker's ad is loaded.
    void untilReady() {
        for (int i = 0; i < 120 && !ads().IsRewardedAdReady(unit()); ++i) frames(1);
        ASSERT_TRUE(ads().IsRewardedAdReady(unit()));
    }
    // Asks for placement `id` and ends the ad on screen as `how`; the frames after deliver its events.
    void watch(int id, AdEnd how = AdEnd::Completed) {
        untilReady();
        const int shows = ads().showRequests();
        broker().AdsGetReward(id);
        ASSERT_EQ(ads().showRequests(), shows + 1) << "placement " << id;
        frames(1);
        ASSERT_NE(ads().adOnScreen(), nullptr);
        ASSERT_TRUE(ads().EndAd(how));
        frames(2);
    }
    std::vector<nlohmann::ordered_json> adEvents() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& e : events()) {
            const std::string name = e["name"];
            if (name.rfind("video_ads_", 0) == 0) out.push_back(e);
        }
        return out;
    }
    int money() { return wallet().GetMoney(); }
    int gems() { return wallet().GetGems(); }
};

// ---------------------------------------------------------------- keeping an ad loaded

// The game seconds between successive load requests while every load fails, then after a success.
TEST_F(AdsBrokerTest, FailedLoadsWaitTwoToSixtyFourGameSecondsAndASuccessStartsAgainAtTwo) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        launch();
        ads().failNextLoads(7);
        w->time().timeScale = scale;
        std::vector<double> at;  // game time of each load request, the first one included
        int seen = ads().loadRequests();
        auto until = [&](size_t n) {
            for (int i = 0; i < 60 * 400 && at.size() < n; ++i) {
                frames(1);
                // Every load ends in one frame (no latency): a request seen here is this frame's.
                for (; seen < ads().loadRequests(); ++seen) at.push_back(now());
            }
        };
        until(8);  // the first load, seven failed, and the one that finds an ad
        ASSERT_EQ(at.size(), 8u);
        ASSERT_TRUE(ads().IsRewardedAdReady(unit()) || ads().loadsToFail() == 0);
        frames(2);
        EXPECT_EQ(broker().retryAttempt, 0);
        const double waits[] = {2, 4, 8, 16, 32, 64, 64};
        for (size_t i = 0; i < std::size(waits); ++i)
            EXPECT_NEAR(at[i + 1] - at[i], waits[i], 3 * game_test::kDt * scale) << "wait " << i + 1;

        // A success resets the wait: the next failure waits 2 s again. The ready ad goes by a display
        // failure.
        ads().failNextDisplays(1);
        ads().failNextLoads(1);
        broker().AdsGetReward(11);
        until(10);
        ASSERT_EQ(at.size(), 10u);
        EXPECT_NEAR(at[9] - at[8], 2.0, 3 * game_test::kDt * scale);
        endRun();
    }
}

TEST_F(AdsBrokerTest, TheRetryWaitStandsStillWhileTheGameIsPaused) {
    launch();
    ads().failNextLoads(1);
    frames(3);  // the initialised event, the first load and its failure
    ASSERT_EQ(broker().retryAttempt, 1);
    const int loads = ads().loadRequests();
    w->time().timeScale = 0.0f;
    seconds(30);
    EXPECT_EQ(ads().loadRequests(), loads);
    w->time().timeScale = 1.0f;
    seconds(2.1);
    EXPECT_EQ(ads().loadRequests(), loads + 1);
    EXPECT_EQ(broker().retryAttempt, 0);
}

// ---------------------------------------------------------------- requests and reports

TEST_F(AdsBrokerTest, TheConnectionFlagOfTheThreeReportsIsOneOnlyOnALocalAreaNetwork) {
    struct Case {
        NetworkReachability net;
        int connection;
    };
    for (Case c : {Case{NetworkReachability::ViaLocalAreaNetwork, 1},
                   Case{NetworkReachability::ViaCarrierDataNetwork, 0}}) {
        SCOPED_TRACE(std::string(reachabilityName(c.net)));
        launch();
        run->reachability.set(c.net);
        watch(12);
        const auto got = adEvents();
        ASSERT_EQ(got.size(), 3u);
        const char* names[] = {"video_ads_available", "video_ads_started", "video_ads_watch"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i]["name"], names[i]);
            EXPECT_EQ(got[i]["params"]["placement"], "get_10_gems");
            EXPECT_EQ(got[i]["params"]["connection"], c.connection);
        }
        EXPECT_EQ(got[0]["params"]["result"], "success");
        EXPECT_EQ(got[2]["params"]["result"], "watched");
        EXPECT_EQ(got[2]["params"]["level_start"], player().GetLevel());
        endRun();
    }
}

TEST_F(AdsBrokerTest, NoAdReadyReportsNotAvailableForTheRequestAndKeepsThePendingPlacement) {
    launch();
    untilReady();
    ads().setFillRate(0.0);         // the ad loaded now is the last one
    watch(13, AdEnd::ClosedEarly);  // closed early: nothing granted, the placement stays pending
    EXPECT_EQ(broker()._idRewardButton, 13);
    ASSERT_FALSE(ads().IsRewardedAdReady(unit()));
    const size_t before = adEvents().size();
    const int shows = ads().showRequests();
    const int gemsBefore = gems();
    broker().AdsGetReward(12);
    frames(2);
    const auto got = adEvents();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back()["name"], "video_ads_available");
    EXPECT_EQ(got.back()["params"]["placement"], "get_10_gems");
    EXPECT_EQ(got.back()["params"]["result"], "not_available");
    EXPECT_EQ(ads().showRequests(), shows);
    EXPECT_EQ(ads().adOnScreen(), nullptr);
    EXPECT_EQ(broker()._idRewardButton, 13);
    EXPECT_EQ(gems(), gemsBefore);
}

TEST_F(AdsBrokerTest, ANumberWithoutAPlacementShowsAnAdButReportsAndGrantsNothing) {
    launch();
    const auto storeBefore = store.entries();
    const int moneyBefore = money(), gemsBefore = gems();
    watch(7);
    EXPECT_TRUE(adEvents().empty());
    EXPECT_EQ(money(), moneyBefore);
    EXPECT_EQ(gems(), gemsBefore);
    EXPECT_EQ(store.entries().size(), storeBefore.size());
    EXPECT_EQ(broker()._idRewardButton, MAXReward::kNoPlacement);
}

TEST_F(AdsBrokerTest, ARewardWithNothingPendingGrantsNothingAndReportsNoWatch) {
    launch();
    frames(3);
    ASSERT_EQ(broker()._idRewardButton, MAXReward::kNoPlacement);
    const int moneyBefore = money(), gemsBefore = gems();
    broker().OnRewardedAdReceivedRewardEvent(unit(), AdReward{});
    EXPECT_EQ(money(), moneyBefore);
    EXPECT_EQ(gems(), gemsBefore);
    EXPECT_TRUE(adEvents().empty());
    // The same after a real reward: a second reward event for that ad finds nothing pending.
    watch(12);
    EXPECT_EQ(gems(), gemsBefore + 10);
    broker().OnRewardedAdReceivedRewardEvent(unit(), AdReward{});
    EXPECT_EQ(gems(), gemsBefore + 10);
    EXPECT_EQ(eventsNamed("video_ads_watch").size(), 1u);
}

// ---------------------------------------------------------------- free gold

TEST_F(AdsBrokerTest, FreeGoldPaysOneThousandMoreEachTimeUpToElevenThousandAndItsLabelsAnnounceTheNext) {
    launch();
    struct Step {
        int pays;
        const char* amount;
        const char* next;
    };
    const Step steps[] = {
        {1000, "+2000", "Next watch <color=#ff0>+3000</color>"},
        {2000, "+3000", "Next watch <color=#ff0>+4000</color>"},
        {3000, "+4000", "Next watch <color=#ff0>+5000</color>"},
        {4000, "+5000", "Next watch <color=#ff0>+6000</color>"},
        {5000, "+6000", "Next watch <color=#ff0>+7000</color>"},
        {6000, "+7000", "Next watch <color=#ff0>+8000</color>"},
        {7000, "+8000", "Next watch <color=#ff0>+9000</color>"},
        {8000, "+9000", "Next watch <color=#ff0>+10000</color>"},
        {9000, "+10000", "Next watch <color=#ff0>+11000</color>"},
        {10000, "+11000", "Next watch <color=#ff0>+12000</color>"},
        {11000, "+11000", "Next watch <color=#ff0>+12000</color>"},
        {11000, "+11000", "Next watch <color=#ff0>+12000</color>"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i + 1);
        if (i == 5) reload();  // the counter outlives a scene load
        const int before = money();
        watch(MAXReward::kFreeGold);
        EXPECT_EQ(money() - before, steps[i].pays);
        EXPECT_EQ(text(kFreeGoldWindow + "/Panel/RewardAmount").text, steps[i].amount);
        EXPECT_EQ(text(kFreeGoldWindow + "/Panel/NextReward").text, steps[i].next);
    }
    // A new app run starts the ladder again.
    launch();
    const int before = money();
    watch(MAXReward::kFreeGold);
    EXPECT_EQ(money() - before, 1000);
}

TEST_F(AdsBrokerTest, TheFreeGoldWindowsWatchButtonAsksForPlacementEleven) {
    launch();
    startRun();
    untilReady();
    press(kGame + "/FreeGoldButton");
    ASSERT_TRUE(shown(kFreeGoldWindow));
    const int before = money();
    press(kFreeGoldWindow + "/Panel/WatchButton");
    ASSERT_NE(ads().adOnScreen(), nullptr);
    ads().EndAd(AdEnd::Completed);
    frames(2);
    EXPECT_EQ(money() - before, 1000);
    EXPECT_EQ(eventsNamed("video_ads_watch").back()["params"]["placement"], "get_Free_gold");
}

// ---------------------------------------------------------------- the continue

TEST_F(AdsBrokerTest, TheContinuePaysAcrossItsReloadAndResumesTheRunAtTheLevelOfTheDefeatWithItsSquads) {
    launch();
    startRun();
    for (int i = 0; i < 4; ++i) player().SetLevel();  // level 5
    // One more group on each line, bought by ad.
    auto lines = w->FindObjectsOfType<WarriorsCoreUpgrade>(true);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<int> groups;
    for (WarriorsCoreUpgrade* l : lines) {
        l->AddUnits(true);
        groups.push_back(l->counterWarriorEnable);
    }
    ASSERT_TRUE(World::callOp(screen(), "PlayerDeath"));
    ASSERT_TRUE(shown(kDeadWindow));
    untilReady();
    const int moneyBefore = money(), gemsBefore = gems();
    const int loads = w->sceneLoads();
    press(kDeadWindow + "/Panel/ContinueButton");
    ASSERT_NE(ads().adOnScreen(), nullptr);
    ads().EndAd(AdEnd::Completed);
    frames(4);  // the reward, the reload at the end of its frame, the new scene's start
    EXPECT_EQ(w->sceneLoads(), loads + 1);
    EXPECT_EQ(money(), moneyBefore + 1000);
    EXPECT_EQ(gems(), gemsBefore + 5);
    EXPECT_EQ(player().GetLevel(), 5);
    EXPECT_FALSE(shown(kDeadWindow));
    EXPECT_TRUE(MenuUI::IsGame);
    lines = w->FindObjectsOfType<WarriorsCoreUpgrade>(true);
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]->counterWarriorEnable, groups[i]) << "line " << i;
    const auto watched = eventsNamed("video_ads_watch");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]["params"]["placement"], "get_continueGame");
    EXPECT_EQ(watched[0]["params"]["level_start"], 5);
    // The new scene's broker is ready for the next ad; the old one left no listener behind.
    for (size_t n :
         {ads().OnSdkInitializedEvent.listenerCount(), ads().OnRewardedAdReceivedRewardEvent.listenerCount(),
          ads().OnRewardedAdHiddenEvent.listenerCount()})
        EXPECT_EQ(n, 1u);
    watch(12);
    EXPECT_EQ(gems(), gemsBefore + 15);
}

// ---------------------------------------------------------------- every placement

namespace {

// The saved store, the class-wide values and every object's described state, flattened, without the
// broker's own run state and the times that frames move anyway.
std::map<std::string, std::string> GameState(World& world, Store& store) {
    DumpContext ctx = DumpContext::FromWorld(world);
    ctx.store = store.entries();
    const json dump = DumpState(world, ctx);
    std::map<std::string, std::string> out;
    for (const char* part : {"store", "statics", "objects"}) {
        const json flat = dump[part].flatten();
        for (const auto& [key, value] : flat.items()) {
            const std::string k = std::string(part) + key;
            if (k.find("MAXReward") != std::string::npos) continue;
            // What frames move anyway: the flamethrowers' animation on its own timer and the particles they
            // keep spraying, the running clock.
            if (k.find("FiremanCombat/_anim") != std::string::npos ||
                k.find("_gameTimer") != std::string::npos ||
                (k.find("Flamethrower") != std::string::npos &&
                 k.find("/ParticleEffect/") != std::string::npos))
                continue;
            out[k] = value.dump();
        }
    }
    return out;
}

std::set<std::string> Changed(const std::map<std::string, std::string>& a,
                              const std::map<std::string, std::string>& b) {
    std::set<std::string> out;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || it->second != v) out.insert(k);
    }
    for (const auto& [k, v] : b)
        if (!a.count(k)) out.insert(k);
    return out;
}

bool AnyContains(const std::set<std::string>& keys, const std::string& fragment) {
    for (const auto& k : keys)
        if (k.find(fragment) != std::string::npos) return true;
    return false;
}

std::string Listed(const std::set<std::string>& keys) {
    std::string out;
    int n = 0;
    for (const auto& k : keys)
        if (++n <= 12) out += k + "\n";
    return out;
}

// One row of the placement table: the number and what shows that its reward ran, a fragment of a changed
// key of the game's state; no fragment: nothing may change at all.
struct Row {
    int id;
    std::string mark;
};

std::string PrintRow(const ::testing::TestParamInfo<Row>& info) {
    return info.param.id < 0 ? "minus" + std::to_string(-info.param.id) : std::to_string(info.param.id);
}

std::vector<Row> PlacementRows() {
    const std::map<int, std::string> marks = {
        {0, "WarriorAttack_1"},
        {1, "isActiveTurell"},
        {2, "Bomber(Clone)"},
        {3, "_slowActive"},
        {4, "_meteorActive"},
        {9, "TimeScaleValue"},
        {10, "MoneyBonusX"},
        {11, "store/" + std::string(keys::kMoney)},
        {12, "store/" + std::string(keys::kGems)},
        {13, "AddWarriors"},
        {14, "AddTowers"},
        {15, "SquadLine0"},
        {16, "SquadLine1"},
        {17, "ArtilleryDamage"},
        {18, "OfflineEarnings"},
        {19, "TurretGuns"},
        {20, "FireRain"},
        {21, "Bomber"},
        {22, "SquadLine0"},
        {23, "SquadLine1"},
        {24, "ArtilleryDamage"},
        {25, "OfflineEarnings"},
        {26, "TurretGuns"},
        {27, "FireRain"},
        {28, "Bomber"},
        {29, "ContinueCounter"},  // the continue's saved keys are taken by the scene it reloads
        {30, "EarnBuild"},
        {31, "ArtillerySpeed"},
        {32, "ArtillerySpeed"},
    };
    std::vector<Row> rows;
    for (int id = -1; id <= 33; ++id) {
        auto it = marks.find(id);
        rows.push_back(Row{id, it == marks.end() ? "" : it->second});
    }
    return rows;
}

}  // namespace

class AdsPlacementTest : public AdsBrokerTest, public ::testing::WithParamInterface<Row> {};

TEST_P(AdsPlacementTest, GrantsWhatItsRowSaysExactlyOnce) {
    const Row row = GetParam();
    store.setInt(keys::kMoney, 100000);
    store.setInt(keys::kGems, 1000);
    launch();  // on the menu, where no battle moves anything between the dumps
    // Progress placements shorten a running research: every line and timed upgrade has one.
    if (row.id >= 22 && row.id <= 31 && row.id != 29 && row.id != 30) {
        for (WarriorsCoreUpgrade* l : w->FindObjectsOfType<WarriorsCoreUpgrade>(true)) l->Upgrade();
        for (UpgradeDetails* u : w->FindObjectsOfType<UpgradeDetails>(true)) u->Upgrade();
    }
    if (row.id == 30) single<EarnBuild>().OfflineEarn = 500;  // the doubled earnings need an offer
    untilReady();
    frames(1);
    const auto before = GameState(*w, store);
    const size_t watches = eventsNamed("video_ads_watch").size();
    watch(row.id);
    const auto after = GameState(*w, store);
    const std::set<std::string> changed = Changed(before, after);
    const size_t watched = eventsNamed("video_ads_watch").size() - watches;
    if (row.mark.empty()) {
        EXPECT_TRUE(changed.empty()) << Listed(changed);
        EXPECT_EQ(watched, 0u);
    } else {
        EXPECT_TRUE(AnyContains(changed, row.mark)) << "expected a change of " << row.mark << ":\n"
                                                    << Listed(changed);
        ASSERT_EQ(watched, 1u);
        EXPECT_EQ(eventsNamed("video_ads_watch").back()["params"]["placement"],
                  MAXReward::PlacementName(row.id));
    }
    // Exactly once: a second reward event for the same ad changes nothing.
    if (row.id != MAXReward::kContinue) {
        broker().OnRewardedAdReceivedRewardEvent(unit(), AdReward{});
        EXPECT_TRUE(Changed(after, GameState(*w, store)).empty());
        EXPECT_EQ(eventsNamed("video_ads_watch").size() - watches, watched);
    }
}

INSTANTIATE_TEST_SUITE_P(PlacementTable, AdsPlacementTest, ::testing::ValuesIn(PlacementRows()), PrintRow);

// ---------------------------------------------------------------- one ad, one change of the saved state

namespace {
class BatchCountingStore : public MemoryStore {
public:
    int loneWrites = 0;
    int batches = 0;
    void set(std::string_view key, StoreValue value) override {
        if (!inTransaction()) ++loneWrites;
        MemoryStore::set(key, std::move(value));
    }
    void deleteKey(std::string_view key) override {
        if (!inTransaction()) ++loneWrites;
        MemoryStore::deleteKey(key);
    }

protected:
    void commitBatch() override { ++batches; }
};
}  // namespace

TEST_F(AdsBrokerTest, EachRewardIsOneChangeOfTheSavedStateEvenTheContinueThatWritesMany) {
    for (int id : {MAXReward::kContinue, MAXReward::kFreeGold, 15, 17}) {
        SCOPED_TRACE("placement " + std::to_string(id));
        BatchCountingStore counting;
        for (const StoreEntry& e : store.entries()) counting.set(e.key, e.value);
        runStore = &counting;
        launch();
        startRun();
        untilReady();
        int lone = -1, batches = -1;
        // Called right after the broker's own listener, in the same delivery.
        ads().OnRewardedAdReceivedRewardEvent.add([&](const AdUnitId&, const AdReward&) {
            lone = counting.loneWrites;
            batches = counting.batches;
        });
        broker().AdsGetReward(id);
        frames(1);
        const int loneBefore = counting.loneWrites, batchesBefore = counting.batches;
        ASSERT_TRUE(ads().EndAd(AdEnd::Completed));
        frames(1);
        EXPECT_EQ(lone - loneBefore, 0);
        EXPECT_EQ(batches - batchesBefore, 1);
        endRun();
        runStore = &store;
    }
}

// ---------------------------------------------------------------- lifecycle

TEST_F(AdsBrokerTest, ADisabledBrokerRemovesItsEightListenersAndMaxInitsKeepsOneObject) {
    launch();
    frames(3);
    MAXReward& b = broker();
    ASSERT_EQ(b.listenersAdded(), 8);
    auto count = [&] {
        return ads().OnSdkInitializedEvent.listenerCount() + ads().OnRewardedAdLoadedEvent.listenerCount() +
               ads().OnRewardedAdLoadFailedEvent.listenerCount() +
               ads().OnRewardedAdFailedToDisplayEvent.listenerCount() +
               ads().OnRewardedAdDisplayedEvent.listenerCount() +
               ads().OnRewardedAdClickedEvent.listenerCount() +
               ads().OnRewardedAdHiddenEvent.listenerCount() +
               ads().OnRewardedAdReceivedRewardEvent.listenerCount();
    };
    EXPECT_EQ(count(), 8u);
    b.SetEnabled(false);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(b.listenersAdded(), 0);

    // Across reloads one MaxInits object lives on, and the spells and broker of each load are the new ones.
    GameObject* keeper = &MaxInits::Instance()->gameObject();
    for (int i = 0; i < 2; ++i) {
        reload();
        EXPECT_EQ(&MaxInits::Instance()->gameObject(), keeper);
        EXPECT_EQ(w->FindObjectsOfType<MaxInits>(true).size(), 1u);
        EXPECT_EQ(w->FindObjectsOfType<MAXReward>(true).size(), 1u);
        EXPECT_EQ(w->FindObjectsOfType<SpellsWrapper>(true).size(), 1u);
        frames(3);
        EXPECT_EQ(count(), 8u);
    }
}

TEST_F(AdsBrokerTest, TheSpellWindowsAdButtonCastsTheSpellThroughTheBroker) {
    launch();
    startRun();
    untilReady();
    SpellsWrapper& spells = single<SpellsWrapper>();
    const int charges = spells.GetSpellQtyId(SpellsWrapper::kSlow);
    const int before = money();
    spells.SpellWindowActive(SpellsWrapper::kSlow, 300);
    frames(1);
    press("Canvas/SpellWindow/Panel/AdButton");
    ASSERT_NE(ads().adOnScreen(), nullptr);
    ads().EndAd(AdEnd::Completed);
    frames(2);
    EXPECT_TRUE(spells._slowActive);
    EXPECT_EQ(spells.GetSpellQtyId(SpellsWrapper::kSlow), charges);
    EXPECT_EQ(money(), before);
    EXPECT_EQ(eventsNamed("video_ads_watch").back()["params"]["placement"], "get_spell_slow");
}

// ---------------------------------------------------------------- secrets

TEST_F(AdsBrokerTest, NoSecretReachesTheLogTheAnalyticsOrADump) {
    launch();
    run->reachability.set(NetworkReachability::ViaCarrierDataNetwork);
    watch(11);
    watch(12, AdEnd::ClosedEarly);
    const std::string key = ads().account().sdkKey.reveal();
    const std::string id = unit().reveal();
    ASSERT_FALSE(key.empty());
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(log.contains(MAXReward::kLogInitialised));
    DumpContext ctx = DumpContext::FromWorld(*w);
    ctx.store = store.entries();
    ctx.platform = json{{"ads", ads().state()}};
    std::string texts = DumpState(*w, ctx).dump();
    for (const auto& line : log.lines()) texts += line.text + "\n";
    for (const auto& e : events()) texts += e.dump();
    std::ifstream analytics(dataDir / "analytics.jsonl");
    std::stringstream file;
    file << analytics.rdbuf();
    texts += file.str();
    EXPECT_EQ(texts.find(key), std::string::npos);
    EXPECT_EQ(texts.find(id), std::string::npos);
}

}  // namespace screens_test
