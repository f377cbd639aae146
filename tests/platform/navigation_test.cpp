// Navigation agents on a real Recast/Detour mesh, stepped frame by frame at 1/60 s: paths round obstacles,
// stop and resume, speed changes, time scale 0, disabled agents, arrival, separation, snapping, rebuilds.
#include "platform/navigation/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/world.h"
#include "platform/log/log.h"
#include "platform/navigation/nav_components.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;

float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class NavTest : public ::testing::Test {
protected:
    NavTest() {
        defaultLog().setCapture(true);
        defaultLog().clearLines();
        nav.attach(world);
    }
    ~NavTest() override {
        nav.detach(world);
        defaultLog().setCapture(false);
    }

    GameObject& ground(glm::vec3 center, glm::vec3 size) {
        GameObject& o = world.createObject("ground");
        auto* g = o.AddComponent<NavGround>();
        g->center = center;
        g->size = size;
        return o;
    }
    GameObject& obstacle(glm::vec3 center, glm::vec3 size) {
        GameObject& o = world.createObject("obstacle");
        auto* b = o.AddComponent<NavObstacle>();
        b->center = center;
        b->size = size;
        return o;
    }
    NavMeshAgent& agent(glm::vec3 pos, float speed = 4.0f, float radius = 0.5f) {
        GameObject& o = world.createObject("agent");
        o.transform().localPosition = pos;
        auto* a = o.AddComponent<NavMeshAgent>();
        a->setSpeed(speed);
        a->setRadius(radius);
        return *a;
    }
    // A 40 x 40 field centred on the origin.
    void field() { ground({0, 0, 0}, {40, 0, 40}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    static glm::vec3 pos(const NavMeshAgent& a) { return a.transform().position(); }

    World world;
    Navigation nav;
};

// ---------------------------------------------------------------- paths and obstacles

TEST_F(NavTest, WalksRoundAWallWithoutEverEnteringIt) {
    field();
    obstacle({0, 1, 0}, {2, 2, 30});  // wall x in [-1, 1], z in [-15, 15]; the way round is past |z| = 15
    NavMeshAgent& a = agent({-10, 0, 0});
    world.awakePending();
    const glm::vec3 goal{10, 0, 0};
    ASSERT_TRUE(a.SetDestination(goal));
    EXPECT_GT(a.remainingDistance(), 35.0f);  // round the wall, not the 20 units straight through

    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav.findPath({-10, 0, 0}, goal, corners));
    EXPECT_GE(corners.size(), 4u);

    float farthestZ = 0.0f;
    glm::vec3 prev = pos(a);
    for (int i = 0; i < 900 && a.hasPath(); ++i) {
        frames(1);
        const glm::vec3 p = pos(a);
        // Sample the frame's move so a hop across the wall would show too.
        for (int s = 0; s <= 4; ++s) {
            const glm::vec3 q = prev + (p - prev) * (s / 4.0f);
            ASSERT_FALSE(std::abs(q.x) < 1.0f && std::abs(q.z) < 15.0f) << "inside the wall at frame " << i;
        }
        farthestZ = std::max(farthestZ, std::abs(p.z));
        prev = p;
    }
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(flatDistance(pos(a), goal), 0.01f);
    EXPECT_GT(farthestZ, 15.0f);
}

// Sending an agent again where it is already going keeps its path only while that path is still the plan
// from where it stands; after a reset, an arrival or a push off its line it is planned anew.
TEST_F(NavTest, TheSameDestinationAgainIsPlannedFromWhereTheAgentNowStands) {
    field();
    obstacle({0, 1, 0}, {2, 2, 30});  // the way round is past z = 15 or z = -15, whichever is nearer
    const glm::vec3 goal{10, 0, 0};
    auto pathLength = [&](const glm::vec3& from) {
        std::vector<glm::vec3> corners;
        EXPECT_TRUE(nav.findPath(from, goal, corners));
        float l = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) l += glm::distance(corners[i - 1], corners[i]);
        return l;
    };

    // An agent that cannot walk (speed 0) is shoved from just north of the wall's middle to just south of it
    // by a held neighbour: its stored path still goes round the north end, the one from where it stands now
    // goes round the south end.
    NavMeshAgent& shoved = agent({-10, 0, 0.3f}, 0.0f, 0.5f);
    NavMeshAgent& post = agent({-10, 0, 1.2f}, 0.0f, 1.0f);
    world.awakePending();
    post.Stop();
    ASSERT_TRUE(shoved.SetDestination(goal));
    const float north = shoved.remainingDistance();
    EXPECT_NEAR(north, pathLength(pos(shoved)), 1e-3f);
    frames(90);
    ASSERT_LT(pos(shoved).z, -0.1f);
    ASSERT_TRUE(shoved.hasPath());
    ASSERT_TRUE(shoved.SetDestination(goal));
    EXPECT_NEAR(shoved.remainingDistance(), pathLength(pos(shoved)), 1e-3f);
    EXPECT_GT(std::abs(shoved.remainingDistance() - north), 0.1f);

    // Reset, or walked to the end: the same destination gives a path again.
    shoved.ResetPath();
    ASSERT_TRUE(shoved.SetDestination(goal));
    EXPECT_TRUE(shoved.hasPath());
    NavMeshAgent& walker = agent({-10, 0, 10});
    world.awakePending();
    ASSERT_TRUE(walker.SetDestination({-10, 0, 12}));
    frames(120);
    ASSERT_FALSE(walker.hasPath());
    ASSERT_TRUE(walker.SetDestination({-10, 0, 12}));
    EXPECT_TRUE(walker.hasPath());
}

