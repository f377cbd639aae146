// Wallet, PlayerData and FormatMoneys against a real scene reload and a store.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/world.h"
#include "game/game.h"
#include "game/shared/battle_random.h"
#include "game/state/format_moneys.h"
#include "game/state/player_data.h"
#include "game/state/prefs.h"
#include "game/state/programming_error.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/random/random.h"
#include "platform/store/store.h"

using namespace lh;

namespace {

// Checks how saved totals and levels pass between the store and the controllers a scene creates.
// StateTest puts one MemoryStore under a World whose scene builder adds a Wallet and a PlayerData,
// so values stored before launch are what the controllers read, and what they write can be read
// back. reload() replaces the scene within one app run, while a reset of the statics with a second
// World stands for a new run. The remaining tests cover pure helpers and the error raised for an
// absent service.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameClasses();
        // Wallet::Instance() is static state and would otherwise carry over from an earlier test
        // in the same process.
        ClassRegistry::instance().resetAllStatics();
        w.setService<Store>(&store);
        w.setSceneBuilder([](World& world, int) {
            world.createObject("Wallet").AddComponent<Wallet>();
            world.createObject("PlayerData").AddComponent<PlayerData>();
        });
    }
    void launch() {
        w.loadSceneNow(0);
        w.step(1.0 / 60);
    }
    // LoadScene only requests the change, unlike loadSceneNow, so frames must run before the new
    // scene's objects can be looked at.
    void reload() {
        w.LoadScene(0);
        w.step(1.0 / 60);
        w.step(1.0 / 60);
    }
    // Looked up on each call because a reload builds a new PlayerData; a reference kept from
    // before it would be stale.
    PlayerData& player() { return *w.FindObjectOfType<PlayerData>(); }
    // Declared before the world, so it is destroyed after it and stays valid while the world's
    // objects are torn down.
    MemoryStore store;
    World w;
};

TEST_F(StateTest, FreshInstallReadsZeroAndStartsAtLevelOne) {
    launch();
    EXPECT_EQ(Wallet::Instance()->GetMoney(), 0);
    EXPECT_EQ(Wallet::Instance()->GetGems(), 0);
    EXPECT_EQ(player().GetLevel(), 1);
    EXPECT_EQ(player().GetRecordLevel(), 1);
    EXPECT_EQ(store.getInt(keys::kRecordLevel), 1);
}

TEST_F(StateTest, SetMoneyZeroStoresAndStillAnnounces) {
    store.setInt(keys::kMoney, 70);
    launch();
    std::vector<int> seen;
    Wallet::Instance()->MoneyChange.AddListener([&](int v) { seen.push_back(v); });
    // With the key gone, finding 70 again below proves that a change of 0 still writes the total.
    store.deleteKey(keys::kMoney);
    Wallet::Instance()->SetMoney(0);
    EXPECT_EQ(seen, std::vector<int>{70});
    EXPECT_EQ(store.getInt(keys::kMoney), 70);
}

struct MoneyCase {
    int start;
    int delta;
    int expected;
};

