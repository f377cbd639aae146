// Particle effects in game time: emission, lifetime, the ground, hits on bodies and seeded replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;
using Names = std::vector<std::string>;

class HitLog : public Component {
    LH_COMPONENT(HitLog)
public:
    Names hits;
    std::function<void(GameObject&)> onHit;
    void OnParticleHit(GameObject& other) override {
        hits.push_back(other.name);
        if (onHit) onHit(other);
    }
};

class ParticlesTest : public ::testing::Test {
protected:
    ParticlesTest() {
        physics.attach(world);
        particles.attach(world);
    }

    // An emitter one unit above the ground aiming along +x, with a volume of its own in the way.
    ParticleEffect& nozzle(glm::vec3 pos = {0, 1, 0}) {
        GameObject& o = world.createObject("nozzle");
        o.transform().localPosition = pos;
        auto* own = o.AddComponent<SphereVolume>();
        own->radius = 0.5f;
        own->center = {2, 0, 0};
        log = o.AddComponent<HitLog>();
        auto* e = o.AddComponent<ParticleEffect>();
        e->direction = {1, 0, 0};
        e->speed = 20.0f;
        e->lifetime = 3.0f;
        e->collision = true;
        return *e;
    }
    GameObject& body(const std::string& name, glm::vec3 pos, int layer = kLayerDefault) {
        GameObject& o = world.createObject(name);
        o.transform().localPosition = pos;
        auto* b = o.AddComponent<BoxVolume>();
        b->size = {1, 3, 3};
        b->layer = layer;
        return o;
    }
    void frame(int n = 1) {
        world.awakePending();
        for (int i = 0; i < n; ++i) world.step(kDt);
    }

    World world;
    Physics physics;
    ParticleSimulator particles{7};
    HitLog* log = nullptr;
};

TEST_F(ParticlesTest, AHitNamesTheFirstBodyOnTheParticlesPath) {
    ParticleEffect& e = nozzle();
    e.burst = 3;
    body("near", {5, 1, 0});
    body("far", {10, 1, 0});
    frame();
    e.Play();
    EXPECT_EQ(e.particles().size(), 3u);
    frame(60);
    EXPECT_EQ(log->hits, (Names{"near", "near", "near"}));
    EXPECT_TRUE(e.particles().empty()) << "a particle dies where it hits";
}

TEST_F(ParticlesTest, CollisionLayersChooseWhatParticlesHit) {
    ParticleEffect& e = nozzle();
    e.burst = 1;
    e.collisionLayers = ~(1 << 3);
    body("ghost", {5, 1, 0}, 3);
    body("wall", {10, 1, 0}, kLayerIgnoreRaycast);  // rays skip layer 2; particles need not
    frame();
    e.Play();
    frame(60);
    EXPECT_EQ(log->hits, Names{"wall"});
}

// A particle that passes 0.8 beside a body misses it as a point and hits it once its radius reaches that
// far; the effect's own volume, which every particle flies through, is never reported.
TEST_F(ParticlesTest, ACollisionRadiusHitsBodiesBesideThePath) {
    struct Case {
        float radius;
        Names hits;
        HitLog* log = nullptr;
        ParticleEffect* effect = nullptr;
    };
    std::vector<Case> cases{{0.0f, {}}, {0.5f, {}}, {1.0f, {"beside"}}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const float z = 20.0f * static_cast<float>(i);  // far apart: each nozzle sees only its own body
        ParticleEffect& e = nozzle({0, 1, z});
        e.burst = 1;
        e.collisionRadius = cases[i].radius;
        cases[i].log = log;
        cases[i].effect = &e;
        body("beside", {5, 1, z + 2.3f});  // its near face is 0.8 from the path
    }
    frame();
    for (Case& c : cases) c.effect->Play();
    frame(60);
    for (const Case& c : cases) EXPECT_EQ(c.log->hits, c.hits) << "radius " << c.radius;
}

// A step is looked at as a whole only when nothing is near it: a particle fast enough to cross a thin body
// within one step, its start and end both far from it, still hits; and a spray with nothing in reach for
// a while still hits what walks into it later.
TEST_F(ParticlesTest, BodiesAreHitWhereverTheStepMeetsThem) {
    ParticleEffect& fast = nozzle();
    fast.speed = 1200.0f;  // 20 units a step
    fast.burst = 1;
    HitLog* fastLog = log;
    GameObject& thin = body("thin", {10, 1, 0});
    thin.GetComponent<BoxVolume>()->size.x = 0.1f;

    ParticleEffect& spray = nozzle({0, 1, 40});
    spray.rate = 60.0f;
    spray.lifetime = 0.5f;
    spray.Play();
    frame();
    fast.Play();
    frame(60);
    EXPECT_EQ(fastLog->hits, Names{"thin"});
    EXPECT_TRUE(log->hits.empty());
    body("walker", {5, 1, 40});
    frame(30);
    EXPECT_GT(log->hits.size(), 10u);
}

