// The committed scenes (the default one and the level-table director's): equal to what their rules
// generate, loadable by the loader, and holding a battle that can be played.
#include "scenegen/default_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/quest_manager.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "platform/animation/animator.h"
#include "platform/look/look.h"
#include "platform/navigation/nav_components.h"
#include "platform/physics/volume.h"
#include "platform/store/store.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"
#include "scenegen/battle.h"

using namespace lh;
using nlohmann::json;

namespace {

std::filesystem::path committedScene(const std::string& file = "scene.json") {
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src)
        return std::filesystem::path(src) / "assets" / file;
    return FindDefaultScene().parent_path() / file;
}

struct GeneratedScene {
    const char* file;
    const char* command;
    std::string (*text)();
    json (*build)();
};
const GeneratedScene kGeneratedScenes[] = {
    {"scene.json", "scenegen --out assets/scene.json", scenegen::DefaultSceneText,
     scenegen::BuildDefaultScene},
    {"scene-director.json", "scenegen --director --out assets/scene-director.json",
     scenegen::DirectorSceneText, scenegen::BuildDirectorScene},
};

TEST(DefaultScene, CommittedFilesAreWhatTheRulesGenerate) {
    for (const GeneratedScene& g : kGeneratedScenes) {
        SCOPED_TRACE(g.file);
        std::ifstream in(committedScene(g.file), std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << committedScene(g.file);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str() != g.text()) {
            json committed = json::parse(text.str(), nullptr, false);
            std::string where =
                committed.is_discarded() ? "not valid JSON" : json::diff(committed, g.build()).dump();
            ADD_FAILURE() << "assets/" << g.file << " is out of date with tools/scenegen; run `" << g.command
                          << "`. Differences: " << where.substr(0, 2000);
        }
    }
}

TEST(DefaultScene, TextIsStable) {
    for (const GeneratedScene& g : kGeneratedScenes) {
        SCOPED_TRACE(g.file);
        EXPECT_EQ(g.text(), g.text());
        EXPECT_EQ(json::parse(g.text()), g.build());
    }
}

TEST(DefaultScene, LoadsAndHoldsTheBattlefield) {
    RegisterGameClasses();
    auto parsed = SceneFile::ParseFile(committedScene());
    ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
    World world;
    MemoryStore store;  // the controllers' creation steps read the save
    world.setService<Store>(&store);
    Build(world, std::get<SceneFile>(parsed));
    world.awakePending();
    for (const char* path :
         {"Main Camera", "Ground", "Lanes/Lane0", "Lanes/Lane1", "SpawnPoints", "Base", "Canvas"})
        EXPECT_NE(FindObjectByPath(world, path), nullptr) << path;
    GameObject* points = FindObjectByPath(world, "SpawnPoints");
    ASSERT_NE(points, nullptr);
    ASSERT_GE(points->children().size(), 2u);
    // Bosses enter at point 1, between the lanes.
    float lane0 = FindObjectByPath(world, "Lanes/Lane0")->transform().position().x;
    float lane1 = FindObjectByPath(world, "Lanes/Lane1")->transform().position().x;
    float boss = points->child(1)->transform().position().x;
    EXPECT_LT(lane0, boss);
    EXPECT_LT(boss, lane1);
    // Spawn points lie beyond the lanes' far end, the base before their near end.
    glm::vec3 lane = FindObjectByPath(world, "Lanes/Lane0")->transform().position();
    float laneLength = FindObjectByPath(world, "Lanes/Lane0")->transform().localScale.z;
    for (size_t i = 0; i < points->children().size(); ++i)
        EXPECT_GT(points->child(i)->transform().position().z, lane.z + laneLength / 2) << i;
    EXPECT_LT(FindObjectByPath(world, "Base")->transform().position().z, lane.z - laneLength / 2);
    // The camera looks down at the lanes: its view line meets the ground between their ends.
    const Transform& cam = FindObjectByPath(world, "Main Camera")->transform();
    glm::vec3 f = cam.forward();
    ASSERT_LT(f.y, 0.0f);
    glm::vec3 hit = cam.position() + f * (-cam.position().y / f.y);
    EXPECT_GT(hit.z, lane.z - laneLength / 2);
    EXPECT_LT(hit.z, lane.z + laneLength / 2);
    EXPECT_NEAR(hit.x, 0.0f, 1e-4f);
}

