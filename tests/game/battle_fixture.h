// A battle scene built in code for the battle tests: wallet, player, menu and screen stand-ins, the base
// with its trigger volume, the spawner with its spawn points and templates (and a walkable ground when a
// test asks for one), on the app's platform (game_run.h). Every clone that appears is logged with its time
// and place.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/ads/ads_button.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_group.h"
#include "game/battle/main_build.h"
#include "game/battle/quest_manager.h"
#include "game/battle/spawn.h"
#include "game/game_run.h"
#include "game/screens/game_ui.h"
#include "game/screens/menu_ui.h"
#include "game/state/player_data.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_components.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/widgets.h"

namespace battle_test {

using namespace lh;

using game_test::kDt;

// ---------------------------------------------------------------- stand-ins for later partners
// Each implements what the battle asks of its partner (its interface, or its operations by name for the
// partners that are not built yet), the way the real class does.

// A warrior: its reach is a trigger box; it records the blows it takes and dies at 0 health.
class TestWarrior : public Component, public Warrior {
    LH_COMPONENT(TestWarrior)
public:
    float _health = 100.0f;
    bool isdead = false;
    std::vector<double> hitTimes;
    std::vector<int> hits;

    bool IsDead() const override { return isdead; }
    void TakeDamage(int damage) override {
        hits.push_back(damage);
        hitTimes.push_back(world().time().time);
        _health -= static_cast<float>(damage);
        if (_health <= 0.0f) isdead = true;
    }
    void Describe(Visitor& v) override { v.field("isdead", isdead, {.hidden = true}); }
};

// The tutorial as the spawner sees it: it records when each wave advanced it.
class TutorialStandIn : public Component, public TutorialSteps {
    LH_COMPONENT(TutorialStandIn)
public:
    std::vector<double> nextTimes;
    void NextButton() override { nextTimes.push_back(world().time().time); }
};

// The menu's StartGame as far as a continue needs it: the wave routine and the run flag.
class MenuStandIn : public MenuUI {
    LH_COMPONENT(MenuStandIn)
public:
    int starts = 0;
    void StartGame() override {
        ++starts;
        if (Spawn* s = world().FindObjectOfType<Spawn>()) s->StartWaveGame();
        IsGame = true;
    }
    void Describe(Visitor& v) override { v.op("StartGame", &MenuStandIn::StartGame); }
};

class ScreenStandIn : public GameUI {
    LH_COMPONENT(ScreenStandIn)
public:
    int deaths = 0;
    void PlayerDeath() override { ++deaths; }
    void Describe(Visitor& v) override { v.op("PlayerDeath", &ScreenStandIn::PlayerDeath); }
};

// ---------------------------------------------------------------- the scene

struct SceneSetup {
    int points = 4;
    int enemyTemplates = 1;
    int enemiesPerTemplate = 1;  // more than one: each level's template is a group of that many enemies,
    bool groupByCount = false;   // ... a bare one holding them all, or one member and an EnemyGroup's count
    int bosses = 2;
    int tutorialWaves = 3;
    int baseHealth = 20;
    bool navigation = false;  // a walkable ground; enemies walk to the base
    bool spawner = true;
    bool director = false;
};

struct CloneSeen {
    std::string name;
    double time;
    glm::vec3 position;
};

inline glm::vec3 PointPosition(int i) {
    return {10.0f * i - 15.0f, 0.0f, 30.0f};
}
inline const glm::vec3 kBasePosition{0.0f, 0.0f, -30.0f};

class BattleTest : public game_test::GameRun {
protected:
    // One app run for the whole test, open from the start: a test may give its World a store of its own
    // or load the scene itself before (or in place of) launch().
    BattleTest() : GameRun(7), w(open()) {}
    World::SceneBuilder sceneBuilder() override {
        return [this](World& world, int) { build(world); };
    }
    void onFrame() override { track(); }

    // Builds the scene and runs its first frame (creation, scene start, first update) in the run already
    // open.
    void launch() { start(); }

    // Logs every root clone that has appeared since the last look.
    void track() {
        for (GameObject* o : w.objects()) {
            if (o->parent() || o->isDestroyed()) continue;
            const std::string& n = o->name;
            if (n.size() < 7 || n.compare(n.size() - 7, 7, "(Clone)") != 0) continue;
            uint64_t key = (uint64_t(o->id().index) << 32) | o->id().generation;
            if (!seen_.insert(key).second) continue;
            clones.push_back({n, now(), o->transform().position()});
        }
    }
    std::vector<CloneSeen> clonesNamed(const std::string& name) {
        track();
        std::vector<CloneSeen> out;
        for (const CloneSeen& c : clones)
            if (c.name == name) out.push_back(c);
        return out;
    }