// A step knows where its particles start from what the last step left: one particle, far from where it was
// sprayed, must still hit a body that turns up beside it, whether or not the spray emits meanwhile, and
// when the spray's collision was off for a while.
TEST_F(ParticlesTest, AParticleFarAlongItsPathHitsABodyThatTurnsUpBesideIt) {
    struct Case {
        float rate;
        bool collisionOffAWhile;
        float gravity;
    };
    float z0 = 0.0f;
    // Every phase of the box's measuring cycle: the body may turn up in any step between two measures.
    for (int extra = 0; extra <= ParticleEffect::kExactBoundsEvery; ++extra)
        for (const Case c : {Case{0.0f, false, 0.0f}, Case{30.0f, false, 0.0f}, Case{0.0f, true, 0.0f},
                             Case{0.0f, false, 30.0f}}) {
            SCOPED_TRACE(testing::Message() << "rate " << c.rate << " off " << c.collisionOffAWhile
                                            << " gravity " << c.gravity << " +" << extra);
            const float start = z0;
            z0 += 100.0f;
            ParticleEffect& e =
                nozzle({0, c.gravity > 0.0f ? 200.0f : 1.0f, start});  // high enough to fall a while
            e.burst = 1;
            e.rate = c.rate;
            e.gravity = c.gravity;
            e.direction = {0, 0, 1};
            e.Play();
            frame(5);
            if (c.collisionOffAWhile) e.collision = false;
            frame(55 + extra);  // the first particle is about 20 units out along +z, the later ones behind it
            e.collision = true;
            const Particle* front = nullptr;
            for (const Particle& p : e.particles())
                if (!front || p.position.z > front->position.z) front = &p;
            ASSERT_TRUE(front);
            ASSERT_GT(front->position.z, start + 15.0f);
            // Just ahead of the foremost particle: its very next step (a third of a unit) crosses the body.
            GameObject& b = body("late", {0, front->position.y, front->position.z + 0.2f});
            b.GetComponent<BoxVolume>()->size = {3, 3, 0.1f};
            frame(1);
            EXPECT_EQ(log->hits, Names{"late"});
            b.SetActive(false);
        }
}

// A particle dropped from rest speeds up every step: between two measures its box must grow by the speed it
// gains, not only by the speed it had.
TEST_F(ParticlesTest, AFallingParticleHitsABodyThatTurnsUpJustBelowIt) {
    float x = 0.0f;
    for (int steps = 1; steps <= ParticleEffect::kExactBoundsEvery + 2; ++steps) {
        SCOPED_TRACE(steps);
        ParticleEffect& e = nozzle({x, 200.0f, 0.0f});
        x += 50.0f;
        e.speed = 0.0f;
        e.gravity = 600.0f;
        e.burst = 1;
        e.Play();
        frame(steps);
        ASSERT_EQ(e.particles().size(), 1u);
        const glm::vec3 at = e.particles()[0].position;
        const float next =
            e.particles()[0].velocity.y * static_cast<float>(kDt);  // this step's fall, at least
        GameObject& b = body("floor", {at.x, at.y + next * 0.5f, at.z});
        b.GetComponent<BoxVolume>()->size = {3, 0.05f, 3};
        frame(1);
        EXPECT_EQ(log->hits, Names{"floor"});
        b.SetActive(false);
    }
}

