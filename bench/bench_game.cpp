// The real game's frame, headless: the default scene with the app's whole platform world (PlatformRun), a
// returning player's save, the run started by a press on the menu's start button, every controller of the
// scene at work (spawner, warriors, towers, turret, spells, UI updates, deaths and new spawns).
// - BM_GameFrame/N: N live enemies on the lanes. A seeded set-up clones the spawner's current template
//   along both lanes until N stand alive, and tops the crowd up every kTopUp frames (untimed), so deaths at
//   the warriors and at the base and the spawner's own clones all go on inside the timed frames. The base
//   is given health enough that the run is not lost while measuring.
// - BM_IdleMenu / BM_IdleDefeat: the frame of a player who does nothing, on the menu and on the defeat
//   screen after the base has fallen and the last walkers have died there.
//   Runs last a minute of play (kEpisode) and are rebuilt untimed, since the spawner's clones add up.
// - BM_FloorFrame/N: the crowd frame's floor (crowd_floor.h) with N agents on the same lanes, in the same
//   process; the run ends with game / floor at each N both have.
// Counters say what the frames held: live enemies and enemies fighting a warrior (means of the samples at
// each top-up), agents, deaths (as refilled by the set-up) and arrivals at the base per second of play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crowd_floor.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/defenders/warrior_attack.h"
#include "game/game.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/platform_run.h"
#include "platform/random/random.h"
#include "platform/store/store.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kTopUp = 30;            // frames between untimed top-ups of the crowd
constexpr int kEpisode = 3600;        // a minute of play, then a fresh run: the spawner's own clones add up
constexpr int kBaseHealth = 1 << 30;  // the base outlasts any measurement
constexpr float kLaneX[] = {-3.5f, 3.5f};            // the two lanes' middle lines
constexpr float kLaneSpread = 2.0f;                  // either side of a lane's middle line
constexpr float kNearest = 4.0f, kFarthest = 34.0f;  // along z, where the clones stand (the base is at -3)
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

std::shared_ptr<const SceneFile> SharedScene() {
    static std::shared_ptr<const SceneFile> scene = [] {
        RegisterGameClasses();
        auto parsed = SceneFile::ParseFile(FindDefaultScene());
        if (auto* e = std::get_if<LoadError>(&parsed)) {
            std::fprintf(stderr, "bench_game: %s\n", e->message().c_str());
            return std::shared_ptr<const SceneFile>();
        }
        return std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
    }();
    return scene;
}

// One app run as the app makes it: store, clock, random and log outside, the platform world inside.
struct Game {
    MemoryStore store;
    ManualClock clock{std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000}}, TimeZone::fixed(0)};
    Random random{7};
    Random setup{11};  // the bench's own placements, apart from the game's stream
    Log log;
    std::unique_ptr<PlatformRun> run;
    std::unique_ptr<World> world;
    int spawnedByBench = 0;

    explicit Game(const std::shared_ptr<const SceneFile>& scene) {
        log.setCapture(true);
        defaultLog().setCapture(true);
        store.setInt("TutorialUI", 1);  // a returning player: no tutorial waves
        ClassRegistry::instance().resetAllStatics();
        world = std::make_unique<World>();
        world->makeCurrent();
        world->setService<Store>(&store);
        world->setService<Clock>(&clock);
        world->setService<Log>(&log);
        world->setService<Random>(&random);
        PlatformRunOptions o;
        o.clock = &clock;
        o.log = &log;
        run = std::make_unique<PlatformRun>(o);
        run->attach(*world);
        world->setSceneBuilder(SceneBuilderFor(scene));
        world->loadSceneNow(0);
        frames(2);
    }
    ~Game() {
        world->destroyAll();
        world.reset();
        run.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->step(kDt);
            clock.advance(kDt);
        }
    }
    // A finger down and up on a control, as a player presses it; false if nothing took the press.
    bool press(const char* path) {
        GameObject* o = FindObjectByPath(*world, path);
        if (!o) return false;
        auto centre = run->ui.centreOf(*o);
        if (!centre) return false;
        const int before = run->ui.presses();
        run->input.fingerDown(0, *centre);
        frames(1);
        run->input.fingerUp(0);
        frames(2);
        return run->ui.presses() == before + 1;
    }
    bool startRun() { return press("Canvas/MenuScreen/StartButton"); }

    size_t liveEnemies() const {
        size_t n = 0;
        for (Enemy* e : world->FindObjectsOfType<Enemy>())
            if (!e->isdead) ++n;
        return n;
    }
    size_t fighting() const {
        size_t n = 0;
        for (Enemy* e : world->FindObjectsOfType<Enemy>())
            if (!e->isdead && e->AttackTarget) ++n;
        return n;
    }
    // Clones of the spawner's current template spread along both lanes until `count` enemies live.
    void topUp(size_t count) {
        Spawn* spawn = world->FindObjectOfType<Spawn>();
        if (!spawn || spawn->Enemys.empty()) return;
        const int level = spawn->_playerData ? std::max(1, spawn->_playerData->GetLevel()) : 1;
        GameObject* templ = spawn->Enemys[std::min<size_t>(level - 1, spawn->Enemys.size() - 1)].get();
        if (!templ) return;
        size_t live = liveEnemies();
        while (live < count) {
            const glm::vec3 at{kLaneX[spawnedByBench % 2] + setup.range(-kLaneSpread, kLaneSpread), 0.0f,
                               setup.range(kNearest, kFarthest)};
            world->Instantiate(*templ, at, kNoRotation);
            ++spawnedByBench;
            ++live;
        }
        world->awakePending();
    }
};