    Spawn& spawn() { return *w.FindObjectOfType<Spawn>(); }
    QuestManager& director() { return *w.FindObjectOfType<QuestManager>(); }
    PlayerData& player() { return *w.FindObjectOfType<PlayerData>(); }
    MainBuild& base() { return *w.FindObjectOfType<MainBuild>(); }
    MenuStandIn& menu() { return *w.FindObjectOfType<MenuStandIn>(true); }
    ScreenStandIn& screen() { return *w.FindObjectOfType<ScreenStandIn>(true); }
    TutorialStandIn& tutorial() { return *w.FindObjectOfType<TutorialStandIn>(true); }
    std::string levelLabel() { return spawn()._levelProgressTextInfo->text; }
    std::string healthLabel() { return base()._healthDisplayText->text; }
    GameObject& enemyTemplate(int i = 0) { return *spawn().Enemys.at(i); }
    GameObject& bossTemplate(int i = 0) { return *spawn().Boss.at(i); }

    // An enemy cloned from a (wired) template, standing where the test wants it.
    Enemy& cloneEnemy(GameObject& templ, glm::vec3 at) {
        GameObject& o = w.Instantiate(templ, at);
        track();
        return *o.GetComponent<Enemy>();
    }
    lh::Boss& cloneBoss(GameObject& templ, glm::vec3 at) {
        GameObject& o = w.Instantiate(templ, at);
        track();
        return *o.GetComponent<lh::Boss>();
    }
    // A warrior whose reach (a trigger box) touches bodies within `reach` on x and z.
    TestWarrior& warrior(glm::vec3 at, float reach = 4.5f) {
        GameObject& o = w.createObject("Warrior");
        o.transform().localPosition = at;
        auto* box = o.AddComponent<BoxVolume>();
        box->size = {2 * reach, 2.0f, 2 * reach};
        box->isTrigger = true;
        auto* unit = o.AddComponent<TestWarrior>();
        w.awakePending();
        return *unit;
    }
    static NavMeshAgent& agentOf(Component& c) { return *c.gameObject().GetComponent<NavMeshAgent>(); }
    static Animator& animatorOf(Enemy& e) { return *e._animator; }

    // The World of that one run, in place of GameRun's owner of it: the battle never starts a second run.
    World& w;
    SceneSetup setup;
    std::vector<CloneSeen> clones;

private:
    GameObject& body(World& world, GameObject& parent) {
        GameObject& b = world.createObject("Body", &parent);
        auto* anim = b.AddComponent<Animator>();
        anim->controller = "enemy";
        anim->SetEnabled(false);  // StartAnim switches it on
        auto* r = b.AddComponent<Renderer>();
        r->material = "normal";
        return b;
    }
    GameObject& enemyTemplateObject(World& world, const std::string& name, int health, int attack,
                                    GameObject* group = nullptr) {
        GameObject& t = world.createObject(name, group, true);
        auto* e = t.AddComponent<Enemy>();
        e->_health = health;
        e->_attack = attack;
        e->_attackTimer = 1.0f;
        e->_enemyMaterial = {"normal", "flash"};
        t.AddComponent<NavMeshAgent>();
        t.AddComponent<BoxVolume>()->size = {1.0f, 2.0f, 1.0f};
        GameObject& b = body(world, t);
        e->_animator = b.GetComponent<Animator>();
        e->_bodyRenderer = b.GetComponent<Renderer>();
        return t;
    }
    GameObject& bossTemplateObject(World& world, const std::string& name, GameObject& coin) {
        GameObject& t = world.createObject(name, nullptr, true);
        auto* b = t.AddComponent<lh::Boss>();
        b->_health = 100;
        b->_attack = 20;
        b->_attackTimer = 2.0f;
        b->_enemyMaterial = {"normal", "flash"};
        b->coinPickup = &coin;
        t.AddComponent<NavMeshAgent>();
        t.AddComponent<BoxVolume>()->size = {1.0f, 2.0f, 1.0f};
        GameObject& bd = body(world, t);
        b->_animator = bd.GetComponent<Animator>();
        b->_bodyRenderer = bd.GetComponent<Renderer>();
        return t;
    }