// The emitter's place is remembered between emissions; every way its world frame can move shows at once.
TEST_F(ParticlesTest, EachEmissionStartsWhereTheEmitterNowStandsAndAimsAsItNowFaces) {
    GameObject& parent = world.createObject("arm");
    GameObject& other = world.createObject("other arm");
    other.transform().localPosition = {0, 5, -7};
    ParticleEffect& e = nozzle();
    e.collision = false;
    e.burst = 1;
    GameObject& o = e.gameObject();
    world.setParent(o, &parent);
    frame();
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"nothing", [] {}},
        {"own position", [&] { o.transform().localPosition += glm::vec3(0.5f, 0, 0); }},
        {"own rotation", [&] { o.transform().localRotation = glm::angleAxis(0.3f, glm::vec3(0, 1, 0)); }},
        {"parent position",
         [&] {
             parent.transform().localPosition = {3, 0, 1};
         }},
        {"parent rotation",
         [&] { parent.transform().localRotation = glm::angleAxis(1.1f, glm::vec3(0, 0, 1)); }},
        {"parent scale",
         [&] {
             parent.transform().localScale = {2, 2, 2};
         }},
        {"new parent", [&] { world.setParent(o, &other); }},
        {"moved and put back",
         [&] {
             o.transform().localPosition += glm::vec3(1, 0, 0);
             e.Play();
             o.transform().localPosition -= glm::vec3(1, 0, 0);
         }},
        {"no parent", [&] { world.setParent(o, nullptr); }},
    };
    for (const auto& [what, move] : moves) {
        move();
        e.Clear();
        e.Play();
        ASSERT_EQ(e.particles().size(), 1u) << what;
        const Particle& p = e.particles()[0];
        EXPECT_EQ(p.position, o.transform().position()) << what;
        const glm::vec3 aim = glm::normalize(o.transform().rotation() * e.direction) * e.speed;
        EXPECT_NEAR(glm::distance(p.velocity, aim), 0.0f, 1e-4f) << what;
        frame();
    }
}

TEST_F(ParticlesTest, DestroyedBodiesAreNeverReported) {
    ParticleEffect& e = nozzle();
    e.burst = 3;  // three particles side by side reach the body in the same step
    body("target", {5, 1, 0});
    // A thin body that the first step crosses, destroyed earlier in that frame: its volume stays until
    // the end of the frame, but the body is already gone and lets the particles through.
    GameObject& doomed = body("doomed", {0.2f, 1, 0});
    doomed.GetComponent<BoxVolume>()->size.x = 0.2f;
    frame();
    log->onHit = [&](GameObject& o) { world.Destroy(o); };  // later hits of the same step are dropped
    e.Play();
    world.afterStartsOnce([&] { world.Destroy(doomed); });
    frame(60);
    EXPECT_EQ(log->hits, Names{"target"});
    EXPECT_EQ(world.findByName("target"), nullptr);
}

TEST_F(ParticlesTest, RateLifetimeStopAndCap) {
    ParticleEffect& e = nozzle();
    e.collision = false;
    e.rate = 30.0f;
    e.lifetime = 0.5f;
    frame();
    e.Play();
    EXPECT_TRUE(e.isPlaying());
    frame(60);
    // Thirty a second, each living half a second: about fifteen alive at any time.
    EXPECT_NEAR(static_cast<double>(e.particles().size()), 15.0, 1.0);
    for (const Particle& p : e.particles()) EXPECT_LT(p.age, 0.5f);

    e.Stop();
    EXPECT_FALSE(e.isPlaying());
    size_t live = e.particles().size();
    frame();
    EXPECT_LE(e.particles().size(), live) << "no new particles after Stop";
    EXPECT_FALSE(e.particles().empty()) << "live ones finish their lives";
    frame(30);
    EXPECT_TRUE(e.particles().empty());

    e.maxParticles = 5;
    e.burst = 100;
    e.Play();
    EXPECT_EQ(e.particles().size(), 5u);
    frame(10);
    EXPECT_EQ(e.particles().size(), 5u);
}

TEST_F(ParticlesTest, ANonLoopingEffectPlaysUntilItsLastParticleDies) {
    ParticleEffect& e = nozzle();
    e.collision = false;
    e.loop = false;
    e.duration = 0.105f;  // ends in the middle of the seventh frame
    e.rate = 60.0f;
    e.lifetime = 1.0f;
    frame();
    e.Play();
    frame(45);
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(e.particles().size(), 6u) << "emission ends at the duration, not with the frame that passes it";
    frame(50);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_FALSE(e.isPlaying());
}