// A run at the menu's start press, its base made to last, bosses left out (one takes all the base has
// left), and `count` enemies on the lanes.
std::unique_ptr<Game> CrowdedRun(const std::shared_ptr<const SceneFile>& scene, size_t count) {
    auto game = std::make_unique<Game>(scene);
    if (!game->startRun()) return nullptr;
    if (MainBuild* base = game->world->FindObjectOfType<MainBuild>()) base->health = kBaseHealth;
    if (Spawn* spawn = game->world->FindObjectOfType<Spawn>()) spawn->Boss.clear();
    game->topUp(count);
    game->frames(kTopUp);  // the first clones settle into the navigation and the fights
    game->topUp(count);
    return game;
}

void BM_GameFrame(benchmark::State& state) {
    auto scene = SharedScene();
    if (!scene) return state.SkipWithError("assets/scene.json does not load");
    const size_t count = static_cast<size_t>(state.range(0));
    auto game = CrowdedRun(scene, count);
    if (!game) return state.SkipWithError("the start button took no press");
    double frames = 0, samples = 0, liveSum = 0, fightingSum = 0, refills = 0, baseHits = 0;
    int sinceTopUp = 0, episodeFrames = 0;
    refills -= game->spawnedByBench;
    const auto endEpisode = [&] {
        if (const MainBuild* base = game->world->FindObjectOfType<MainBuild>())
            baseHits += kBaseHealth - base->health;
        refills += game->spawnedByBench;
    };
    for (auto _ : state) {
        game->world->step(kDt);
        game->clock.advance(kDt);
        frames += 1;
        ++episodeFrames;
        if (++sinceTopUp == kTopUp) {
            state.PauseTiming();
            liveSum += static_cast<double>(game->liveEnemies());
            fightingSum += static_cast<double>(game->fighting());
            samples += 1;
            if (episodeFrames >= kEpisode) {
                endEpisode();
                game.reset();  // one world at a time: a world's end reaches the current one's services
                game = CrowdedRun(scene, count);
                refills -= game->spawnedByBench;  // the set-up's own clones are no refill
                episodeFrames = 0;
            } else {
                game->topUp(count);
            }
            sinceTopUp = 0;
            state.ResumeTiming();
        }
    }
    endEpisode();
    const double seconds = std::max(frames * kDt, kDt);
    state.counters["live_mean"] = samples ? liveSum / samples : static_cast<double>(game->liveEnemies());
    state.counters["fighting_mean"] = samples ? fightingSum / samples : static_cast<double>(game->fighting());
    state.counters["agents"] = static_cast<double>(game->run->navigation.agentCount());
    state.counters["deaths_per_s"] = refills / seconds;
    state.counters["base_hits_per_s"] = baseHits / seconds;
}

void BM_IdleMenu(benchmark::State& state) {
    auto scene = SharedScene();
    if (!scene) return state.SkipWithError("assets/scene.json does not load");
    Game game(scene);
    game.frames(60);
    for (auto _ : state) {
        game.world->step(kDt);
        game.clock.advance(kDt);
    }
}

// A run whose base has fallen, after the last walkers have died there: the defeat screen stands.
std::unique_ptr<Game> DefeatedRun(const std::shared_ptr<const SceneFile>& scene) {
    auto game = std::make_unique<Game>(scene);
    if (!game->startRun()) return nullptr;
    game->frames(600);
    MainBuild* base = game->world->FindObjectOfType<MainBuild>();
    if (!base) return nullptr;
    base->TakeDamage(base->health, nullptr);
    for (int i = 0; i < 60 * 120 && game->liveEnemies() > 0; i += 60) game->frames(60);
    game->frames(60);
    if (!MainBuild::Isdead) return nullptr;
    return game;
}

void BM_IdleDefeat(benchmark::State& state) {
    auto scene = SharedScene();
    if (!scene) return state.SkipWithError("assets/scene.json does not load");
    auto game = DefeatedRun(scene);
    if (!game) return state.SkipWithError("the base did not fall");
    for (auto _ : state) {
        game->world->step(kDt);
        game->clock.advance(kDt);
    }
    state.counters["enemies_left"] = static_cast<double>(game->liveEnemies());
}