// ---------------------------------------------------------------- the battle's data

// A committed scene built into a world, without running any step of it.
struct BuiltScene {
    World world;
    std::string error;
    explicit BuiltScene(const std::string& file) {
        RegisterGameClasses();
        auto parsed = SceneFile::ParseFile(committedScene(file));
        if (auto* e = std::get_if<LoadError>(&parsed)) {
            error = e->message();
            return;
        }
        Build(world, std::get<SceneFile>(parsed));
    }
};

// What a spawner clones must walk, be hit (by taps, weapons and the base's gate) and flash when hit.
void ExpectBody(const GameObject& t, const Renderer* body, const std::vector<std::string>& materials) {
    SCOPED_TRACE(t.name);
    EXPECT_NE(t.GetComponent<NavMeshAgent>(), nullptr);
    const BoxVolume* box = t.GetComponent<BoxVolume>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger);
    EXPECT_NE(box->layer, kLayerIgnoreRaycast);
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->gameObject().GetComponent<Look>(), nullptr);  // the window draws it with the flash tint
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_NE(materials[0], materials[1]);
    for (const std::string& m : materials)
        EXPECT_NE(std::find(body->materials.begin(), body->materials.end(), m), body->materials.end()) << m;
}

Enemy& OnlyEnemyOf(const GameObject& templ) {
    std::vector<Enemy*> enemies = EnemiesOf(templ);
    EXPECT_EQ(enemies.size(), 1u) << templ.name;
    return *enemies.at(0);
}

void ExpectEnemy(const Enemy& e) {
    ExpectBody(e.gameObject(), e._bodyRenderer.get(), e._enemyMaterial);
    ASSERT_NE(e._animator.get(), nullptr) << e.gameObject().name;
    // The enemy switches its animations on itself, a moment after it appears.
    EXPECT_FALSE(e._animator->enabled()) << e.gameObject().name;
    EXPECT_GT(e._health, 0) << e.gameObject().name;
    EXPECT_GE(e._attack, 0) << e.gameObject().name;  // the first levels' enemies may only threaten the base
    EXPECT_GT(e._attackTimer, 0.0f) << e.gameObject().name;
}

// The enemies a clone of `templ` brings (one, or a group's fill), made in `world`: each a whole enemy whose
// body is its own, all alike.
std::vector<Enemy*> ClonedMembers(World& world, const GameObject& templ) {
    std::vector<Enemy*> enemies = EnemiesOf(world.Instantiate(templ, glm::vec3(0.0f)));
    EXPECT_FALSE(enemies.empty()) << templ.name;
    for (const Enemy* e : enemies) {
        EXPECT_EQ(e->_health, enemies[0]->_health) << templ.name;
        EXPECT_EQ(e->_attack, enemies[0]->_attack) << templ.name;
        EXPECT_EQ(e->_attackTimer, enemies[0]->_attackTimer) << templ.name;
        const GameObject& o = e->gameObject();
        EXPECT_EQ(e->_agent.get(), o.GetComponent<NavMeshAgent>()) << templ.name;
        if (!e->_bodyRenderer.get() || !e->_animator.get()) {
            ADD_FAILURE() << templ.name << ": a member without its body";
            continue;
        }
        EXPECT_EQ(e->_bodyRenderer->gameObject().parent(), &o) << templ.name;
        EXPECT_EQ(&e->_animator->gameObject(), &e->_bodyRenderer->gameObject()) << templ.name;
    }
    return enemies;
}