// Only effects that emit or hold particles are stepped; a woken one keeps its place in the join order, so
// hits arrive in the same order as when every effect was stepped.
TEST_F(ParticlesTest, IdleEffectsAreNotSteppedAndWakeInJoinOrder) {
    ParticleEffect& first = nozzle({0, 1, 0});
    HitLog* firstLog = log;
    ParticleEffect& second = nozzle({0, 1, 0.2f});
    HitLog* secondLog = log;
    for (ParticleEffect* e : {&first, &second}) {
        e->collision = true;
        e->burst = 1;
        e->rate = 0.0f;
        e->lifetime = 0.5f;
        e->loop = false;
        e->duration = 0.01f;
    }
    // Each nozzle's own volume sits in its particles' way; a shared order shows who reports first.
    Names order;
    firstLog->onHit = [&](GameObject&) { order.push_back("first"); };
    secondLog->onHit = [&](GameObject&) { order.push_back("second"); };
    frame(2);
    EXPECT_EQ(particles.awakeEffects(), 0u);
    EXPECT_EQ(particles.effects().size(), 2u);

    second.Play();
    first.Play();
    EXPECT_EQ(particles.awakeEffects(), 2u);
    frame(8);  // 2 units away at 20 units a second
    EXPECT_EQ(order, (Names{"first", "second"}));
    EXPECT_EQ(particles.awakeEffects(), 0u) << "both spent their one particle on their own volume";
    EXPECT_FALSE(first.isPlaying());

    // Stopped with particles still flying: awake until the last one dies, and stopped after that step.
    first.collision = false;
    first.lifetime = 0.1f;
    first.Play();
    first.Stop();
    frame();
    EXPECT_EQ(particles.awakeEffects(), 1u);
    frame(10);
    EXPECT_TRUE(first.particles().empty());
    EXPECT_EQ(particles.awakeEffects(), 0u);

    // A cleared effect that still counts as playing is marked stopped by the next step that runs, not by
    // one in paused game time.
    first.loop = true;
    first.Play();
    frame();
    first.duration = 0.0f;
    first.loop = false;
    frame();  // emission ends; the particles fly on
    ASSERT_FALSE(first.isEmitting());
    first.Clear();
    world.time().timeScale = 0.0f;
    frame(3);
    EXPECT_TRUE(first.isPlaying());
    world.time().timeScale = 1.0f;
    frame();
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(particles.awakeEffects(), 0u);
}

TEST_F(ParticlesTest, ParticlesFallingThroughTheGroundDieUnreported) {
    ParticleEffect& e = nozzle({0, 1, 0});
    e.direction = {0, 1, 0};
    e.speed = 5.0f;
    e.gravity = 10.0f;
    e.lifetime = 10.0f;
    e.burst = 1;
    frame();
    e.Play();
    // Up and back down: y = 1 + 5t - 5t^2 meets the ground at t = 1.17 s.
    frame(66);
    ASSERT_EQ(e.particles().size(), 1u);
    frame(8);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_TRUE(log->hits.empty());

    // Skimming along the ground is not falling through it.
    e.direction = {1, 0, 0};
    e.gravity = 0.0f;
    e.transform().localPosition = {0, 0, 50};
    e.Play();
    frame(30);
    EXPECT_EQ(e.particles().size(), 1u);
}

// The same seeded scene twice: equal sprays; another seed: different ones.
std::vector<glm::vec3> spray(uint64_t seed, bool extraEffect, bool ofExtra = false) {
    World w;
    ParticleSimulator sim(seed);
    sim.attach(w);
    auto make = [&](const char* name) {
        GameObject& o = w.createObject(name);
        auto* e = o.AddComponent<ParticleEffect>();
        e->spread = 40.0f;
        e->rate = 25.0f;
        e->gravity = 3.0f;
        e->playOnAwake = true;
        e->groundCollision = false;
        return e;
    };
    ParticleEffect* e = make("a");
    if (extraEffect) {
        ParticleEffect* b = make("b");
        if (ofExtra) e = b;
    }
    w.awakePending();
    for (int i = 0; i < 90; ++i) w.step(kDt);
    std::vector<glm::vec3> out;
    for (const Particle& p : e->particles()) out.push_back(p.position);
    return out;
}

TEST(ParticleReplay, ASeedGivesTheSameSprayEveryRun) {
    auto first = spray(11, false);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, spray(11, false));
    EXPECT_EQ(first, spray(11, true)) << "a later effect has its own stream";
    EXPECT_NE(first, spray(12, false));
    EXPECT_NE(first, spray(11, true, true)) << "two effects side by side do not spray in lockstep";
}

TEST_F(ParticlesTest, GameTimeSwitchingOffAndCallsByName) {
    ParticleEffect& e = nozzle();
    e.collision = false;
    frame();
    ASSERT_TRUE(World::callOp(e, "SetRate", OpArg{12}));
    EXPECT_FLOAT_EQ(e.rate, 12.0f);
    ASSERT_TRUE(World::callOp(e, "SetRate", OpArg{-3.0f}));
    EXPECT_FLOAT_EQ(e.rate, 0.0f) << "a negative rate is no emission";

    e.burst = 2;
    ASSERT_TRUE(World::callOp(e, "Play"));
    world.time().timeScale = 0.0f;
    glm::vec3 before = e.particles()[0].position;
    frame(10);
    EXPECT_EQ(e.particles()[0].position, before) << "paused game time holds particles still";
    world.time().timeScale = 1.0f;

    e.gameObject().SetActive(false);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_FALSE(e.isPlaying());
    e.Play();
    EXPECT_TRUE(e.particles().empty()) << "a hidden effect does not play";
    e.playOnAwake = true;
    e.gameObject().SetActive(true);
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(e.particles().size(), 2u);
}