TEST_F(NavTest, LanesBetweenObstaclesLeadEveryAgentToTheBase) {
    // Two lane corridors joined at both ends, with a block between them.
    ground({0, 0, 0}, {30, 0, 60});
    obstacle({0, 1, 0}, {14, 2, 44});
    obstacle({-13, 1, 0}, {4, 2, 44});
    obstacle({13, 1, 0}, {4, 2, 44});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i)
        agents.push_back(&agent({(i % 2 ? 9.0f : -9.0f), 0, -27.0f + (i / 2) * 1.5f}));
    world.awakePending();
    const glm::vec3 base{0, 0, 27};
    for (NavMeshAgent* a : agents) {
        ASSERT_TRUE(a->SetDestination(base));
        a->setStoppingDistance(2.0f);  // they crowd round the base, not onto one point
    }
    frames(60 * 25);
    for (NavMeshAgent* a : agents) {
        const glm::vec3 p = pos(*a);
        EXPECT_LT(flatDistance(p, base), 4.0f);
        EXPECT_TRUE(nav.walkable(p));
    }
}

// ---------------------------------------------------------------- stop, resume, speed, time

TEST_F(NavTest, StopHoldsTheAgentAndResumeWalksOnAlongTheSamePath) {
    field();
    obstacle({0, 1, 0}, {2, 2, 30});
    NavMeshAgent& a = agent({-10, 0, 0});
    world.awakePending();
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    frames(60);
    a.Stop();
    EXPECT_TRUE(a.isStopped());
    const glm::vec3 held = pos(a);
    const float remaining = a.remainingDistance();
    frames(120);
    EXPECT_EQ(pos(a), held);
    EXPECT_EQ(a.velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(a.hasPath());
    EXPECT_FLOAT_EQ(a.remainingDistance(), remaining);

    // A new destination while stopped replaces the path but does not start the agent.
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    frames(10);
    EXPECT_EQ(pos(a), held);

    a.Resume();
    frames(1);
    EXPECT_GT(flatDistance(pos(a), held), 0.05f);
    EXPECT_LT(a.remainingDistance(), remaining);
    frames(900);
    EXPECT_LT(flatDistance(pos(a), {10, 0, 0}), 0.01f);
}

TEST_F(NavTest, ASpeedChangeAppliesInTheNextFrame) {
    struct Case {
        float accel, before, after;
    };
    const Case cases[] = {{0.0f, 4.0f, 1.0f}, {8.0f, 4.0f, 1.0f}, {0.0f, 1.0f, 3.0f}};
    field();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "accel " << c.accel << " speed " << c.before << " -> " << c.after);
        NavMeshAgent& a = agent({-15, 0, 5.0f * (&c - cases)}, c.before);
        a.setAcceleration(c.accel);
        world.awakePending();
        ASSERT_TRUE(a.SetDestination({15, 0, 5.0f * (&c - cases)}));
        frames(90);  // up to speed
        glm::vec3 p0 = pos(a);
        frames(1);
        EXPECT_NEAR(flatDistance(pos(a), p0), c.before * kDt, 1e-4);
        a.setSpeed(c.after);
        p0 = pos(a);
        frames(1);
        EXPECT_NEAR(flatDistance(pos(a), p0), c.after * kDt, 1e-4);
        EXPECT_NEAR(glm::length(a.velocity()), c.after, 1e-4);
        a.gameObject().SetActive(false);  // out of the next case's way
    }
}