void ExpectBoss(const lh::Boss& b) {
    ExpectBody(b.gameObject(), b._bodyRenderer.get(), b._enemyMaterial);
    ASSERT_NE(b._animator.get(), nullptr) << b.gameObject().name;
    EXPECT_TRUE(b._animator->enabled()) << b.gameObject().name;  // nothing else switches a boss's on
    EXPECT_GT(b._health, 0) << b.gameObject().name;
    EXPECT_GT(b._attack, 0) << b.gameObject().name;
}

TEST(BattleScene, SpawnerBaseAndDisplaysAreWired) {
    BuiltScene s("scene.json");
    ASSERT_EQ(s.error, "");
    std::vector<Spawn*> spawns = s.world.FindObjectsOfType<Spawn>(true);
    ASSERT_EQ(spawns.size(), 1u);
    const Spawn& spawn = *spawns[0];
    GameObject* points = FindObjectByPath(s.world, "SpawnPoints");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(spawn._points.size(), points->children().size());
    for (size_t i = 0; i < spawn._points.size(); ++i)
        EXPECT_EQ(spawn._points[i].get(), points->child(i)) << i;

    GameObject* baseObject = FindObjectByPath(s.world, "Base");
    ASSERT_NE(baseObject, nullptr);
    const MainBuild* base = baseObject->GetComponent<MainBuild>();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(spawn.Target.get(), baseObject);
    EXPECT_EQ(base->health, MainBuild::kFullHealth);
    EXPECT_NE(base->_healthDisplayText.get(), nullptr);
    EXPECT_NE(base->healthProgress.get(), nullptr);
    EXPECT_NE(spawn._levelProgress.get(), nullptr);
    EXPECT_NE(spawn._levelProgressTextInfo.get(), nullptr);
    EXPECT_NE(spawn._bossBanner.get(), nullptr);
    EXPECT_NE(spawn.deadParticles.get(), nullptr);

    // The gate: a trigger that rays pass through, holding the point the enemies walk to and spanning both
    // lanes, so that nothing reaches the base without passing it.
    const BoxVolume* gate = baseObject->GetComponent<BoxVolume>();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isTrigger);
    EXPECT_EQ(gate->layer, kLayerIgnoreRaycast);
    const WorldShape g = gate->worldShape();
    const glm::vec3 at = baseObject->transform().position();
    EXPECT_TRUE(g.min.x <= at.x && at.x <= g.max.x && g.min.z <= at.z && at.z <= g.max.z);
    for (const char* lane : {"Lanes/Lane0", "Lanes/Lane1"}) {
        const Transform& t = FindObjectByPath(s.world, lane)->transform();
        EXPECT_LE(g.min.x, t.position().x - t.localScale.x / 2) << lane;
        EXPECT_GE(g.max.x, t.position().x + t.localScale.x / 2) << lane;
        EXPECT_LT(g.max.z, t.position().z - t.localScale.z / 2)
            << lane;  // in front of the base, off the lane
    }
}

