// The game's default scene (assets/scene.json) run as app runs with the whole platform of the app
// (game_run.h), its analytics written to a folder of the test's own. Presses go through the UI's hit test
// as a finger's would. A test may change the scene's JSON before it launches, and relaunch the app on the
// same store.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/world.h"
#include "game/ads/ads_button.h"
#include "game/analytics/app_met_events.h"
#include "game/battle/spawn.h"
#include "game/game_run.h"
#include "game/screens/game_ui.h"
#include "game/screens/menu_ui.h"
#include "game/screens/windows_ui.h"
#include "game/state/saved_keys.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

namespace screens_test {

using namespace lh;
using game_test::kDt;
using nlohmann::json;

inline json DefaultSceneJson() {
    static const json scene = [] {
        std::ifstream in(FindDefaultScene());
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str());
    }();
    return scene;
}

class ScreensTest : public game_test::GameRun {
public:
    ScreensTest() : GameRun(11, std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000}}) {
        platform.runId = "run-test";
    }
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("lanehold-screens-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        platform.dataDir = dataDir;
        scene = DefaultSceneJson();
        // Today's daily bonus is taken: its window does not cover the menu. Tests of a first start delete it.
        store.setString("PlayDate", formatIso(clock.now()));
    }
    void TearDown() override {
        endRun();
        std::filesystem::remove_all(dataDir);
    }
    World::SceneBuilder sceneBuilder() override { return SceneBuilderFor(file); }

    // A new app run on the same store with the scene's JSON as the test left it.
    void launch() {
        endRun();
        auto parsed = SceneFile::Parse(scene.dump());
        ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
        file = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
        platform.socialFail = socialFail;
        GameRun::launch();
    }
    // The app goes: every object runs its last steps, then the services go.
    void endRun() {
        if (!w) return;
        w->destroyAll();
        kill();
    }

    GameObject* object(const std::string& path) { return FindObjectByPath(*w, path); }
    bool shown(const std::string& path) {
        GameObject* o = object(path);
        return o && o->activeInHierarchy();
    }
    // A finger down and up on the centre of the control at `path`; the press lands in the frame after.
    void press(const std::string& path) {
        GameObject* o = object(path);
        ASSERT_NE(o, nullptr) << path;
        auto centre = run->ui.centreOf(*o);
        ASSERT_TRUE(centre.has_value()) << path;
        const int before = run->ui.presses();
        hold(*centre);
        ASSERT_EQ(run->ui.presses(), before + 1) << "nothing took the press on " << path;
    }
    void backKey() {
        run->input.keyDown(Input::kBackKey);
        run->input.keyUp(Input::kBackKey);
        frames(1);
    }

    GameUI& screen() { return *w->FindObjectOfType<GameUI>(true); }
    MenuUI& menu() { return *w->FindObjectOfType<MenuUI>(true); }
    WindowsUI& windows() { return *w->FindObjectOfType<WindowsUI>(true); }
    AdsButton& bonuses() { return *w->FindObjectOfType<AdsButton>(true); }
    PlayerData& player() { return *w->FindObjectOfType<PlayerData>(true); }
    Text& text(const std::string& path) { return *object(path)->GetComponent<Text>(); }
    float timeScale() const { return w->time().timeScale; }

    // The analytics events of this app run, oldest first.
    const std::vector<nlohmann::ordered_json>& events() const { return run->analytics.events(); }
    std::vector<nlohmann::ordered_json> eventsNamed(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& e : events())
            if (e["name"] == name) out.push_back(e);
        return out;
    }
    static std::vector<std::string> keysOf(const nlohmann::ordered_json& e) {
        std::vector<std::string> keys;
        for (auto it = e["params"].begin(); it != e["params"].end(); ++it) keys.push_back(it.key());
        return keys;
    }

    // Starts a run from the menu's start button, the tutorial done.
    void startRun() { press("Canvas/MenuScreen/StartButton"); }

    static bool hasClass(const json& objects, const std::string& cls) {
        for (const auto& o : objects) {
            for (const auto& c : o.value("components", json::array()))
                if (c.value("class", "") == cls) return true;
            if (hasClass(o.value("children", json::array()), cls)) return true;
        }
        return false;
    }
    // A small battle for a scene that has none yet: two spawn points, a walkable ground, the base and a
    // spawner with one enemy template for the waves and one for the tutorial.
    void addBattleIfMissing(int baseHealth = 20) {
        if (hasClass(scene["objects"], "Spawn")) return;
        json battle = json::parse(R"({
          "objects": [
            {"name": "TestGround", "components": [{"class": "NavGround", "fields": {"size": [40, 0, 80]}}]},
            {"name": "TestPoints", "children": [
              {"name": "P0", "transform": {"position": [-3, 0, 30]}},
              {"name": "P1", "transform": {"position": [3, 0, 30]}}]},
            {"name": "TestBase", "transform": {"position": [0, 0, -20]}, "components": [
              {"class": "MainBuild", "fields": {"health": 20}},
              {"class": "BoxVolume", "fields": {"size": [8, 2, 4], "isTrigger": true}}]},
            {"name": "TestSpawner", "components": [{"class": "Spawn", "fields": {
              "Target": "TestBase",
              "_points": ["TestPoints/P0", "TestPoints/P1"],
              "Enemys": [{"template": "TestEnemy"}],
              "EnemyTutorial": [{"template": "TestEnemy"}]}}]}
          ],
          "templates": [
            {"name": "TestEnemy", "components": [
              {"class": "Enemy", "fields": {"_health": 10, "_attack": 5, "_attackTimer": 1}},
              {"class": "NavMeshAgent"}, {"class": "BoxVolume", "fields": {"size": [1, 2, 1]}}]}
          ]
        })");
        battle["objects"][2]["components"][0]["fields"]["health"] = baseHealth;
        for (auto& o : battle["objects"]) scene["objects"].push_back(o);
        if (!scene.contains("templates")) scene["templates"] = json::array();
        for (auto& t : battle["templates"]) scene["templates"].push_back(t);
    }
    int liveEnemies() {
        int n = 0;
        for (Enemy* e : w->FindObjectsOfType<Enemy>())
            if (!e->isdead) ++n;
        return n;
    }

    json scene;
    bool socialFail = false;
    std::filesystem::path dataDir;
    std::shared_ptr<const SceneFile> file;
};

// Paths of the default scene's screens.
inline const std::string kMenu = "Canvas/MenuScreen";
inline const std::string kGame = "Canvas/GameScreen";
inline const std::string kTutorial = "Canvas/TutorialScreen";
inline const std::string kPauseWindow = kGame + "/PauseWindow";
inline const std::string kDeadWindow = kGame + "/DeadWindow";
inline const std::string kUpgradeWindow = kGame + "/UpgradeWindow";

}  // namespace screens_test