TEST_F(NavTest, AccelerationRampsTheSpeedUp) {
    field();
    NavMeshAgent& a = agent({-15, 0, 0}, 4.0f);
    a.setAcceleration(8.0f);
    world.awakePending();
    ASSERT_TRUE(a.SetDestination({15, 0, 0}));
    frames(15);  // 0.25 s at 8 u/s^2: 2 u/s
    EXPECT_NEAR(glm::length(a.velocity()), 2.0f, 0.05f);
    frames(30);
    EXPECT_NEAR(glm::length(a.velocity()), 4.0f, 1e-4);
}

TEST_F(NavTest, TimeScaleZeroHoldsEveryoneAndTimeScaleTwoDoublesTheStep) {
    field();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 4; ++i) agents.push_back(&agent({-15, 0, -6.0f + 4.0f * i}, 3.0f));
    world.awakePending();
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(pos(*a) + glm::vec3(30, 0, 0)));
    frames(20);
    std::vector<glm::vec3> before;
    for (NavMeshAgent* a : agents) before.push_back(pos(*a));
    world.time().timeScale = 0.0f;
    frames(60);
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(pos(*agents[i]), before[i]);

    world.time().timeScale = 2.0f;
    frames(1);
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_NEAR(flatDistance(pos(*agents[i]), before[i]), 3.0 * 2 * kDt, 1e-4);
}

// ---------------------------------------------------------------- enable and disable

TEST_F(NavTest, ADisabledAgentNeitherMovesNorPushesOthers) {
    field();
    NavMeshAgent& parked = agent({0, 0, 0});
    NavMeshAgent& walker = agent({-10, 0, 0.3f});
    world.awakePending();
    ASSERT_TRUE(parked.SetDestination({10, 0, 0}));
    frames(1);
    parked.SetEnabled(false);
    const glm::vec3 held = pos(parked);
    EXPECT_FALSE(parked.SetDestination({0, 0, -10}));
    EXPECT_FALSE(parked.hasPath());
    EXPECT_EQ(nav.agentCount(), 1u);

    // The walker's straight line passes 0.3 from the parked agent, well inside two radii: no push may bend
    // it.
    const float lineZ = held.z + 0.3f;
    ASSERT_TRUE(walker.SetDestination({10, 0, lineZ}));
    for (int i = 0; i < 400 && walker.hasPath(); ++i) {
        frames(1);
        ASSERT_NEAR(pos(walker).z, lineZ, 1e-4);
    }
    EXPECT_EQ(pos(parked), held);
    EXPECT_LT(flatDistance(pos(walker), {10, 0, lineZ}), 0.01f);

    // Enabled again it is back on the mesh, with no path of its own.
    parked.SetEnabled(true);
    EXPECT_TRUE(parked.isOnNavMesh());
    EXPECT_FALSE(parked.hasPath());
    frames(30);
    EXPECT_EQ(pos(parked), held);
}

TEST_F(NavTest, AnAgentIsSnappedOntoTheMeshWhenEnabledAndLeftAloneFarFromIt) {
    field();
    NavMeshAgent& above = agent({3, 2.5f, 3});
    NavMeshAgent& edge = agent({20.2f, 0, 0});  // just past the field's edge
    NavMeshAgent& lost = agent({300, 0, 300});
    world.awakePending();
    frames(1);
    EXPECT_NEAR(pos(above).y, 0.0f, 0.3f);
    EXPECT_NEAR(pos(above).x, 3.0f, 1e-3);
    EXPECT_TRUE(above.isOnNavMesh());
    EXPECT_LT(pos(edge).x, 20.0f);
    EXPECT_TRUE(nav.walkable(pos(edge)));

    EXPECT_FALSE(lost.isOnNavMesh());
    EXPECT_FALSE(lost.SetDestination({0, 0, 0}));
    EXPECT_EQ(pos(lost), glm::vec3(300, 0, 300));
    EXPECT_TRUE(defaultLog().contains("is not near the navmesh"));
    // Warp brings it back onto the mesh.
    EXPECT_TRUE(lost.Warp({5, 0, 5}));
    EXPECT_TRUE(lost.isOnNavMesh());
    EXPECT_LT(flatDistance(pos(lost), {5, 0, 5}), 1e-3f);
}

