// One whole frame of the battle, headless: the default scene loaded from assets/scene.json with the
// platform world the app attaches (input, UI, physics, taps, particles, navigation, audio, screen), and
// 100, 500 or 1000 enemies cloned from the level-1 template walking down both lanes into lines of
// warriors, where they stop and trade blows. Everything the frame runs is timed: systems, per-frame steps,
// routines and destroys. Episodes of 300 frames (5 s) are rebuilt untimed, so every measured frame has the
// full crowd alive, part of it walking and part of it fighting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "game/battle/enemy.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/navigation/navigation.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/random/random.h"
#include "platform/screen/screen.h"
#include "platform/store/store.h"
#include "platform/tap/tap_dispatch.h"
#include "platform/ui/ui.h"
#include "scene/scene_file.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kEpisode = 300;
constexpr int kEnemyHealth = 1000000;  // nobody dies within an episode: the crowd stays whole
constexpr float kLaneX[] = {-3.5f, 3.5f};
constexpr float kLaneHalfWidth = 2.0f;
constexpr float kCrowdNear = 14.0f, kCrowdFar = 40.0f;  // where the enemies stand at the start, along z
constexpr float kWarriorRows[] = {8.0f, 12.0f, 16.0f};  // the warrior lines across each lane
constexpr float kWarriorReach = 4.5f;

// A warrior as the battle sees one: a trigger reach, a flag "isdead", TakeDamage; it strikes the last enemy
// that walked into its reach once a second. It never dies, so the fights last the episode.
class WarriorAttack_1 : public Component {
    LH_COMPONENT(WarriorAttack_1)
public:
    bool isdead = false;
    int blowsTaken = 0;
    Ref<Enemy> _target;
    float currentAttackTimer = 0.0f;

    void OnTriggerEnter(GameObject& other) override {
        if (Enemy* e = other.GetComponent<Enemy>()) _target = e;
    }
    void OnUpdate() override {
        Enemy* e = _target.get();
        if (!e || e->isdead) return;
        currentAttackTimer -= static_cast<float>(world().time().deltaTime);
        if (currentAttackTimer > 0.0f) return;
        currentAttackTimer = 1.0f;
        e->TakeDamage(1);
    }
    void TakeDamage(int) { ++blowsTaken; }
    void Describe(Visitor& v) override {
        v.field("isdead", isdead, {.hidden = true});
        v.op("TakeDamage", &WarriorAttack_1::TakeDamage);
    }
};

std::shared_ptr<const SceneFile> SharedScene() {
    static std::shared_ptr<const SceneFile> scene = [] {
        RegisterGameClasses();
        auto parsed = SceneFile::ParseFile(FindDefaultScene());
        if (auto* e = std::get_if<LoadError>(&parsed)) {
            std::fprintf(stderr, "bench_battle: %s\n", e->message().c_str());
            return std::shared_ptr<const SceneFile>();
        }
        return std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
    }();
    return scene;
}

// The app's platform world around one battle.
struct Battle {
    MemoryStore store;
    Log log;
    Random random{1};
    Input input;
    Ui ui;
    Physics physics;
    TapDispatch tap;
    ParticleSimulator particles{1};
    Navigation navigation;
    Audio audio;
    Screen screen;
    Device device;
    World world;
    size_t enemies = 0;

    Battle(const std::shared_ptr<const SceneFile>& scene, int count) {
        log.setCapture(true);
        defaultLog().setCapture(true);
        ClassRegistry::instance().resetAllStatics();
        world.makeCurrent();
        world.setService<Store>(&store);
        world.setService<Log>(&log);
        world.setService<Random>(&random);
        input.attach(world);
        ui.attach(world);
        physics.attach(world);
        tap.attach(world);
        particles.attach(world);
        navigation.attach(world);
        audio.attach(world);
        screen.attach(world);
        device.attach(world);
        world.setSceneBuilder(SceneBuilderFor(scene));
        world.loadSceneNow(0);
        world.step(kDt);  // scene start: the spawner wires the templates to the base
        populate(count);
        world.step(kDt);  // the clones' first frame
    }
    ~Battle() {
        world.destroyAll();
        navigation.detach(world);
        physics.detach(world);
    }

    void populate(int count) {
        Spawn* spawn = world.FindObjectOfType<Spawn>();
        if (!spawn || spawn->Enemys.empty() || !spawn->Enemys[0]) return;
        GameObject& templ = *spawn->Enemys[0];
        for (Enemy* e : EnemiesOf(templ)) e->_health = kEnemyHealth;
        for (float lane : kLaneX)
            for (float z : kWarriorRows) {
                GameObject& o = world.createObject("Warrior");
                o.transform().localPosition = {lane, 0.0f, z};
                auto* reach = o.AddComponent<BoxVolume>();
                reach->size = {2 * kWarriorReach, 2.0f, 2 * kWarriorReach};
                reach->isTrigger = true;
                reach->layer = kLayerIgnoreRaycast;
                o.AddComponent<WarriorAttack_1>();
            }
        world.awakePending();
        for (int i = 0; i < count; ++i) {
            const float lane = kLaneX[i % 2];
            const glm::vec3 at{lane + random.range(-kLaneHalfWidth, kLaneHalfWidth), 0.0f,
                               random.range(kCrowdNear, kCrowdFar)};
            world.Instantiate(templ, at);
        }
    }
    size_t liveEnemies() const {
        size_t n = 0;
        for (Enemy* e : world.FindObjectsOfType<Enemy>())
            if (!e->isdead) ++n;
        return n;
    }
    size_t fighting() const {
        size_t n = 0;
        for (Enemy* e : world.FindObjectsOfType<Enemy>())
            if (e->_isAttack) ++n;
        return n;
    }
};

void BM_BattleFrame(benchmark::State& state) {
    auto scene = SharedScene();
    if (!scene) {
        state.SkipWithError("assets/scene.json does not load");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    auto battle = std::make_unique<Battle>(scene, count);
    int frame = 0;
    size_t fightingAtEnd = 0, liveAtEnd = 0;
    for (auto _ : state) {
        battle->world.step(kDt);
        if (++frame == kEpisode) {
            state.PauseTiming();
            fightingAtEnd = battle->fighting();
            liveAtEnd = battle->liveEnemies();
            battle.reset();
            battle = std::make_unique<Battle>(scene, count);
            frame = 0;
            state.ResumeTiming();
        }
    }
    if (liveAtEnd == 0) {
        fightingAtEnd = battle->fighting();
        liveAtEnd = battle->liveEnemies();
    }
    state.counters["live_at_episode_end"] = static_cast<double>(liveAtEnd);
    state.counters["fighting_at_episode_end"] = static_cast<double>(fightingAtEnd);
    state.counters["agents"] = static_cast<double>(battle->navigation.agentCount());
}

BENCHMARK(BM_BattleFrame)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
