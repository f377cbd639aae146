// The settings window on the default scene: what a save holds read back with defaults for anything
// missing or foreign, each change saved and handed to the front end at once, vibration off muting the
// device's ticks; and the banner that tells the player the save is not being kept.
#include <cmath>
#include <limits>

#include "game/screens/save_notice.h"
#include "game/screens/settings_ui.h"
#include "game/screens_fixture.h"
#include "platform/screen/screen.h"
#include "platform/store/sqlite_store.h"

namespace screens_test {

namespace {
const std::string kSettings = "Canvas/SettingsWindow";
const std::string kPanel = kSettings + "/Panel";

// The front end as the game sees it: every apply, in order.
struct RecordingOutput : SettingsOutput {
    std::vector<GameSettings> applied;
    void ApplySettings(const GameSettings& s) override { applied.push_back(s); }
};

// A save that could not be used: what the run writes lasts only as long as the run.
struct MemoryOnlyStore : MemoryStore {
    bool persistent() const override { return false; }
};
}  // namespace

class SettingsTest : public ScreensTest {
public:
    void SetUp() override {
        ScreensTest::SetUp();
        store.setInt(keys::kTutorialUI, 1);
        store.setInt(keys::kFirstStart, 1);
    }
    World::SceneBuilder sceneBuilder() override {
        w->setService<SettingsOutput>(&output);
        return ScreensTest::sceneBuilder();
    }
    SettingsUI& settings() { return single<SettingsUI>(); }