TEST_F(NavTest, ClonesRegisterThemselvesAndDestroyedAgentsLeave) {
    field();
    GameObject& tmpl = world.createObject("enemy", nullptr, true);
    tmpl.AddComponent<NavMeshAgent>()->setSpeed(2.0f);
    world.awakePending();
    EXPECT_EQ(nav.agentCount(), 0u);

    GameObject& c1 = world.Instantiate(tmpl, {-5, 0, 0});
    GameObject& c2 = world.Instantiate(tmpl, {-5, 0, 4});
    EXPECT_EQ(nav.agentCount(), 2u);
    NavMeshAgent* a1 = c1.GetComponent<NavMeshAgent>();
    NavMeshAgent* a2 = c2.GetComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(a1->speed(), 2.0f);
    ASSERT_TRUE(a1->SetDestination({5, 0, 0}));
    ASSERT_TRUE(a2->SetDestination({5, 0, 4}));

    world.Destroy(c1);
    frames(1);
    EXPECT_EQ(nav.agentCount(), 1u);
    const float left = a2->remainingDistance();
    frames(10);
    EXPECT_NEAR(left - a2->remainingDistance(), 2.0f * 10 * kDt, 1e-3);  // the survivor kept its own path
}

// ---------------------------------------------------------------- arrival and separation

TEST_F(NavTest, RemainingDistanceFallsToZeroAtArrival) {
    struct Case {
        float stopping, expectLeft;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{1.5f, 1.5f}}) {
        SCOPED_TRACE(c.stopping);
        World w;
        Navigation n;
        n.attach(w);
        GameObject& g = w.createObject("ground");
        g.AddComponent<NavGround>()->size = {40, 0, 40};
        GameObject& o = w.createObject("agent");
        o.transform().localPosition = {-8, 0, 0};
        auto* a = o.AddComponent<NavMeshAgent>();
        a->setSpeed(4.0f);
        a->setStoppingDistance(c.stopping);
        w.awakePending();
        ASSERT_TRUE(a->SetDestination({8, 0, 0}));
        EXPECT_NEAR(a->remainingDistance(), 16.0f, 0.05f);
        float last = a->remainingDistance();
        int walked = 0;
        while (a->hasPath() && walked < 600) {
            w.step(kDt);
            ++walked;
            ASSERT_LT(a->remainingDistance(), last + 1e-5f);
            last = a->remainingDistance();
        }
        EXPECT_NEAR(walked, (16.0f - c.stopping) / 4.0f * 60.0f, 2.0f);
        EXPECT_NEAR(a->remainingDistance(), c.expectLeft, 1e-3);
        EXPECT_EQ(a->velocity(), glm::vec3(0.0f));
        w.step(kDt);
        EXPECT_NEAR(o.transform().position().x, 8.0f - c.stopping, 1e-3);
        n.detach(w);
    }
}

TEST_F(NavTest, AgentsSentToOnePointDoNotEndOnTopOfEachOther) {
    field();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) agents.push_back(&agent({-10.0f + 4.0f * i, 0, -10}, 4.0f, 0.5f));
    world.awakePending();
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({0, 0, 5}));
    frames(60 * 10);
    float closest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < agents.size(); ++i)
        for (size_t j = i + 1; j < agents.size(); ++j)
            closest = std::min(closest, flatDistance(pos(*agents[i]), pos(*agents[j])));
    EXPECT_GT(closest, 0.8f);  // radii add to 1; the push is light, not a hard contact
    for (NavMeshAgent* a : agents) EXPECT_LT(flatDistance(pos(*a), {0, 0, 5}), 3.0f);
}

