// Per-frame cost of moving 100, 500 and 1000 agents down two lanes: our navigation step beside Detour's
// crowd on the same navmesh, same agents, same destinations (crowd obstacle avoidance off), in two setups.
// Both write the agents' positions back to their scene objects, as the game needs.
// Episodes of 300 frames (5 s), reset untimed, so every measured frame has everyone walking.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "engine/world.h"
#include "platform/log/log.h"
#include "platform/navigation/nav_components.h"
#include "platform/navigation/navigation.h"
#include "platform/random/random.h"

using namespace lh;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kEpisode = 300;
constexpr float kSpeed = 3.5f, kAccel = 8.0f, kRadius = 0.5f;

struct Placement {
    glm::vec3 start, goal;
};

// A 100 x 100 battlefield: two 20-unit lanes (x in [-35, -15] and [15, 35]) between three long blocks,
// rocks in each lane, an open spawn end at z < -40 and the base end at z > 40.
struct Battlefield {
    World world;
    Navigation nav;
    std::vector<NavMeshAgent*> agents;
    std::vector<Placement> places;

    explicit Battlefield(int count) {
        defaultLog().setCapture(true);
        nav.attach(world);
        box<NavGround>({0, 0, 0}, {100, 0, 100});
        box<NavObstacle>({0, 1, 0}, {30, 2, 80});
        box<NavObstacle>({-42.5f, 1, 0}, {15, 2, 80});
        box<NavObstacle>({42.5f, 1, 0}, {15, 2, 80});
        for (float lane : {-25.0f, 25.0f}) {
            box<NavObstacle>({lane - 4, 1, -20}, {4, 2, 4});
            box<NavObstacle>({lane + 5, 1, 0}, {4, 2, 4});
            box<NavObstacle>({lane - 3, 1, 20}, {4, 2, 4});
        }
        Random rng(7);
        for (int i = 0; i < count; ++i) {
            const float lane = (i % 2) ? 25.0f : -25.0f;
            Placement p;
            // Spread along the first two thirds of the lane so nobody arrives within an episode.
            p.start = {lane + rng.range(-9.0f, 9.0f), 0.0f, rng.range(-46.0f, 20.0f)};
            p.goal = {lane + rng.range(-8.0f, 8.0f), 0.0f, 47.0f};
            places.push_back(p);
            GameObject& o = world.createObject("enemy");
            o.transform().localPosition = p.start;
            auto* a = o.AddComponent<NavMeshAgent>();
            a->setSpeed(kSpeed);
            a->setAcceleration(kAccel);
            a->setAngularSpeed(120.0f);
            a->setRadius(kRadius);
            agents.push_back(a);
        }
        world.awakePending();
        nav.Build();
    }
    ~Battlefield() { nav.detach(world); }

    template <class C>
    void box(glm::vec3 centre, glm::vec3 size) {
        auto* c = world.createObject("shape").AddComponent<C>();
        c->center = centre;
        c->size = size;
    }
};

void resetOurs(Battlefield& f) {
    for (size_t i = 0; i < f.agents.size(); ++i) {
        f.agents[i]->Warp(f.places[i].start);
        f.agents[i]->SetDestination(f.places[i].goal);
    }
}