TEST_F(StateTest, TotalsTakeAnyChangeAndSaturateAtTheLimits) {
    launch();
    const MoneyCase cases[] = {
        {100, -150, -50},  // a charge beyond the balance is applied; callers test first
        {std::numeric_limits<int>::max() - 5, 10, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min() + 5, -10, std::numeric_limits<int>::min()},
        {5, 7, 12},
    };
    Wallet& wallet = *Wallet::Instance();
    for (const auto& c : cases) {
        // Sets the start directly, because SetMoney and SetGems add their argument to the total:
        // 100 with -150 gives -50. Near the limits the sum must stop at the limit, since a plain
        // int addition there would overflow.
        wallet._money = c.start;
        wallet._gems = c.start;
        wallet.SetMoney(c.delta);
        wallet.SetGems(c.delta);
        EXPECT_EQ(wallet.GetMoney(), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(store.getInt(keys::kMoney), c.expected);
        EXPECT_EQ(store.getInt(keys::kGems), c.expected);
    }
}

// A charge beyond the balance leaves a negative total; the next app run must see the same total, not 0.
// Levels keep their floor.
TEST_F(StateTest, BalancesBelowZeroReadBackAsStoredWhileLevelsKeepTheirFloor) {
    store.setInt(keys::kMoney, 100);
    store.setInt(keys::kGems, std::numeric_limits<int>::min());
    store.setInt(keys::kWaveLevelContinue, -4);
    store.setInt(keys::kRecordLevel, -9);
    launch();
    Wallet::Instance()->SetMoney(-180);
    EXPECT_EQ(store.getInt(keys::kMoney), -80);

    ClassRegistry::instance().resetAllStatics();  // a new app run on the same save
    World next;
    next.setService<Store>(&store);
    next.setSceneBuilder([](World& world, int) { world.createObject("Wallet").AddComponent<Wallet>(); });
    next.loadSceneNow(0);
    next.step(1.0 / 60);
    EXPECT_EQ(Wallet::Instance()->GetMoney(), -80);
    EXPECT_EQ(Wallet::Instance()->GetGems(), std::numeric_limits<int>::min());
    // player() searches the fixture's world, whose PlayerData read -4 and -9 at launch; the second
    // world holds only a Wallet.
    EXPECT_EQ(player().GetLevel(), 1) << "a continue level below 0 starts the run at the first level";
    EXPECT_EQ(player().GetRecordLevel(), 1);
}

TEST_F(StateTest, WalletSurvivesReloadAndTheCopyRemovesItself) {
    launch();
    // The reload builds a second Wallet. The same pointer, a count of one and the kept 250
    // together show that the newcomer gave way and the first went on.
    Wallet* first = Wallet::Instance();
    first->SetMoney(250);
    reload();
    EXPECT_EQ(Wallet::Instance(), first);
    EXPECT_EQ(w.FindObjectsOfType<Wallet>(true).size(), 1u);
    EXPECT_EQ(Wallet::Instance()->GetMoney(), 250);
}

TEST_F(StateTest, ContinuedRunResumesAtTheLevelOfDefeatAndRecordsOnlyWhenBeaten) {
    store.setInt(keys::kRecordLevel, 6);
    store.setInt(keys::kWaveLevelContinue, 5);
    launch();
    // The stored continue level is 5 and play resumes one above it, at 6, which equals the record
    // and leaves it unchanged. SetLevel then moves to 7, the first level to beat it.
    EXPECT_EQ(player().GetLevel(), 6);
    EXPECT_EQ(store.getInt(keys::kRecordLevel), 6);
    EXPECT_TRUE(store.hasKey(keys::kWaveLevelContinue));  // the spawner deletes it, not PlayerData
    player().SetLevel();
    EXPECT_EQ(store.getInt(keys::kRecordLevel), 7);

    store.setInt(keys::kRecordLevel, 30);
    store.deleteKey(keys::kWaveLevelContinue);
    // Without the continue key the new run starts at 1, and that lower level must not overwrite
    // the record of 30.
    reload();
    EXPECT_EQ(player().GetLevel(), 1);
    EXPECT_EQ(player().GetRecordLevel(), 30);
    EXPECT_EQ(store.getInt(keys::kRecordLevel), 30);
}

TEST_F(StateTest, LevelChangeListenersAreClearedWithEachScene) {
    launch();
    int calls = 0;
    player().LevelChange.AddListener([&](int) { ++calls; });
    player().SetLevel();
    EXPECT_EQ(calls, 1);
    reload();
    player().SetLevel();
    EXPECT_EQ(calls, 1);
}

TEST(LevelLoop, FormulaAtItsEdges) {
    // The loop number stays 1 through level 59 and rises at 60 and again at 80, so the pairs sit
    // on both sides of each step.
    const std::pair<int, int> cases[] = {{1, 1},  {40, 1}, {41, 1}, {59, 1},
                                         {60, 2}, {79, 2}, {80, 3}, {65, 2}};
    for (auto [level, loop] : cases) EXPECT_EQ(LevelLoopOf(level), loop) << level;
}

TEST(FormatMoney, PatternAndSuffixes) {
    // At most two decimals are kept, without trailing zeros, and 0 gives an empty text. The suffix
    // is chosen before rounding: 999999 is 999.999 thousands, which rounds to 1000K and not 1M.
    // Beyond the last suffix the number itself grows, so 1e27 is 1000000 times 1e21.
    const std::pair<double, const char*> cases[] = {
        {0, ""},         {0.5, ".5"},       {999, "999"},       {1000, "1K"},
        {1234, "1.23K"}, {1500000, "1.5M"}, {999999, "1000K"},  {2.5e9, "2.5B"},
        {1e15, "1aa"},   {1e21, "1ac"},     {12.3456, "12.35"}, {1e27, "1000000ac"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(FormatMoneys::FormatMoney(value), text) << value;
}

TEST(Keys, CompositeKeysAreThePrefixAndTheDecimalId) {
    EXPECT_EQ(keys::Key(keys::kCurrentLevel, 1), "currentLevel1");
    EXPECT_EQ(keys::Key(keys::kUnitArmor, 0), "_unitArmor0");
    EXPECT_EQ(keys::Key(keys::kSpellQty, 37), "spellQty37");
}

}  // namespace

// ---------------------------------------------------------------- missing services

namespace {

struct GameErrorRaised {
    std::string message;
};

// Throwing leaves the faulty call at once and carries the message to the catch below, so the code
// after the missing service does not run.
[[noreturn]] void throwGameError(const char* message) {
    throw GameErrorRaised{message};
}

// A world without a store or a random is a setup fault: the call says so through the error handler
// instead of answering from a stand-in that loses saves or repeats one seed.
TEST(MissingServices, AStoreOrRandomThatIsNotInstalledIsAProgrammingError) {
    RegisterGameClasses();
    ClassRegistry::instance().resetAllStatics();
    GameErrorHandler previous = SetGameErrorHandler(&throwGameError);
    struct Case {
        const char* what;
        void (*call)();
    };
    const Case cases[] = {
        {"Prefs()", [] { Prefs().setInt(keys::kMoney, 1); }},
        {"BattleRandom()", [] { (void)BattleRandom().range(0.0f, 1.0f); }},
        // A controller that saves at creation, in a scene with no store.
        {"Prefs()",
         [] {
             World bare;
             bare.setSceneBuilder(
                 [](World& world, int) { world.createObject("Wallet").AddComponent<Wallet>(); });
             bare.loadSceneNow(0);
             bare.step(1.0 / 60);
         }},
    };
    for (const Case& c : cases) {
        World w;  // current, and without services
        try {
            c.call();
            ADD_FAILURE() << c.what << " went on without its service";
        } catch (const GameErrorRaised& e) {
            EXPECT_NE(e.message.find(c.what), std::string::npos) << e.message;
        }
    }
    // The handler is shared by the whole process, so the earlier one goes back before other tests
    // run.
    SetGameErrorHandler(previous);
    // With the service installed the same calls work.
    MemoryStore store;
    Random random(3);
    World w;
    w.setService<Store>(&store);
    w.setService<Random>(&random);
    Prefs().setInt(keys::kMoney, 1);
    EXPECT_EQ(store.getInt(keys::kMoney), 1);
    const float r = BattleRandom().range(0.0f, 1.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LE(r, 1.0f);
}

}  // namespace
