// navmesh_check: the navmesh of a scene as the game builds it at scene load, printed as one line
// "navmesh polygons N vertices V hash H" (H: FNV-1a over every tile's vertices and polygons, as stored).
// Built for the desktop and for the browser: the two lines are equal when both link the same Recast and
// Detour and compile them to the same arithmetic.
// navmesh_check [SCENE]; without SCENE the game's default scene.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <variant>

#include "DetourNavMesh.h"
#include "engine/world.h"
#include "game/game.h"
#include "platform/clock/clock.h"
#include "platform/log/log.h"
#include "platform/platform_run.h"
#include "platform/random/random.h"
#include "platform/store/store.h"
#include "scene/scene_file.h"

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace lh;
    if (argc > 2) {
        std::fprintf(stderr, "usage: navmesh_check [SCENE]\n");
        return 2;
    }
    const std::filesystem::path path = argc == 2 ? std::filesystem::path(argv[1]) : FindDefaultScene();
    RegisterGameClasses();
    auto parsed = SceneFile::ParseFile(path);
    if (auto* e = std::get_if<LoadError>(&parsed)) {
        std::fprintf(stderr, "navmesh_check: %s\n", e->message().c_str());
        return 2;
    }
    auto file = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));

    MemoryStore store;
    ManualClock clock(std::chrono::sys_seconds{std::chrono::seconds{1772366400}}, TimeZone::fixed(0));
    Log log;
    log.setCapture(true);
    Random random;
    PlatformRunOptions options;
    options.clock = &clock;
    options.log = &log;
    PlatformRun run(options);
    {
        World world;
        world.setService<Store>(&store);
        world.setService<Clock>(&clock);
        world.setService<Log>(&log);
        world.setService<Random>(&random);
        run.attach(world);
        world.setSceneBuilder(SceneBuilderFor(file));
        world.loadSceneNow(0);
        if (!run.navigation.ensureBuilt() || !run.navigation.navMesh()) {
            std::fprintf(stderr, "navmesh_check: the scene builds no navmesh\n");
            return 1;
        }
        const dtNavMesh& mesh = *run.navigation.navMesh();
        Fnv fnv;
        long polygons = 0, vertices = 0;
        for (int i = 0; i < mesh.getMaxTiles(); ++i) {
            const dtMeshTile* tile = mesh.getTile(i);
            if (!tile || !tile->header) continue;
            polygons += tile->header->polyCount;
            vertices += tile->header->vertCount;
            fnv.add(tile->verts, sizeof(float) * 3 * tile->header->vertCount);
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                fnv.add(poly.verts, sizeof(poly.verts[0]) * poly.vertCount);
                fnv.add(&poly.vertCount, sizeof(poly.vertCount));
            }
        }
        std::printf("navmesh polygons %ld vertices %ld hash %016llx\n", polygons, vertices,
                    static_cast<unsigned long long>(fnv.h));
    }
    return 0;
}
