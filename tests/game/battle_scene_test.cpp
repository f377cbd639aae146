// The battle from a scene file: the loader refuses spawner and director data they cannot play, and a
// small valid scene builds, runs its waves and survives a continue through its own reload.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/world.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "game/state/saved_keys.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/store/store.h"
#include "scene/scene_file.h"

namespace battle_test {

using namespace lh;
using nlohmann::json;

namespace {

// Tests edit this scene by position: objects[5] is the Spawner and templates[0] the enemy, so
// moving or inserting an entry means changing those indices too. References go by name, with a
// slash for a child, as in Points/P0.
json spawnerScene() {
    return json::parse(R"({
      "objects": [
        {"name": "Wallet", "components": [{"class": "Wallet"}]},
        {"name": "PlayerData", "components": [{"class": "PlayerData"}]},
        {"name": "Base", "transform": {"position": [0, 0, -30]}, "components": [
          {"class": "MainBuild", "fields": {"health": 20}},
          {"class": "BoxVolume", "fields": {"size": [6, 2, 6], "isTrigger": true}}]},
        {"name": "Points", "children": [
          {"name": "P0", "transform": {"position": [-4, 0, 30]}},
          {"name": "P1", "transform": {"position": [4, 0, 30]}}]},
        {"name": "LevelLabel", "components": [{"class": "Text"}]},
        {"name": "Spawner", "components": [{"class": "Spawn", "fields": {
          "Target": "Base",
          "_levelProgressTextInfo": "LevelLabel",
          "_points": ["Points/P0", "Points/P1"],
          "Enemys": [{"template": "Enemy"}],
          "Boss": [{"template": "Boss"}]}}]}
      ],
      "templates": [
        {"name": "Enemy", "components": [
          {"class": "Enemy", "fields": {"_health": 10, "_attack": 5, "_attackTimer": 1}},
          {"class": "NavMeshAgent"}, {"class": "BoxVolume"}]},
        {"name": "Boss", "components": [{"class": "Boss", "fields": {"_health": 100}}]}
      ]
    })");
}

// Gives the director `rows` identical rows. The loader takes 56 and refuses 55, so the row count
// alone decides whether the unedited scene is valid.
json directorScene(int rows) {
    json scene = json::parse(R"({
      "objects": [
        {"name": "P0"},
        {"name": "Director", "components": [{"class": "QuestManager", "fields": {"_points": ["P0"]}}]}
      ],
      "templates": [
        {"name": "Wave", "components": [{"class": "Enemy"}]},
        {"name": "Boss", "components": [{"class": "Boss"}]}
      ]
    })");
    json table = json::array();
    // Each row agrees with itself: Wave 2 comes with two wave templates and Boss 1 with a boss
    // template. A test can then break one row and know which rule refused it. A braced list made
    // up only of pairs that start with a string becomes a JSON object, which is how a row gets its
    // keys.
    for (int r = 0; r < rows; ++r)
        table.push_back({{"Wave", 2},
                         {"Boss", 1},
                         {"WaveTemplates", json::array({{{"template", "Wave"}}, {{"template", "Wave"}}})},
                         {"BossTemplate", {{"template", "Boss"}}}});
    scene["objects"][1]["components"][0]["fields"]["_quest"] = table;
    return scene;
}

// The spawner's scene with its enemy template turned into a group: the enemy its one member, and `fields`
// for the group.
json groupScene(const json& fields) {
    json scene = spawnerScene();
    // A reference into `scene`, so the assignment to it below replaces the template in place.
    json& templ = scene["templates"][0];
    // The copy has to be taken before `templ` is overwritten, or the original enemy would be lost.
    json member = templ;
    member["name"] = "Enemy1";
    // The group keeps the name Enemy, so the spawner's reference to that template still resolves,
    // now to the group.
    templ = json{{"name", "Enemy"},
                 {"components", json::array({{{"class", "EnemyGroup"}, {"fields", fields}}})},
                 {"children", json::array({member})}};
    return scene;
}

// The load error's message, or "" when the file loads.
std::string loadError(const json& scene) {
    // Goes through text, so the scene is read as a file would be and not as a ready-made JSON
    // value.
    auto parsed = SceneFile::Parse(scene.dump());
    if (auto* e = std::get_if<LoadError>(&parsed)) return e->message();
    return "";
}

class BattleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Statics such as Spawn::isStop outlive a test's world, and the group test below leaves it
        // true. They are reset here so that the tests can run in any order.
        RegisterGameClasses();
        ClassRegistry::instance().resetAllStatics();
    }

    // Builds `scene` into the world as the game reads a file, with a memory store and a seeded random, and
    // plays its first frame.
    void load(const json& scene) {
        auto parsed = SceneFile::Parse(scene.dump());
        // A failed ASSERT returns from load() only, not from the test, which is why callers check
        // HasFatalFailure() afterwards. The message is evaluated only on failure, when the variant
        // does hold a LoadError.
        ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
        // Shared ownership lets the parsed file outlive this function; a continue builds the scene
        // a second time, after load() has returned.
        auto file = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
        // The services and the builder go in before the load, because objects may ask for them as
        // soon as the scene starts.
        w.setService<Store>(&store);
        w.setService<Random>(&random);
        w.setSceneBuilder(SceneBuilderFor(file));
        w.loadSceneNow(0);
        w.step(1.0 / 60);
    }

    // The world is handed plain pointers to the store and the random, so both are declared before
    // it: members are destroyed in reverse order, and `w` goes first.
    MemoryStore store;
    Random random{0};
    World w;
};

}  // namespace

// Both unedited scenes must load first; otherwise a case below could be refused for a reason that
// has nothing to do with its edit.
TEST_F(BattleSceneTest, TheLoaderRefusesDataTheBattleCannotPlay) {
    ASSERT_EQ(loadError(spawnerScene()), "");
    ASSERT_EQ(loadError(directorScene(56)), "");

    struct Case {
        std::string what;
        json scene;
        const char* says;
    };
    std::vector<Case> cases;
    {
        json s = spawnerScene();
        s["objects"][5]["components"][0]["fields"]["_points"] = json::array({"Points/P0"});
        cases.push_back({"one spawn point", s, "_points"});
    }
    {
        json s = spawnerScene();
        s["objects"][5]["components"][0]["fields"].erase("Enemys");
        cases.push_back({"no enemy template", s, "Enemys"});
    }
    {
        json s = spawnerScene();
        // The list has an entry here, but the entry is null: a different error from a missing
        // list, and one that names the index.
        s["objects"][5]["components"][0]["fields"]["Enemys"] = json::array({nullptr});
        cases.push_back({"an empty enemy template", s, "Enemys/0 names no template"});
    }
    cases.push_back({"55 rows", directorScene(55), "_quest"});
    {
        json s = directorScene(56);
        // Row 20 still says Wave 2 but now lists one template, and the message must give both the
        // row and the number needed.
        s["objects"][1]["components"][0]["fields"]["_quest"][20]["WaveTemplates"] =
            json::array({{{"template", "Wave"}}});
        cases.push_back(
            {"a row short of wave templates", s, "_quest/20/WaveTemplates needs at least Wave (2)"});
    }
    {
        json s = directorScene(56);
        s["objects"][1]["components"][0]["fields"]["_quest"][30].erase("BossTemplate");
        cases.push_back({"a boss row without its boss", s, "_quest/30/BossTemplate is required"});
    }
    {
        json s = directorScene(56);
        s["objects"][1]["components"][0]["fields"]["_points"] = json::array();
        cases.push_back({"no spawn point", s, "_points"});
    }
    // A group's count: 1 to 100 enemies, a whole number; its ranks hold one at least, its spacing is a
    // distance.
    ASSERT_EQ(loadError(groupScene({{"count", 100}, {"perRank", 1}, {"spacing", 0}})), "");
    // 0 and 101 lie just outside the accepted range. 4000000000 is above 2147483647, the largest
    // 32-bit integer, so it is refused as the wrong type and not by the range rule, as are the
    // text and the fraction.
    const std::pair<json, const char*> groups[] = {
        {{{"count", 0}}, "count is 0: a group brings 1 to 100 enemies"},
        {{{"count", -3}}, "count is -3: a group brings 1 to 100 enemies"},
        {{{"count", 101}}, "count is 101: a group brings 1 to 100 enemies"},
        {{{"count", 4000000000LL}}, "/templates/0/components/0/fields/count: expected an integer (32-bit)"},
        {{{"count", "five"}},
         "/templates/0/components/0/fields/count: expected an integer (32-bit), got the text \"five\""},
        {{{"count", 2.5}}, "/templates/0/components/0/fields/count: expected an integer (32-bit)"},
        {{{"count", 5}, {"perRank", 0}}, "perRank is 0: a rank holds at least one enemy"},
        {{{"count", 5}, {"spacing", -1.1}}, "spacing must be a distance of 0 or more"},
    };
    for (const auto& [fields, says] : groups) cases.push_back({fields.dump(), groupScene(fields), says});
    for (const Case& c : cases) {
        // A scene that loads gives an empty string, in which no expected text is found, so a
        // wrongly accepted case fails too.
        std::string error = loadError(c.scene);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": \"" << error << "\"";
    }
}