void BM_Ours(benchmark::State& state) {
    Battlefield f(static_cast<int>(state.range(0)));
    resetOurs(f);
    int frame = 0;
    for (auto _ : state) {
        f.nav.update(kDt);
        if (++frame == kEpisode) {
            state.PauseTiming();
            resetOurs(f);
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["navmesh_build_ms"] = f.nav.lastBuildMs();
    state.counters["polygons"] = f.nav.polygonCount();
}

struct Crowd {
    dtCrowd* crowd = dtAllocCrowd();
    ~Crowd() { dtFreeCrowd(crowd); }
};

// The crowd as its documentation suggests setting it up, and a lean one whose neighbour range matches
// our separation reach (two radii) and which skips the path shortcuts and re-plans.
struct CrowdSetup {
    float queryRange;
    unsigned char flags;
};
constexpr CrowdSetup kStandardCrowd{kRadius * 8.0f, DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION |
                                                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO};
constexpr CrowdSetup kLeanCrowd{kRadius * 2.0f, DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION};

void resetCrowd(Battlefield& f, dtCrowd& crowd, const CrowdSetup& setup) {
    for (int i = 0; i < crowd.getAgentCount(); ++i)
        if (crowd.getAgent(i)->active) crowd.removeAgent(i);
    dtCrowdAgentParams ap{};
    ap.radius = kRadius;
    ap.height = 2.0f;
    ap.maxAcceleration = kAccel;
    ap.maxSpeed = kSpeed;
    ap.collisionQueryRange = setup.queryRange;
    ap.pathOptimizationRange = kRadius * 30.0f;
    ap.separationWeight = 2.0f;
    ap.updateFlags = setup.flags;
    ap.obstacleAvoidanceType = 0;
    const dtNavMeshQuery* q = crowd.getNavMeshQuery();
    const float ext[3] = {4, 4, 4};
    for (const Placement& p : f.places) {
        dtPolyRef ref = 0;
        float onMesh[3];
        q->findNearestPoly(&p.start.x, ext, crowd.getFilter(0), &ref, onMesh);
        const int idx = crowd.addAgent(onMesh, &ap);
        q->findNearestPoly(&p.goal.x, ext, crowd.getFilter(0), &ref, onMesh);
        if (idx >= 0) crowd.requestMoveTarget(idx, ref, onMesh);
    }
    // Path requests queue inside the crowd; walk untimed until every agent has its path.
    for (int k = 0; k < 600; ++k) {
        bool pending = false;
        for (int i = 0; i < crowd.getAgentCount(); ++i) {
            const dtCrowdAgent* a = crowd.getAgent(i);
            pending |= a->active && a->targetState != DT_CROWDAGENT_TARGET_VALID;
        }
        if (!pending) break;
        crowd.update(kDt, nullptr);
    }
}

void runCrowd(benchmark::State& state, const CrowdSetup& setup) {
    const int n = static_cast<int>(state.range(0));
    Battlefield f(n);
    Crowd c;
    if (!f.nav.navMesh() || !c.crowd->init(n, kRadius, f.nav.navMesh())) {
        state.SkipWithError("crowd setup failed");
        return;
    }
    // The crowd's own agents replace ours: ours are switched off so only the crowd moves the objects.
    for (NavMeshAgent* a : f.agents) a->SetEnabled(false);
    resetCrowd(f, *c.crowd, setup);
    int frame = 0;
    for (auto _ : state) {
        c.crowd->update(kDt, nullptr);
        for (int i = 0; i < n; ++i) {
            const float* p = c.crowd->getAgent(i)->npos;
            f.agents[i]->transform().setPosition({p[0], p[1], p[2]});
        }
        if (++frame == kEpisode) {
            state.PauseTiming();
            resetCrowd(f, *c.crowd, setup);
            frame = 0;
            state.ResumeTiming();
        }
    }
}

void BM_DetourCrowd(benchmark::State& state) {
    runCrowd(state, kStandardCrowd);
}
void BM_DetourCrowdLean(benchmark::State& state) {
    runCrowd(state, kLeanCrowd);
}

BENCHMARK(BM_Ours)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetourCrowd)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetourCrowdLean)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then per-frame milliseconds side by side with the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                micros_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void summary() const {
        std::printf("\nms per frame   ours   crowd  crowd/ours   lean crowd  lean/ours   target (ours)\n");
        for (int n : {100, 500, 1000}) {
            const std::string s = "/" + std::to_string(n);
            const double ours = ms("BM_Ours" + s), crowd = ms("BM_DetourCrowd" + s),
                         lean = ms("BM_DetourCrowdLean" + s);
            if (ours <= 0.0) continue;
            const char* target = n == 500 ? "0.100" : n == 1000 ? "0.200" : "-";
            std::printf("%5d agents %7.4f %7.3f %10.1fx %12.3f %9.1fx   %s\n", n, ours, crowd, crowd / ours,
                        lean, lean / ours, target);
        }
    }

private:
    double ms(const std::string& name) const {
        auto it = micros_.find(name);
        return it == micros_.end() ? 0.0 : it->second / 1000.0;
    }
    std::map<std::string, double> micros_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();
    benchmark::Shutdown();
    return 0;
}
