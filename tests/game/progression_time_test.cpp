// The time away and the checkpoint: what "LastSession" holds after each moment that writes it, what the
// next scene creation reads from it (none, unreadable, in the future), and that the checkpoint's writes
// land in one store transaction.
#include "game/counting_store.h"
#include "game/defenders_fixture.h"

namespace defenders_test {

using game_test::CountingStore;

class TimeAwayTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        scene = [](World& world) { basics(world); };
    }
    std::string nowText() { return formatIso(clock.now()); }
};

TEST_F(TimeAwayTest, TheTimeAwayComesFromTheStoredMomentOrKeepsItsValue) {
    launch();
    EXPECT_EQ(TimeLastSession::ts, 0);                     // no stored moment on a fresh install
    EXPECT_EQ(store.getString("LastSession"), nowText());  // the focus of the launch wrote it

    store.setString("LastSession", formatIso(LocalTime{clock.now().utc - std::chrono::seconds(125), 3600}));
    reload();
    EXPECT_DOUBLE_EQ(TimeLastSession::TotalSeconds(), 125.0);
    EXPECT_NEAR(TimeLastSession::TotalMinutes(), 125.0 / 60.0, 1e-12);

    for (const char* bad :
         {"", "yesterday", "2026-13-01 10:00:00+01:00", "2026-03-01 12:00:00+01:00 extra"}) {
        SCOPED_TRACE(bad);
        store.setString("LastSession", bad);
        reload();
        EXPECT_DOUBLE_EQ(TimeLastSession::TotalSeconds(), 125.0);  // unreadable: the previous value stays
    }

    // Written in another zone: the instants count, not the wall times.
    store.setString("LastSession",
                    formatIso(LocalTime{clock.now().utc - std::chrono::seconds(60), -5 * 3600}));
    reload();
    EXPECT_DOUBLE_EQ(TimeLastSession::TotalSeconds(), 60.0);

    // A future moment (the clock was set back) gives a negative time away; a restore takes it as none.
    store.setString("LastSession", formatIso(LocalTime{clock.now().utc + std::chrono::hours(2), 3600}));
    reload();
    EXPECT_DOUBLE_EQ(TimeLastSession::TotalHours(), -2.0);
    EXPECT_EQ(TimeLastSession::ResearchSecondsAway(), 0.0);

    // A new app run starts from zero again.
    store.deleteKey("LastSession");
    launch();
    EXPECT_EQ(TimeLastSession::ts, 0);
}

TEST_F(TimeAwayTest, PauseFocusQuitAndSaveTimeStoreTheMoment) {
    launch();
    clock.advance(10);
    w->sendAppPause(true);
    EXPECT_EQ(store.getString("LastSession"), nowText());
    clock.advance(10);
    w->sendAppFocus(true);
    EXPECT_EQ(store.getString("LastSession"), nowText());
    clock.advance(10);
    single<TimeLastSession>().SaveTime();
    EXPECT_EQ(store.getString("LastSession"), nowText());
    clock.advance(10);
    w->sendAppFocus(false);  // losing focus writes nothing
    EXPECT_NE(store.getString("LastSession"), nowText());
    quit();
    EXPECT_EQ(store.getString("LastSession"), nowText());
    EXPECT_TRUE(parseIso(store.getString("LastSession")).has_value());
}

TEST_F(TimeAwayTest, TheCheckpointWritesTheMomentAndEveryRunningResearchInOneTransaction) {
    CountingStore counting;
    auto inner = scene;
    scene = [&](World& world) {
        inner(world);
        line(world, 0);
        line(world, 1, LineSetup{.firstUnitId = 12});
        line(world, 2, LineSetup{.firstUnitId = 24});
    };
    runStore = &counting;
    launch();
    auto lines = w->FindObjectsOfType<WarriorsCoreUpgrade>();
    lines[0]->AdsUpgrade();
    lines[1]->AdsUpgrade();
    seconds(1.0);
    counting.loneWrites = 0;
    const int batches = counting.batches;
    single<TimeLastSession>().SaveTime();
    EXPECT_EQ(counting.loneWrites, 0);
    EXPECT_EQ(counting.batches, batches + 1);
    EXPECT_EQ(counting.getString("LastSession"), nowText());
    EXPECT_NEAR(counting.getFloat("timerWarior0"), 4.0f, 0.02);
    EXPECT_NEAR(counting.getFloat("timerWarior1"), 4.0f, 0.02);
    EXPECT_FALSE(counting.hasKey("timerWarior2"));  // no research runs there

    // A research start is a checkpoint too: the others' times move with the new moment.
    seconds(1.0);
    counting.loneWrites = 0;
    lines[2]->AdsUpgrade();
    EXPECT_EQ(counting.loneWrites, 0);
    EXPECT_NEAR(counting.getFloat("timerWarior0"), 3.0f, 0.02);
    EXPECT_FLOAT_EQ(counting.getFloat("timerWarior2"), 5.0f);
    EXPECT_EQ(counting.getString("LastSession"), nowText());
}

}  // namespace defenders_test