TEST(ParticleLifetime, ClonesStartStoppedAndEmpty) {
    World w;
    ParticleSimulator sim;
    sim.attach(w);
    GameObject& tpl = w.createObject("smoke", nullptr, true);
    auto* e = tpl.AddComponent<ParticleEffect>();
    e->burst = 4;
    GameObject& live = w.Instantiate(tpl, {1, 2, 3});
    auto* copy = live.GetComponent<ParticleEffect>();
    EXPECT_FALSE(copy->isPlaying());
    copy->Play();
    ASSERT_EQ(copy->particles().size(), 4u);
    EXPECT_EQ(copy->particles()[0].position, glm::vec3(1, 2, 3));
    GameObject& second = w.Instantiate(live, {0, 0, 0});
    EXPECT_TRUE(second.GetComponent<ParticleEffect>()->particles().empty());
    EXPECT_EQ(sim.effects().size(), 2u);
}

TEST_F(ParticlesTest, CountsBurstsAndWhatWasReallyEmitted) {
    ParticleEffect& e = nozzle();
    e.collision = false;
    e.burst = 3;
    e.maxParticles = 5;
    frame();
    e.gameObject().SetActive(false);
    e.Play();  // a hidden effect ignores it: no burst
    EXPECT_EQ(e.bursts(), 0);
    e.gameObject().SetActive(true);
    e.Play();
    e.Play();  // the cap drops one of the second burst's particles
    EXPECT_EQ(e.bursts(), 2);
    EXPECT_EQ(e.emitted(), 5);
    e.Clear();
    e.burst = 0;
    e.SetRate(60.0f);
    e.Play();
    frame(30);
    EXPECT_EQ(e.bursts(), 3);
    EXPECT_EQ(e.emitted(), 5 + 5);  // the rate fills the cap again, no more
    GameObject& copy = world.Instantiate(e.gameObject(), {0, 0, 0});
    EXPECT_EQ(copy.GetComponent<ParticleEffect>()->bursts(), 0);
    EXPECT_EQ(copy.GetComponent<ParticleEffect>()->emitted(), 0);
}

}  // namespace

// Under a covered field a spray is neither seen nor, with no volume near its particles, able to hit: it rests
// as it stands. A volume that comes near wakes its steps (and its hits) at once; uncovered, it takes up again
// where it stopped.
TEST_F(ParticlesTest, ACoveredFieldRestsSpraysThatNothingIsNear) {
    ParticleEffect& e = nozzle();
    e.rate = 30.0f;
    e.lifetime = 0.5f;  // its particles reach 10 units at most
    GameObject& smoke = world.createObject("smoke");
    auto* mist = smoke.AddComponent<ParticleEffect>();  // does not collide: rests whenever covered
    mist->rate = 20.0f;
    mist->speed = 1.0f;
    frame();
    e.Play();
    mist->Play();
    frame(20);
    ASSERT_FALSE(e.particles().empty());

    particles.setFieldCovered(true);
    const std::vector<Particle> standing = e.particles();
    const long long emitted = e.emitted(), mistEmitted = mist->emitted();
    frame(30);
    EXPECT_EQ(particles.restingEffects(), 2u);
    EXPECT_EQ(e.emitted(), emitted);
    EXPECT_EQ(mist->emitted(), mistEmitted);
    ASSERT_EQ(e.particles().size(), standing.size());
    for (size_t i = 0; i < standing.size(); ++i) EXPECT_EQ(e.particles()[i].position, standing[i].position);

    // A body in the spray's reach: it steps (and hits) though the field is still covered; the mist rests on.
    body("walker", {4, 1, 0});
    frame(20);
    EXPECT_EQ(particles.restingEffects(), 1u);
    EXPECT_GT(e.emitted(), emitted);
    EXPECT_FALSE(log->hits.empty());
    EXPECT_EQ(mist->emitted(), mistEmitted);

    particles.setFieldCovered(false);
    frame(5);
    EXPECT_EQ(particles.restingEffects(), 0u);
    EXPECT_GT(mist->emitted(), mistEmitted);
}