TEST_F(BattleSceneTest, ALoadedSceneRunsItsWavesAndContinuesThroughItsOwnReload) {
    Physics physics;
    physics.attach(w);
    load(spawnerScene());
    if (HasFatalFailure()) return;

    Spawn* spawn = w.FindObjectOfType<Spawn>();
    ASSERT_NE(spawn, nullptr);
    ASSERT_NE(spawn->Enemys[0].get(), nullptr);
    EXPECT_TRUE(spawn->Enemys[0]->isTemplate());
    // The template itself is wired to the spawner, not just its clones.
    EXPECT_EQ(spawn->Enemys[0]->GetComponent<Enemy>()->_questManager.get(), spawn);
    EXPECT_EQ(spawn->_levelProgressTextInfo->text, "0/10");
    spawn->StartWaveGame();
    GameObject* first = w.findByName("Enemy(Clone)");
    ASSERT_NE(first, nullptr);
    // The first clone stands at P1, the second point in the list, not at P0.
    EXPECT_EQ(first->transform().position(), glm::vec3(4, 0, 30));

    // Ten reports reach level 2 and raise the threshold from 10 to 25; the other two make it 2/25.
    // The 0/25 expected after the reload therefore shows that the count restarts while level and
    // threshold carry over.
    for (int i = 0; i < 12; ++i) spawn->SetCurrentCounter();
    spawn->AdsPlayerContinue();
    // The reload happens at the end of the first step, and the second is the new scene's first
    // frame.
    w.step(1.0 / 60);
    w.step(1.0 / 60);
    // The old pointer belonged to the scene that was replaced, so the spawner is looked up again.
    spawn = w.FindObjectOfType<Spawn>();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->_levelProgressTextInfo->text, "0/25");
    EXPECT_EQ(w.FindObjectOfType<PlayerData>()->GetLevel(), 2);
    EXPECT_EQ(store.getInt(keys::kTempLevel), 2);
    EXPECT_FALSE(store.hasKey(keys::kWaveLevelContinue));
    physics.detach(w);
}

TEST_F(BattleSceneTest, AGroupFromTheFileFillsTheSpawnersCloneAndGoesWithItsLastEnemy) {
    load(groupScene({{"count", 3}, {"perRank", 2}, {"spacing", 1.5}}));
    if (HasFatalFailure()) return;

    Spawn* spawn = w.FindObjectOfType<Spawn>();
    ASSERT_NE(spawn, nullptr);
    spawn->StartWaveGame();
    GameObject* group = w.findByName("Enemy(Clone)");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children().size(), 3u);
    // Around the spawn point (4, 0, 30): the first rank's two stand 0.75 to either side, half the
    // spacing of 1.5, and the third is centred behind them. The two ranks are centred as well,
    // giving z 29.25 and 30.75.
    const glm::vec3 places[] = {{3.25f, 0, 29.25f}, {4.75f, 0, 29.25f}, {4, 0, 30.75f}};
    std::vector<Enemy*> members = EnemiesOf(*group);
    ASSERT_EQ(members.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(members[i]->gameObject().transform().position(), places[i]) << i;
        EXPECT_EQ(members[i]->_questManager.get(), spawn) << i;
        EXPECT_EQ(members[i]->_health, 20) << i;  // the template's 10 at level 1
    }
    // Stops further clones, which would have the same name and hide whether this group has gone.
    Spawn::isStop = true;
    // Kills count at once, before any frame is stepped, so the counter can be checked right away.
    for (Enemy* e : members) e->TakeDamage(100000);
    EXPECT_EQ(spawn->CurrentCounter, 3);
    // 150 frames are 2.5 seconds, time for the fallen enemies to be removed and their emptied
    // group after them.
    for (int i = 0; i < 150; ++i) w.step(1.0 / 60);
    EXPECT_EQ(w.findByName("Enemy(Clone)"), nullptr) << "an emptied group stays in the scene";
}

}  // namespace battle_test