// A crowd across many cells of the separation grid, each agent overlapping up to six others (the most whose
// pushes one agent takes), with a few agents held in place: one step moves every free agent by the sum of
// the pushes of its overlapping neighbours (half the overlap each, all of it from a held one), held to its
// speed, and leaves the held ones where they stand. A pair missed or summed twice at any cell border shows
// as one agent off the sum.
TEST_F(NavTest, OneStepPushesEveryAgentByTheSumOfItsOverlaps) {
    field();
    struct Placed {
        NavMeshAgent* agent;
        glm::vec2 at;
        float radius;
        bool held;
    };
    std::vector<Placed> crowd;
    uint32_t seed = 12345;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    auto overlaps = [&crowd](glm::vec2 at, float radius) {
        int n = 0;
        for (const Placed& q : crowd) n += glm::length(at - q.at) < radius + q.radius;
        return n;
    };
    auto fits = [&](glm::vec2 at, float radius) {
        if (overlaps(at, radius) >= 6) return false;
        for (const Placed& q : crowd)
            if (glm::length(at - q.at) < radius + q.radius && overlaps(q.at, q.radius) >= 6) return false;
        return true;
    };
    while (crowd.size() < 120) {
        const glm::vec2 at(-4.0f + 8.0f * unit(), -4.0f + 8.0f * unit());
        const float radius = 0.3f + 0.2f * unit();
        if (!fits(at, radius)) continue;
        crowd.push_back({&agent({at.x, 0, at.y}, 40.0f, radius), at, radius, crowd.size() % 10 == 0});
    }
    world.awakePending();
    for (size_t i = 0; i < crowd.size(); ++i) {
        ASSERT_TRUE(crowd[i].agent->Warp({crowd[i].at.x, 0, crowd[i].at.y}));
        if (crowd[i].held) crowd[i].agent->Stop();
    }
    for (const Placed& p : crowd)
        ASSERT_LT(glm::distance(glm::vec2(pos(*p.agent).x, pos(*p.agent).z), p.at), 1e-5f);
    frames(1);

    int pushed = 0;
    for (const Placed& p : crowd) {
        const glm::vec2 now(pos(*p.agent).x, pos(*p.agent).z);
        if (p.held) {
            EXPECT_EQ(now, p.at);
            continue;
        }
        glm::vec2 push(0.0f);
        for (const Placed& q : crowd) {
            if (&q == &p) continue;
            const glm::vec2 d = p.at - q.at;
            const float rr = p.radius + q.radius, l = glm::length(d);
            if (l < rr) push += d * ((rr - l) / l * (q.held ? 1.0f : 0.5f));
        }
        const float limit = 40.0f * static_cast<float>(kDt);
        if (glm::length(push) > limit) push *= limit / glm::length(push);
        if (glm::length(push) > 0.0f) ++pushed;
        EXPECT_NEAR(now.x, p.at.x + push.x, 1e-4f);
        EXPECT_NEAR(now.y, p.at.y + push.y, 1e-4f);
    }
    EXPECT_GT(pushed, 80);  // the crowd is packed: nearly everyone is pushed, most by several neighbours
}

