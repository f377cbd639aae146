// The physics step on a battle-sized load: 2000 small bodies crossing a 200 x 200 field every frame and
// 200 trigger volumes, once with our grid and once with Bullet's collision world doing the same overlap
// work (broadphase, exact shape tests, new-pair detection). Prints the ratio; ours should be >= 2x faster.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"

// Counts heap allocations, to show the steady-state step allocates nothing.
static std::atomic<long long> g_allocations{0};
// Neither side is inlined, so the compiler never pairs a malloc'd pointer with operator delete or the
// reverse.
__attribute__((noinline)) void* operator new(std::size_t n) {
    // Relaxed order is enough: the counter is a bare tally and no other data is handed between
    // threads through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form must end in the same free as the plain one, since both receive pointers that came
// from malloc above.
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kBodies = 2000;
constexpr int kTriggers = 200;
constexpr float kHalfField = 100.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;

// Each benchmark builds its own Load and moves it as it runs. The fixed seed gives both sides the
// same starting positions, velocities and shapes.
struct Load {
    struct Body {
        glm::vec3 pos, vel;
        bool sphere;
    };
    struct Trigger {
        glm::vec3 pos;
        bool sphere;
        float radius;
        glm::vec3 size;
    };
    std::vector<Body> bodies;
    std::vector<Trigger> triggers;

    // The order of the draws is part of the load: a draw added, dropped or moved changes every
    // value after it, for both benchmarks. Radius and size are both drawn for each trigger though
    // its shape uses just one of them.
    Load() {
        lh::Random rng(2024);
        for (int i = 0; i < kBodies; ++i) {
            Body b;
            b.pos = {rng.range(-kHalfField, kHalfField), 0.5f, rng.range(-kHalfField, kHalfField)};
            b.vel = {rng.range(-6.f, 6.f), 0.0f, rng.range(-6.f, 6.f)};
            // Even indices are spheres and odd ones boxes, so there are 1000 of each.
            b.sphere = i % 2 == 0;
            bodies.push_back(b);
        }
        for (int i = 0; i < kTriggers; ++i) {
            Trigger t;
            t.pos = {rng.range(-kHalfField, kHalfField), 0.0f, rng.range(-kHalfField, kHalfField)};
            t.sphere = i % 2 == 0;
            t.radius = rng.range(2.f, 5.f);
            t.size = {rng.range(3.f, 8.f), 3.0f, rng.range(3.f, 8.f)};
            triggers.push_back(t);
        }
    }

    // A body may pass the edge by one step before it turns, at most 6 / 60 = 0.1 units. For
    // example x = 99.95 with speed 6 goes to 100.05, the speed becomes -6, and the next call
    // brings it back to about 99.95.
    static void move(Body& b) {
        b.pos += b.vel * kDt;
        if (b.pos.x < -kHalfField || b.pos.x > kHalfField) b.vel.x = -b.vel.x;
        if (b.pos.z < -kHalfField || b.pos.z > kHalfField) b.vel.z = -b.vel.z;
    }
};

// ---------------------------------------------------------------- ours

class EnterCounter : public lh::Component {
    LH_COMPONENT(EnterCounter)
public:
    // Points at the benchmark's own total, shared by all the triggers. It must be set before the
    // first physics step, because OnTriggerEnter writes through it unchecked.
    long long* count = nullptr;
    void OnTriggerEnter(lh::GameObject&) override { ++*count; }
};

void BM_OurGrid(benchmark::State& state) {
    Load load;
    lh::World world;
    lh::Physics physics;
    physics.attach(world);
    long long enters = 0;
    std::vector<lh::GameObject*> bodies;
    for (const auto& t : load.triggers) {
        lh::GameObject& o = world.createObject("trigger");
        o.transform().localPosition = t.pos;
        if (t.sphere) {
            auto* v = o.AddComponent<lh::SphereVolume>();
            v->radius = t.radius;
            v->isTrigger = true;
        } else {
            auto* v = o.AddComponent<lh::BoxVolume>();
            // The full edge lengths go in here, while the Bullet side halves the same values for
            // its half extents.
            v->size = t.size;
            v->isTrigger = true;
        }
        o.AddComponent<EnterCounter>()->count = &enters;  // trigger side only, as Bullet's count
    }
    for (const auto& b : load.bodies) {
        lh::GameObject& o = world.createObject("body");
        o.transform().localPosition = b.pos;
        // Both shapes are one unit across: a sphere of radius 0.5 or a unit cube. The Bullet side
        // must keep the same sizes for the overlap counts to be comparable.
        if (b.sphere)
            o.AddComponent<lh::SphereVolume>()->radius = 0.5f;
        else
            o.AddComponent<lh::BoxVolume>()->size = glm::vec3(1.0f);
        // Entry i here belongs to load.bodies[i]; the frame loop relies on the two lists having
        // the same order.
        bodies.push_back(&o);
    }
    world.awakePending();
    // Warm up until the buffers have grown to their working size.
    for (int i = 0; i < kWarmUpFrames; ++i) physics.step(world);

    // The first warm-up step reports the pairs that overlap from the start. Clearing the total
    // leaves just the enters of the timed frames.
    enters = 0;
    long long overlaps = 0, rebucketed = 0;
    // Read after set-up and warm-up, so their allocations stay out of the result. The counter
    // covers the whole process, not the physics code alone.
    long long allocsBefore = g_allocations.load();
    for (auto _ : state) {
        // Moving the bodies is inside the timed loop on both sides, so it adds a like cost to
        // each.
        for (size_t i = 0; i < bodies.size(); ++i) {
            Load::move(load.bodies[i]);
            bodies[i]->transform().localPosition = load.bodies[i].pos;
        }
        physics.step(world);
        overlaps += static_cast<long long>(physics.stats().overlaps);
        rebucketed += static_cast<long long>(physics.stats().rebucketed);
    }
    // The library picks the number of iterations, so the totals are divided by it to compare runs
    // of different length. 30 allocations in 1000 frames would show as 0.03.
    const double frames = static_cast<double>(state.iterations());
    state.counters["overlaps"] = static_cast<double>(overlaps) / frames;
    state.counters["rebucketed"] = static_cast<double>(rebucketed) / frames;
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - allocsBefore) / frames;
    state.counters["enters/frame"] = static_cast<double>(enters) / frames;
}