constexpr int kFloorSettle = 120;  // frames before timing: the flow spreads from its seeded start

void BM_FloorFrame(benchmark::State& state) {
    bench::CrowdFloor floor(static_cast<size_t>(state.range(0)));
    for (int i = 0; i < kFloorSettle; ++i) floor.frame(static_cast<float>(kDt));
    for (auto _ : state) floor.frame(static_cast<float>(kDt));
    benchmark::DoNotOptimize(floor.x(0));
}

BENCHMARK(BM_GameFrame)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_FloorFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IdleMenu)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_IdleDefeat)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// `bench_game --profile=menu|defeat|N|floor:N [--frames=F]` plays F frames of one case outside the benchmark
// library, all of them inside ProfiledFrames, for instruction counts: valgrind --tool=callgrind
// --toggle-collect='*ProfiledFrames*' build/bench/bench_game --profile=1000.
// Its own loop, not a call to Game::frames: the set-up's frames, which go through that, stay uncounted.
// floor:N counts the floor's frames the same way (--toggle-collect='*Profiled*'). With --hash it prints a
// hash of every frame's outcome instead (FrameHash), to show a change keeps the game bit for bit.
__attribute__((noinline)) void ProfiledFrames(World& world, ManualClock& clock, int frames) {
    for (int i = 0; i < frames; ++i) {
        world.step(kDt);
        clock.advance(kDt);
    }
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void ProfiledFloorFrames(bench::CrowdFloor& floor, int frames) {
    for (int i = 0; i < frames; ++i) floor.frame(static_cast<float>(kDt));
    asm volatile("" ::: "memory");
}

// FNV-1a over what a frame leaves behind: every enemy's place and turn, whether it lives, and the contacts.
// Equal prints before and after a change mean the change kept the game bit for bit on this bench.
struct FrameHash {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void frame(Game& game) {
        for (Enemy* e : game.world->FindObjectsOfType<Enemy>()) {
            const Transform& t = e->transform();
            add(&t.localPosition, sizeof t.localPosition);
            add(&t.localRotation, sizeof t.localRotation);
            add(&e->isdead, sizeof e->isdead);
        }
        const PhysicsStats s = game.run->physics.stats();
        add(&s.overlaps, sizeof s.overlaps);
        add(&s.enters, sizeof s.enters);
    }
};

int Profile(const std::string& what, int frames, bool hash) {
    if (what.rfind("floor:", 0) == 0) {
        bench::CrowdFloor floor(static_cast<size_t>(std::stoul(what.substr(6))));
        for (int i = 0; i < kFloorSettle; ++i) floor.frame(static_cast<float>(kDt));
        ProfiledFloorFrames(floor, frames);
        std::printf("%s: %d frames\n", what.c_str(), frames);
        return 0;
    }
    auto scene = SharedScene();
    if (!scene) return 1;
    std::unique_ptr<Game> game;
    if (what == "menu") {
        game = std::make_unique<Game>(scene);
        game->frames(60);
    } else if (what == "defeat") {
        game = DefeatedRun(scene);
    } else {
        game = CrowdedRun(scene, static_cast<size_t>(std::stoul(what)));
    }
    if (!game) return 1;
    if (hash) {
        FrameHash h;
        for (int i = 0; i < frames; ++i) {
            ProfiledFrames(*game->world, game->clock, 1);
            h.frame(*game);
        }
        std::printf("%s: %d frames, hash %016llx\n", what.c_str(), frames,
                    static_cast<unsigned long long>(h.h));
        return 0;
    }
    ProfiledFrames(*game->world, game->clock, frames);
    std::printf("%s: %d frames, %zu live enemies at the end\n", what.c_str(), frames, game->liveEnemies());
    return 0;
}

// The console's table, then game / floor for each crowd size both measured (each repetition's frame over
// the floor's median, so the spread shows).
class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const std::string arg = r.run_name.args;
            const double perFrame = r.GetAdjustedRealTime();
            if (name == "BM_GameFrame") game_[arg].push_back(perFrame);
            if (name == "BM_FloorFrame") floor_[arg].push_back(perFrame);
        }
    }
    void Finalize() override {
        for (auto& [arg, floors] : floor_) {
            auto g = game_.find(arg);
            if (g == game_.end() || floors.empty()) continue;
            std::sort(floors.begin(), floors.end());
            const double floor = floors[floors.size() / 2];
            std::printf("game / floor at %s enemies:", arg.c_str());
            for (double t : g->second) std::printf(" %.2f", t / floor);
            std::printf("\n");
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, std::vector<double>> game_, floor_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string profile;
    int frames = 600;
    bool hash = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--profile=", 0) == 0) profile = a.substr(10);
        if (a.rfind("--frames=", 0) == 0) frames = std::stoi(a.substr(9));
        if (a == "--hash") hash = true;
    }
    if (!profile.empty()) return Profile(profile, frames, hash);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