// A packed crowd, where most agents overlap more than six others: each takes the pushes of the first six
// overlaps in grid order, which is what the crowd's flow depends on. The grid's cells are twice the largest
// radius wide (1 here) from the ground's corner; they are visited row by row, each row's cells from left to
// right, the agents of a cell in the order they joined. The step must give those sums bit for bit: a
// neighbour tested twice, skipped, or taken out of order moves some agent in its last bits. One crowd stands
// in the middle, two against opposite corners, where the cells looked at are clamped to the grid.
TEST_F(NavTest, InAPackedCrowdEachAgentTakesItsFirstSixOverlapsInGridOrder) {
    field();  // its corner is (-20, -20)
    struct Placed {
        NavMeshAgent* agent;
        float radius;
        bool held;
        glm::vec2 at;
    };
    std::vector<Placed> crowd;
    uint32_t seed = 777;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (const glm::vec2 centre : {glm::vec2(0.0f), glm::vec2(-15.5f), glm::vec2(15.5f)}) {
        for (int i = 0; i < 160; ++i) {
            const glm::vec2 at = centre + glm::vec2(-3.7f + 7.4f * unit(), -3.7f + 7.4f * unit());
            const float radius = i == 0 ? 0.5f : 0.3f + 0.2f * unit();
            crowd.push_back({&agent({at.x, 0, at.y}, 40.0f, radius), radius, i % 9 == 4, at});
        }
    }
    // Two on one spot, so that the parting rule is in the sums too.
    crowd.push_back({&agent({1.25f, 0, 1.25f}, 40.0f, 0.4f), 0.4f, false, {}});
    crowd.push_back({&agent({1.25f, 0, 1.25f}, 40.0f, 0.4f), 0.4f, false, {}});
    world.awakePending();
    for (Placed& p : crowd) {
        if (p.held) p.agent->Stop();
        p.at = glm::vec2(pos(*p.agent).x, pos(*p.agent).z);
    }
    frames(1);

    auto cell = [](float v) { return static_cast<int>(std::floor(v + 20.0f)); };
    std::vector<size_t> order(crowd.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const glm::vec2 pa = crowd[a].at, pb = crowd[b].at;
        return cell(pa.y) != cell(pb.y) ? cell(pa.y) < cell(pb.y) : cell(pa.x) < cell(pb.x);
    });
    const float limit = 40.0f * world.time().deltaTime;
    int capped = 0;
    for (size_t i = 0; i < crowd.size(); ++i) {
        const Placed& a = crowd[i];
        const glm::vec2 now(pos(*a.agent).x, pos(*a.agent).z);
        if (a.held) {
            EXPECT_EQ(now, a.at);
            continue;
        }
        const glm::vec2 p = a.at;
        glm::vec2 push(0.0f);
        int found = 0, overlapping = 0;
        for (size_t k : order) {
            const Placed& g = crowd[k];
            if (k == i || std::abs(cell(g.at.y) - cell(p.y)) > 1 || std::abs(cell(g.at.x) - cell(p.x)) > 1)
                continue;
            const float dx = p.x - g.at.x, dz = p.y - g.at.y;
            const float rr = a.radius + g.radius;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= rr * rr) continue;
            ++overlapping;
            if (found == 6) continue;
            ++found;
            const float share = g.held ? 1.0f : 0.5f;
            if (d2 > 1e-12f) {
                const float d = std::sqrt(d2);
                push += glm::vec2(dx, dz) * ((rr - d) / d * share);
            } else {
                push.x += (i < k ? -rr : rr) * share;
            }
        }
        capped += overlapping > 6;
        const float l2 = glm::dot(push, push);
        if (l2 > limit * limit) push *= limit / std::sqrt(l2);
        EXPECT_EQ(now, p + push) << "agent " << i << " with " << overlapping << " overlaps";
    }
    EXPECT_GT(capped, 120);  // the cap is what is being tested
}

TEST_F(NavTest, TwoAgentsOnTheSameSpotPartDeterministically) {
    field();
    NavMeshAgent& a = agent({0, 0, 0});
    NavMeshAgent& b = agent({0, 0, 0});
    world.awakePending();
    frames(60);
    EXPECT_GT(flatDistance(pos(a), pos(b)), 0.9f);
    EXPECT_NEAR(pos(a).z, pos(b).z, 1e-4);
}

TEST_F(NavTest, AStoppedAgentIsPassedRoundNotPushed) {
    field();
    NavMeshAgent& post = agent({0, 0, 0});
    NavMeshAgent& walker = agent({-6, 0, 0.2f});
    world.awakePending();
    post.Stop();
    ASSERT_TRUE(walker.SetDestination({6, 0, 0.2f}));
    const glm::vec3 stand = pos(post);
    EXPECT_LT(flatDistance(stand, {0, 0, 0}), 1e-4f);
    float closest = 10.0f;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        closest = std::min(closest, flatDistance(pos(post), pos(walker)));
    }
    EXPECT_EQ(pos(post), stand);
    EXPECT_GT(closest, 0.5f);
    EXPECT_LT(flatDistance(pos(walker), {6, 0, 0.2f}), 0.5f);
}

// ---------------------------------------------------------------- turning