// ---------------------------------------------------------------- Bullet

void BM_BulletCollisionWorld(benchmark::State& state) {
    Load load;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld cw(&dispatcher, &broadphase, &config);
    btSphereShape bodySphere(0.5f);
    btBoxShape bodyBox(btVector3(0.5f, 0.5f, 0.5f));
    // Bullet's objects hold plain pointers to their shapes, so the shapes are owned here and must
    // outlive their use by the world.
    std::vector<std::unique_ptr<btCollisionShape>> triggerShapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Bodies pair only with triggers, triggers with everything: the pairs our grid tests.
    const int bodyGroup = 1, triggerGroup = 2;

    for (size_t i = 0; i < load.triggers.size(); ++i) {
        const auto& t = load.triggers[i];
        // btBoxShape takes half extents: a trigger of size 4 x 3 x 6 becomes 2 x 1.5 x 3.
        if (t.sphere)
            triggerShapes.push_back(std::make_unique<btSphereShape>(t.radius));
        else
            triggerShapes.push_back(
                std::make_unique<btBoxShape>(btVector3(t.size.x, t.size.y, t.size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(triggerShapes.back().get());
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        o->getWorldTransform().setOrigin(btVector3(t.pos.x, t.pos.y, t.pos.z));
        o->setUserIndex(static_cast<int>(i));
        // Bullet keeps a pair when each side's group is in the other's mask. Trigger and body pass
        // (2 & 2 and 1 & 3), while two bodies fail (1 & 2 is 0).
        cw.addCollisionObject(o.get(), triggerGroup, bodyGroup | triggerGroup);
        objects.push_back(std::move(o));
    }
    std::vector<btCollisionObject*> bodies;
    for (size_t i = 0; i < load.bodies.size(); ++i) {
        const auto& b = load.bodies[i];
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(b.sphere ? static_cast<btCollisionShape*>(&bodySphere) : &bodyBox);
        o->getWorldTransform().setOrigin(btVector3(b.pos.x, b.pos.y, b.pos.z));
        // Triggers hold indices 0 to 199 and bodies start at 200, so no two objects share an index
        // and a pair of indices names one pair of objects.
        o->setUserIndex(static_cast<int>(load.triggers.size() + i));
        cw.addCollisionObject(o.get(), bodyGroup, triggerGroup);
        // A second, non-owning list of the bodies alone, in load order. The objects sit on the
        // heap, so these pointers stay valid when the owning vector grows.
        bodies.push_back(o.get());
        objects.push_back(std::move(o));
    }

    std::vector<uint64_t> pairs, previous;
    long long enters = 0;
    auto collide = [&] {
        // Refreshes the bounding boxes from the transforms, finds candidate pairs and runs the
        // exact shape tests, which leave their results in the dispatcher's manifolds.
        cw.performDiscreteCollisionDetection();
        pairs.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            // A manifold alone doesn't prove an overlap: Bullet also keeps points a small distance
            // apart. One point at distance zero or less is needed.
            bool touching = false;
            for (int c = 0; c < pm->getNumContacts() && !touching; ++c)
                touching = pm->getContactPoint(c).getDistance() <= 0.0f;
            if (!touching) continue;
            uint32_t a = static_cast<uint32_t>(pm->getBody0()->getUserIndex());
            uint32_t b = static_cast<uint32_t>(pm->getBody1()->getUserIndex());
            // The smaller index goes first, so a pair gives the same key whichever way round
            // Bullet stores it.
            if (a > b) std::swap(a, b);
            // Trigger 5 with body 203 gives 5 in the upper 32 bits and 203 in the lower.
            pairs.push_back((uint64_t{a} << 32) | b);
        }
        // The walk below moves forward through both lists once, which works just when both are
        // sorted.
        std::sort(pairs.begin(), pairs.end());
        // New pairs, as our step finds them.
        auto p = previous.begin();
        // With previous {3, 7} and pairs {3, 5, 9}, 3 is matched, 5 stops at 7 and is new, and 9
        // runs to the end and is new, so two enters are added.
        for (uint64_t k : pairs) {
            while (p != previous.end() && *p < k) ++p;
            if (p == previous.end() || *p != k) ++enters;
        }
        // Keeps this frame's sorted keys for the next call and hands the older buffer back for
        // reuse, so no copy is made.
        previous.swap(pairs);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) collide();

    enters = 0;
    long long overlaps = 0;
    long long allocsBefore = g_allocations.load();
    for (auto _ : state) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            Load::move(load.bodies[i]);
            const glm::vec3& p = load.bodies[i].pos;
            bodies[i]->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
        }
        collide();
        // After the swap in collide, previous holds the pairs of the frame just tested.
        overlaps += static_cast<long long>(previous.size());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["overlaps"] = static_cast<double>(overlaps) / frames;
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - allocsBefore) / frames;
    state.counters["enters/frame"] = static_cast<double>(enters) / frames;
    // The objects are destroyed before the world, being declared after it, so the world must let
    // go of them first.
    for (auto& o : objects) cw.removeCollisionObject(o.get());
}

BENCHMARK(BM_OurGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCollisionWorld)->Unit(benchmark::kMicrosecond);

// Keeps the per-frame times so main can print the ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as means are left out. The time is a total in seconds, so it is
        // divided by the iterations; a later run of the same name replaces the earlier one.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.seconds.find("BM_OurGrid");
    auto bullet = reporter.seconds.find("BM_BulletCollisionWorld");
    // A filter on the command line can leave either benchmark out; then there is no ratio to
    // print.
    if (ours != reporter.seconds.end() && bullet != reporter.seconds.end() && ours->second > 0) {
        // Above 1 means our step is quicker: 300 us against 100 us gives 3.00 and meets the
        // target. A missed target is just printed and doesn't change the exit code.
        double ratio = bullet->second / ours->second;
        std::printf(
            "physics step, %d bodies + %d triggers: ours %.1f us, Bullet %.1f us, Bullet/ours = %.2fx "
            "(target >= 2x: %s)\n",
            kBodies, kTriggers, ours->second * 1e6, bullet->second * 1e6, ratio,
            ratio >= 2.0 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
