// What a scripted `expect` costs on the default scene twenty seconds into a battle: reading one path of
// the live state (DumpAt), against its peer, the whole dump built and then searched (DumpState + JsonAt),
// which is how every expect used to read. BM_ThousandExpects is a play's worth: 1000 expects over the
// paths plays write most, one after another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "game/game.h"
#include "game/screens/menu_ui.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/platform_run.h"
#include "platform/random/random.h"
#include "platform/store/store.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;

const std::vector<std::string> kPaths = {
    "single.Wallet._money",
    R"(objects["Base"].MainBuild.health)",
    "counts.Enemy",
    R"(statics["Spawn.isStop"])",
    R"(objects["Canvas/GameScreen"].activeInHierarchy)",
    "all.Enemy[0]._health",
    "store._money",
    "analytics[-1].params.level_number",
};

// The default scene with the app's platform, a run started from the menu and twenty seconds played.
struct Battle {
    MemoryStore store;
    Log log;
    Random random{1};
    ManualClock clock{std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000}}, TimeZone::fixed(0)};
    std::unique_ptr<PlatformRun> run;
    World world;

    Battle() {
        log.setCapture(true);
        defaultLog().setCapture(true);
        RegisterGameClasses();
        ClassRegistry::instance().resetAllStatics();
        auto parsed = SceneFile::ParseFile(FindDefaultScene());
        if (auto* e = std::get_if<LoadError>(&parsed)) {
            std::fprintf(stderr, "bench_dump: %s\n", e->message().c_str());
            return;
        }
        auto scene = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
        store.setInt("TutorialUI", 1);
        world.makeCurrent();
        world.setService<Store>(&store);
        world.setService<Log>(&log);
        world.setService<Random>(&random);
        world.setService<Clock>(&clock);
        PlatformRunOptions o;
        o.clock = &clock;
        o.log = &log;
        run = std::make_unique<PlatformRun>(o);
        run->attach(world);
        world.setSceneBuilder(SceneBuilderFor(scene));
        world.loadSceneNow(0);
        world.step(kDt);
        if (MenuUI* menu = world.FindObjectOfType<MenuUI>()) menu->StartGame();
        for (int i = 0; i < 20 * 60; ++i) world.step(kDt);
    }
    ~Battle() { world.destroyAll(); }

    DumpContext context() {
        DumpContext ctx = DumpContext::FromWorld(world);
        ctx.store = store.entries();
        for (const auto& e : run->analytics.events()) ctx.analytics.push_back(e);
        return ctx;
    }
};

Battle& TheBattle() {
    static Battle b;
    return b;
}

void BM_ExpectOnePath(benchmark::State& state) {
    Battle& b = TheBattle();
    size_t i = 0;
    for (auto _ : state) {
        std::string error;
        DumpContext ctx = b.context();
        benchmark::DoNotOptimize(DumpAt(b.world, ctx, kPaths[i++ % kPaths.size()], error));
    }
}
BENCHMARK(BM_ExpectOnePath)->Unit(benchmark::kMicrosecond);

// Each path alone, in the order of kPaths.
void BM_ExpectPath(benchmark::State& state) {
    Battle& b = TheBattle();
    const std::string& path = kPaths[static_cast<size_t>(state.range(0))];
    state.SetLabel(path);
    for (auto _ : state) {
        std::string error;
        DumpContext ctx = b.context();
        benchmark::DoNotOptimize(DumpAt(b.world, ctx, path, error));
    }
}
BENCHMARK(BM_ExpectPath)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_ExpectThroughTheWholeDump(benchmark::State& state) {
    Battle& b = TheBattle();
    size_t i = 0;
    for (auto _ : state) {
        DumpJson whole = DumpState(b.world, b.context());
        benchmark::DoNotOptimize(*JsonAt(whole, kPaths[i++ % kPaths.size()]).value);
    }
}
BENCHMARK(BM_ExpectThroughTheWholeDump)->Unit(benchmark::kMillisecond);

void BM_ThousandExpects(benchmark::State& state) {
    Battle& b = TheBattle();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            std::string error;
            DumpContext ctx = b.context();
            benchmark::DoNotOptimize(
                DumpAt(b.world, ctx, kPaths[static_cast<size_t>(i) % kPaths.size()], error));
        }
    }
}
BENCHMARK(BM_ThousandExpects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