TEST_F(NavTest, TheObjectTurnsTowardItsMotionAtTheAngularSpeed) {
    field();
    NavMeshAgent& a = agent({-10, 0, 0});  // faces +z, walks +x
    a.setAngularSpeed(90.0f);
    NavMeshAgent& fixed = agent({-10, 0, 6});
    world.awakePending();
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    ASSERT_TRUE(fixed.SetDestination({10, 0, 6}));
    auto yaw = [](const NavMeshAgent& g) {
        const glm::vec3 f = g.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    frames(30);
    EXPECT_NEAR(yaw(a), 45.0f, 1.0f);
    frames(60);
    EXPECT_NEAR(yaw(a), 90.0f, 1e-2);
    EXPECT_NEAR(yaw(fixed), 0.0f, 1e-4);  // no angular speed: rotation left alone
}

// ---------------------------------------------------------------- the mesh

TEST_F(NavTest, TheMeshIsRebuiltWhenObstaclesChange) {
    field();
    world.awakePending();
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav.findPath({-10, 0, 0}, {10, 0, 0}, corners));
    EXPECT_EQ(corners.size(), 2u);
    EXPECT_EQ(nav.buildCount(), 1);
    EXPECT_GT(nav.polygonCount(), 0);
    EXPECT_TRUE(defaultLog().contains("navigation: navmesh of"));

    GameObject& wall = obstacle({0, 1, 0}, {2, 2, 30});
    world.awakePending();
    ASSERT_TRUE(nav.findPath({-10, 0, 0}, {10, 0, 0}, corners));
    EXPECT_GE(corners.size(), 4u);
    EXPECT_EQ(nav.buildCount(), 2);
    EXPECT_FALSE(nav.walkable({0, 0, 0}));

    // A walking agent re-plans when the wall goes away; so does one sent into the wall, which was led to the
    // wall's side and now goes all the way (the point on the mesh nearest a target is found on the new mesh).
    NavMeshAgent& a = agent({-10, 0, 0});
    NavMeshAgent& b = agent({-10, 0, 4});
    world.awakePending();
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    ASSERT_TRUE(b.SetDestination({-0.5f, 0, 4}));
    EXPECT_GT(a.remainingDistance(), 35.0f);
    EXPECT_LT(b.remainingDistance(), 9.0f);
    wall.SetActive(false);
    frames(1);
    EXPECT_NEAR(a.remainingDistance(), 20.0f - 4.0f * kDt, 0.05f);
    EXPECT_NEAR(b.remainingDistance(), 9.5f - 4.0f * kDt, 0.05f);
}

TEST_F(NavTest, NoGroundMeansNoMeshAndAClearLogLine) {
    NavMeshAgent& a = agent({0, 0, 0});
    GameObject& flat = world.createObject("flat");
    flat.AddComponent<NavGround>()->size = {10, 0, 0};  // no depth
    world.awakePending();
    frames(2);
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_FALSE(a.SetDestination({1, 0, 1}));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(defaultLog().contains("ground 'flat' has no area"));
    EXPECT_TRUE(defaultLog().contains("navigation: no navmesh: no walkable ground"));
    EXPECT_EQ(nav.buildCount(), 0);
}

TEST_F(NavTest, BadValuesGetSafeDefaults) {
    field();
    NavMeshAgent& a = agent({0, 0, 0});
    world.awakePending();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a.SetDestination({nan, 0, 0}));
    EXPECT_FALSE(a.SetDestination({0, 0, std::numeric_limits<float>::infinity()}));
    a.setSpeed(-3.0f);
    EXPECT_EQ(a.speed(), 0.0f);
    a.setRadius(nan);
    EXPECT_EQ(a.radius(), 0.0f);
    ASSERT_TRUE(a.SetDestination({5, 0, 0}));
    const glm::vec3 start = pos(a);
    frames(30);
    EXPECT_EQ(pos(a), start);  // speed 0 stands still
    EXPECT_TRUE(a.hasPath());
}

TEST_F(NavTest, AnUnreachableTargetLeadsToTheNearestReachablePoint) {
    ground({-10, 0, 0}, {10, 0, 10});
    ground({10, 0, 0}, {10, 0, 10});  // a separate island
    NavMeshAgent& a = agent({-12, 0, 0});
    world.awakePending();
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    frames(60 * 5);
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(pos(a).x, -5.0f + 0.01f);
    EXPECT_GT(pos(a).x, -6.0f);
}

}  // namespace