    void build(World& world) {
        world.createObject("Wallet").AddComponent<Wallet>();
        world.createObject("PlayerData").AddComponent<PlayerData>();
        world.createObject("Menu").AddComponent<MenuStandIn>();
        world.createObject("GameScreen").AddComponent<ScreenStandIn>();
        auto* tut = world.createObject("Tutorial").AddComponent<TutorialStandIn>();
        if (setup.navigation) {
            auto* g = world.createObject("Ground").AddComponent<NavGround>();
            g->size = {120.0f, 0.0f, 120.0f};
        }

        GameObject& baseObj = world.createObject("Base");
        baseObj.transform().localPosition = kBasePosition;
        auto* mb = baseObj.AddComponent<MainBuild>();
        mb->health = setup.baseHealth;
        auto* gate = baseObj.AddComponent<BoxVolume>();
        gate->size = {6.0f, 2.0f, 6.0f};
        gate->isTrigger = true;
        mb->_healthDisplayText = world.createObject("HealthLabel").AddComponent<Text>();
        mb->healthProgress = world.createObject("HealthBar").AddComponent<ProgressBar>();

        std::vector<Ref<GameObject>> points;
        for (int i = 0; i < setup.points; ++i) {
            GameObject& p = world.createObject("Point" + std::to_string(i));
            p.transform().localPosition = PointPosition(i);
            points.push_back(&p);
        }
        GameObject& coin = world.createObject("Coin", nullptr, true);
        auto* fx = world.createObject("DeadParticles").AddComponent<ParticleEffect>();

        if (setup.spawner) {
            GameObject& so = world.createObject("Spawner");
            auto* s = so.AddComponent<Spawn>();
            s->_levelProgress = world.createObject("LevelBar").AddComponent<ProgressBar>();
            s->_levelProgressTextInfo = world.createObject("LevelLabel").AddComponent<Text>();
            s->_bossBanner = world.createObject("BossBanner").AddComponent<Animator>();
            s->deadParticles = fx;
            s->_tutorial = tut;
            s->Target = &baseObj;
            s->_points = points;
            for (int i = 0; i < setup.enemyTemplates; ++i) {
                const std::string name = "Enemy" + std::to_string(i + 1);
                if (setup.enemiesPerTemplate == 1) {
                    s->Enemys.push_back(&enemyTemplateObject(world, name, 10, 5));
                    continue;
                }
                GameObject& group = world.createObject(name, nullptr, true);
                if (setup.groupByCount) {
                    auto* g = group.AddComponent<EnemyGroup>();
                    g->count = setup.enemiesPerTemplate;
                    g->perRank = 2;
                    g->spacing = 2.0;
                    enemyTemplateObject(world, "Member1", 10, 5, &group);
                    s->Enemys.push_back(&group);
                    continue;
                }
                for (int k = 0; k < setup.enemiesPerTemplate; ++k) {
                    GameObject& m = enemyTemplateObject(world, "Member" + std::to_string(k), 10, 5, &group);
                    m.transform().localPosition = {2.0f * k, 0.0f, 0.0f};
                }
                s->Enemys.push_back(&group);
            }
            for (int i = 0; i < setup.bosses; ++i)
                s->Boss.push_back(&bossTemplateObject(world, "Boss" + std::to_string(i + 1), coin));
            for (int i = 0; i < setup.tutorialWaves; ++i)
                s->EnemyTutorial.push_back(
                    &enemyTemplateObject(world, "Tutorial" + std::to_string(i + 1), 10, 5));
        }
        if (setup.director) {
            auto* q = world.createObject("Director").AddComponent<QuestManager>();
            q->Target = &baseObj;
            q->_points = points;
            q->deadParticles = fx;
            q->_quest = directorTable(world);
        }
    }

protected:
    // The director's level table; tests that use the director fill it through `table`.
    struct RowSetup {
        int waves = 1;
        int boss = 0;
    };
    std::vector<RowSetup> table;
    std::vector<Quest> directorTable(World& world) {
        std::vector<Quest> rows;
        for (size_t r = 0; r < table.size(); ++r) {
            Quest q;
            q.Wave = table[r].waves;
            q.Boss = table[r].boss;
            for (int i = 0; i < q.Wave; ++i)
                q.WaveTemplates.push_back(&enemyTemplateObject(
                    world, "Row" + std::to_string(r) + "Wave" + std::to_string(i), 10, 5));
            if (q.Boss > 0) {
                GameObject& coin = world.createObject("RowCoin", nullptr, true);
                q.BossTemplate = &bossTemplateObject(world, "Row" + std::to_string(r) + "Boss", coin);
            }
            rows.push_back(std::move(q));
        }
        return rows;
    }

private:
    std::set<uint64_t> seen_;
};

}  // namespace battle_test