TEST(BattleScene, EnemiesGrowHarderLevelByLevel) {
    BuiltScene s("scene.json");
    ASSERT_EQ(s.error, "");
    const Spawn& spawn = *s.world.FindObjectOfType<Spawn>(true);
    ASSERT_GE(spawn.Enemys.size(), 20u);
    long long health = 0, crowd = 0;
    int attack = 0;
    float cadence = 1e9f;
    for (size_t i = 0; i < spawn.Enemys.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        ASSERT_NE(spawn.Enemys[i].get(), nullptr);
        const Enemy& e = OnlyEnemyOf(*spawn.Enemys[i]);
        const std::vector<Enemy*> clone = ClonedMembers(s.world, *spawn.Enemys[i]);
        for (const Enemy* member : clone) ExpectEnemy(*member);
        // As a clone of level L has them: what the spawner's level does on top of the template. Every
        // enemy is tougher than the last level's, a clone never brings fewer, and no blow gets softer or
        // slower; the early levels' enemies strike nothing (they only threaten the base), later ones do.
        const int level = static_cast<int>(i) + 1;
        const long long members = static_cast<long long>(clone.size());
        EXPECT_GT(ScaledHealth(e._health, level), health);
        EXPECT_GE(members, crowd);
        EXPECT_GE(ScaledAttack(e._attack, level), attack);
        EXPECT_LE(e._attackTimer, cadence);
        health = ScaledHealth(e._health, level);
        crowd = members;
        attack = ScaledAttack(e._attack, level);
        cadence = e._attackTimer;
    }
    EXPECT_GT(crowd, 1);
    EXPECT_GT(attack, ScaledAttack(OnlyEnemyOf(*spawn.Enemys[0])._attack, 1));
    EXPECT_LT(cadence, OnlyEnemyOf(*spawn.Enemys[0])._attackTimer);

    ASSERT_GE(spawn.Boss.size(), 4u);
    for (const Ref<GameObject>& t : spawn.Boss) {
        ASSERT_NE(t.get(), nullptr);
        const lh::Boss* b = t->GetComponent<lh::Boss>();
        ASSERT_NE(b, nullptr) << t->name;
        ExpectBoss(*b);
    }
    ASSERT_EQ(spawn.EnemyTutorial.size(), 3u);
    for (const Ref<GameObject>& t : spawn.EnemyTutorial) {
        ASSERT_NE(t.get(), nullptr);
        ExpectEnemy(OnlyEnemyOf(*t));
        EXPECT_GT(OnlyEnemyOf(*t)._attack, 0) << t->name;  // the tutorial teaches a fight
    }
}

TEST(BattleScene, DirectorSceneSendsItsTableInsteadOfTheSpawner) {
    BuiltScene s("scene-director.json");
    ASSERT_EQ(s.error, "");
    EXPECT_TRUE(s.world.FindObjectsOfType<Spawn>(true).empty());
    std::vector<QuestManager*> directors = s.world.FindObjectsOfType<QuestManager>(true);
    ASSERT_EQ(directors.size(), 1u);
    const QuestManager& q = *directors[0];
    EXPECT_EQ(q.Target.get(), FindObjectByPath(s.world, "Base"));
    EXPECT_NE(q.deadParticles.get(), nullptr);
    EXPECT_EQ(q._points.size(), FindObjectByPath(s.world, "SpawnPoints")->children().size());
    ASSERT_GT(q._quest.size(), static_cast<size_t>(QuestManager::kReplayFirstRow));
    int bossRows = 0;
    for (size_t r = 0; r < q._quest.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const Quest& row = q._quest[r];
        ASSERT_GE(row.Wave, 1);
        ASSERT_GE(row.WaveTemplates.size(), static_cast<size_t>(row.Wave));
        for (int w = 0; w < row.Wave; ++w) {
            ASSERT_NE(row.WaveTemplates[w].get(), nullptr);
            ExpectEnemy(OnlyEnemyOf(*row.WaveTemplates[w]));
            std::vector<Enemy*> group = ClonedMembers(s.world, *row.WaveTemplates[w]);
            ASSERT_FALSE(group.empty());
            for (const Enemy* e : group) {
                ExpectEnemy(*e);
                EXPECT_GE(e->level, 1);  // the director writes no level: the template carries it
            }
        }
        if (row.Boss > 0) {
            ++bossRows;
            ASSERT_NE(row.BossTemplate.get(), nullptr);
            const lh::Boss* b = row.BossTemplate->GetComponent<lh::Boss>();
            ASSERT_NE(b, nullptr);
            ExpectBoss(*b);
            EXPECT_GE(b->level, 1);
        }
    }
    EXPECT_GT(bossRows, 0);
    // Everything else is the default scene's.
    BuiltScene d("scene.json");
    ASSERT_EQ(d.error, "");
    for (GameObject* o : d.world.objects()) {
        if (o->parent() || o->GetComponent<Spawn>()) continue;
        EXPECT_NE(s.world.findByName(o->name), nullptr) << o->name;
    }
}

}  // namespace
