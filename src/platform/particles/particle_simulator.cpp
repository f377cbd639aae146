/*
 * Runs the particle sprays of a world once per physics phase and reports their hits after all of
 * them have moved. An effect joins one list and, while it emits or holds particles, also sits in a
 * second list that the step walks; both stay sorted by the join counter, which fixes the step
 * order. The lists hold bare pointers, so an effect must leave through removeEffect or detach
 * before it dies. Hits collect in a buffer during the walk, because the callbacks may change the
 * very lists being walked.
 */
#include "platform/particles/particle_simulator.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"

namespace lh {

ParticleSimulator::~ParticleSimulator() {
    // Effects are not owned and can outlive the simulator; a stale back pointer would make a later
    // addEffect elsewhere call removeEffect on a dead object.
    for (ParticleEffect* e : effects_) {
        e->rt_.simulator = nullptr;
        e->rt_.awake = false;
    }
}

void ParticleSimulator::attach(World& world) {
    world.addSystem(this);
    world.setService<ParticleSimulator>(this);
    adopt(world);
}

void ParticleSimulator::detach(World& world) {
    world.removeSystem(this);
    // Another simulator may have taken over the service since attach, and its registration must
    // survive.
    if (world.service<ParticleSimulator>() == this) world.setService<ParticleSimulator>(nullptr);
    for (ParticleEffect* e : effects_) {
        e->rt_.simulator = nullptr;
        e->rt_.awake = false;
    }
    effects_.clear();
    awake_.clear();
    adopted_ = nullptr;
}

// Effects switched on before this service was installed never joined; take them in now.
void ParticleSimulator::adopt(World& world) {
    adopted_ = &world;
    for (GameObject* o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* e = dynamic_cast<ParticleEffect*>(c.get()); e && e->enabled()) addEffect(*e);
    }
}

void ParticleSimulator::addEffect(ParticleEffect& e) {
    if (e.rt_.simulator == this) return;
    if (e.rt_.simulator) e.rt_.simulator->removeEffect(e);
    // Only the first join seeds: the third effect ever to join gets serial 2 and keeps that
    // stream, so switching off and on continues its random sequence instead of restarting it.
    if (!e.rt_.seeded) {
        // One stream per effect: adding an effect to the scene never shifts the sprays of the others.
        e.rt_.serial = nextSerial_++;
        e.rt_.rng.seed(seed_, Random::kDefaultStream + e.rt_.serial);
        e.rt_.seeded = true;
    }
    e.rt_.simulator = this;
    // A rejoining effect gets a fresh number and goes to the back, which keeps effects_ sorted by
    // it.
    e.rt_.joined = joins_++;
    effects_.push_back(&e);
    if (e.rt_.emitting || !e.rt_.particles.empty()) wake(e);
}

void ParticleSimulator::removeEffect(ParticleEffect& e) {
    if (e.rt_.simulator != this) return;
    effects_.erase(std::find(effects_.begin(), effects_.end(), &e));
    if (e.rt_.awake) awake_.erase(std::find(awake_.begin(), awake_.end(), &e));
    e.rt_.awake = false;
    e.rt_.simulator = nullptr;
}

void ParticleSimulator::wake(ParticleEffect& e) {
    if (e.rt_.simulator != this || e.rt_.awake) return;
    // With joins 0, 3 and 7 awake, waking 5 inserts it before 7.
    auto at =
        std::lower_bound(awake_.begin(), awake_.end(), e.rt_.joined,
                         [](const ParticleEffect* a, uint64_t joined) { return a->rt_.joined < joined; });
    awake_.insert(at, &e);
    e.rt_.awake = true;
}

void ParticleSimulator::onPhase(Phase phase, World& world) {
    if (phase != Phase::Physics) return;
    if (adopted_ != &world) adopt(world);
    step(world);
}

void ParticleSimulator::onObjectDestroyed(GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* e = dynamic_cast<ParticleEffect*>(c.get()); e && e->rt_.simulator == this) removeEffect(*e);
}

void ParticleSimulator::step(World& world) {
    const float dt = world.time().deltaTime;
    const Physics* physics = world.service<Physics>();
    // Simulation calls no game code, so the list cannot change under the walk.
    resting_ = 0;
    for (ParticleEffect* e : awake_) {
        if (fieldCovered_ && e->mayRest(dt, physics)) {
            // A resting effect stays in awake_, so it is asked again next step.
            ++resting_;
            continue;
        }
        e->simulate(dt, physics, hits_);
    }
    // An effect goes to sleep only after a step that ran, which is the one that marks it stopped.
    if (dt > 0.0f && std::isfinite(dt)) {
        std::erase_if(awake_, [](ParticleEffect* e) {
            if (e->rt_.emitting || !e->rt_.particles.empty()) return false;
            e->rt_.awake = false;
            return true;
        });
    }
    deliver(world);
}

void ParticleSimulator::deliver(World& world) {
    // Swapping lets both buffers keep their capacity from frame to frame.
    delivering_.swap(hits_);
    hits_.clear();
    for (const ParticleHit& h : delivering_) {
        GameObject* self = world.get(h.effect);
        if (!self) continue;
        const size_t count = self->components().size();
        for (size_t k = 0; k < count; ++k) {
            // An earlier callback may have destroyed either object, so both are looked up before
            // each call; the break drops only the rest of this hit.
            self = world.get(h.effect);
            GameObject* body = world.get(h.body);
            if (!self || !body || self->isDestroyed() || body->isDestroyed()) break;
            Component* c = self->components()[k].get();
            if (c->isActiveAndEnabled()) c->OnParticleHit(*body);
        }
    }
    delivering_.clear();
}

size_t ParticleSimulator::liveParticles() const {
    size_t n = 0;
    for (const ParticleEffect* e : effects_) n += e->particles().size();
    return n;
}

}  // namespace lh