    RecordingOutput output;
};

TEST_F(SettingsTest, MissingForeignOrOutOfRangeValuesReadAsTheirDefaults) {
    struct Case {
        const char* what;
        std::function<void(Store&)> save;
        GameSettings expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {"a fresh save", [](Store&) {}, GameSettings{}},
        {"values of its own",
         [](Store& s) {
             s.setFloat(keys::kSettingsMusicVolume, 0.3f);
             s.setFloat(keys::kSettingsEffectsVolume, 0.0f);
             s.setInt(keys::kSettingsFrameCap, 120);
             s.setInt(keys::kSettingsVibrationOff, 1);
         },
         GameSettings{0.3f, 0.0f, 120, false}},
        {"texts and ints where floats belong, a cap no window offers",
         [](Store& s) {
             s.setString(keys::kSettingsMusicVolume, "loud");
             s.setInt(keys::kSettingsEffectsVolume, 1);
             s.setInt(keys::kSettingsFrameCap, 45);
             s.setString(keys::kSettingsVibrationOff, "1");
         },
         GameSettings{}},
        {"volumes out of range or not numbers, a float cap",
         [&](Store& s) {
             s.setFloat(keys::kSettingsMusicVolume, 7.5f);
             s.setFloat(keys::kSettingsEffectsVolume, nan);
             s.setFloat(keys::kSettingsFrameCap, 30.0f);
         },
         GameSettings{1.0f, 1.0f, 60, true}},
        {"a volume between tenths", [](Store& s) { s.setFloat(keys::kSettingsMusicVolume, 0.34f); },
         GameSettings{0.3f, 1.0f, 60, true}},
    };
    for (const Case& c : cases) {
        for (const char* k :
             {"settingsMusicVolume", "settingsEffectsVolume", "settingsFrameCap", "settingsVibrationOff"})
            store.deleteKey(k);
        c.save(store);
        output.applied.clear();
        launch();
        const GameSettings& s = settings().settings;
        EXPECT_FLOAT_EQ(s.musicVolume, c.expected.musicVolume) << c.what;
        EXPECT_FLOAT_EQ(s.effectsVolume, c.expected.effectsVolume) << c.what;
        EXPECT_EQ(s.frameCap, c.expected.frameCap) << c.what;
        EXPECT_EQ(s.vibration, c.expected.vibration) << c.what;
        ASSERT_EQ(output.applied.size(), 1u) << c.what << ": the scene start hands them to the front end";
        EXPECT_EQ(output.applied[0].frameCap, c.expected.frameCap) << c.what;
    }
}

TEST_F(SettingsTest, EveryChangeIsSavedShownAndAppliedAtOnce) {
    launch();
    press("Canvas/MenuScreen/SettingsButton");
    ASSERT_TRUE(shown(kSettings));
    output.applied.clear();

    for (int i = 0; i < 12; ++i) settings().MusicVolumeStep(-1);  // stops at 0
    settings().EffectsVolumeStep(1);                              // stays at 1
    settings().FrameCapNext();
    settings().VibrationToggle();
    EXPECT_FLOAT_EQ(store.getFloat(keys::kSettingsMusicVolume), 0.0f);
    EXPECT_FLOAT_EQ(store.getFloat(keys::kSettingsEffectsVolume), 1.0f);
    EXPECT_EQ(store.getInt(keys::kSettingsFrameCap), 120);
    EXPECT_EQ(store.getInt(keys::kSettingsVibrationOff), 1);
    EXPECT_EQ(text(kPanel + "/Music/Value").text, "0%");
    EXPECT_EQ(text(kPanel + "/FrameCap/Choice/Label").text, "120 FPS");
    EXPECT_EQ(text(kPanel + "/Vibration/Choice/Label").text, "OFF");
    ASSERT_EQ(output.applied.size(), 15u);
    EXPECT_FLOAT_EQ(output.applied.back().musicVolume, 0.0f);
    EXPECT_EQ(output.applied.back().frameCap, 120);
    EXPECT_FALSE(output.applied.back().vibration);
    settings().FrameCapNext();
    EXPECT_EQ(settings().settings.frameCap, 30) << "round to the lowest";

    // Vibration off: the upgrade window's toggles give no tick.
    press(kPanel + "/CloseButton");
    EXPECT_FALSE(shown(kSettings));
    startRun();
    press(kGame + "/UpgradeButton");
    EXPECT_EQ(run->device.hapticTicks(), 0);
}

TEST_F(SettingsTest, ASaveThatIsNotKeptIsSaidOnScreenForEightSecondsOfRealTime) {
    launch();
    EXPECT_FALSE(shown("Canvas/SaveBanner")) << "a save on disk says nothing";

    MemoryOnlyStore memoryOnly;
    memoryOnly.setInt(keys::kTutorialUI, 1);
    memoryOnly.setString("PlayDate", formatIso(clock.now()));  // today's daily bonus taken, as in the fixture
    runStore = &memoryOnly;
    launch();
    EXPECT_TRUE(shown("Canvas/SaveBanner"));
    startRun();
    press(kGame + "/TopBar/PauseButton");  // the game held: the banner still goes in real time
    seconds(7.5);
    EXPECT_TRUE(shown("Canvas/SaveBanner"));
    seconds(0.6);
    EXPECT_FALSE(shown("Canvas/SaveBanner"));
    runStore = &store;
}

// Writes the disk refuses: the banner says so from the frame they fail for as long as they fail (not for a
// few seconds), over nothing else, and goes once a write lands; what the player changed meanwhile is in the
// save after all.
TEST_F(SettingsTest, WritesTheDiskRefusesAreSaidOnScreenUntilOneLands) {
    const std::string banner = "Canvas/SaveBanner";
    SqliteStore disk(dataDir / "save", log);
    for (const StoreEntry& e : store.entries()) disk.set(e.key, e.value);
    runStore = &disk;
    launch();
    ASSERT_FALSE(shown(banner));

    disk.failNextCommits(1000);
    settings().MusicVolumeStep(-1);
    frames(1);
    EXPECT_TRUE(shown(banner));
    EXPECT_EQ(text(banner + "/Label").text, SaveNotice::kDiskFullText);
    seconds(30);
    EXPECT_TRUE(shown(banner)) << "shown while writes fail, however long";

    disk.failNextCommits(0);
    settings().EffectsVolumeStep(-1);
    frames(1);
    EXPECT_FALSE(shown(banner));
    const float music = disk.getFloat(keys::kSettingsMusicVolume);
    kill();
    runStore = &store;
    disk.close();
    SqliteStore reopened(dataDir / "save", log);
    EXPECT_FLOAT_EQ(reopened.getFloat(keys::kSettingsMusicVolume), music);
    EXPECT_TRUE(reopened.hasKey(keys::kSettingsEffectsVolume));
}

// A save that was damaged or not ours is moved aside and a new game starts: the first scene of the app run
// says so and where the old file is; the next scene of the same run does not say it again.
TEST_F(SettingsTest, ASaveMovedAsideIsSaidOnceWithWhereTheOldFileIsKept) {
    const std::string banner = "Canvas/SaveBanner";
    std::filesystem::create_directories(dataDir / "save");
    std::ofstream(dataDir / "save" / "save.db") << "not a save at all";
    SqliteStore disk(dataDir / "save", log);
    ASSERT_TRUE(disk.movedAside().has_value());
    runStore = &disk;
    launch();
    ASSERT_TRUE(shown(banner));
    EXPECT_EQ(text(banner + "/Label").text, SaveNotice::MovedAsideText(disk.movedAside()->string()));
    seconds(SaveNotice::kMovedAsideSeconds - 0.5);
    EXPECT_TRUE(shown(banner));
    seconds(1);
    EXPECT_FALSE(shown(banner));
    reload();
    EXPECT_FALSE(shown(banner)) << "told once per app run";
    kill();
    runStore = &store;
}

}  // namespace screens_test
