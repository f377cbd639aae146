#include "platform/particles/particle_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float nonNegative(float v) {
    return (std::isfinite(v) && v > 0.0f) ? v : 0.0f;
}

}  // namespace

ParticleEffect::~ParticleEffect() {
    if (rt_.simulator) rt_.simulator->removeEffect(*this);
}

void ParticleEffect::Describe(Visitor& v) {
    v.field("rate", rate);
    v.field("burst", burst);
    v.field("lifetime", lifetime);
    v.field("speed", speed);
    v.field("spread", spread);
    v.field("direction", direction);
    v.field("gravity", gravity);
    v.field("collision", collision);
    v.field("collisionLayers", collisionLayers);
    v.field("collisionRadius", collisionRadius);
    v.field("groundCollision", groundCollision);
    v.field("playOnAwake", playOnAwake);
    v.field("loop", loop);
    v.field("duration", duration);
    v.field("maxParticles", maxParticles);
    v.field("size", size);
    v.field("color", color);
    // Runtime counts for dumps; written back into copies, never read.
    int burstsSoFar = rt_.bursts;
    int emittedSoFar = static_cast<int>(std::min<long long>(rt_.emitted, INT_MAX));
    v.field("bursts", burstsSoFar, {.hidden = true});
    v.field("emitted", emittedSoFar, {.hidden = true});
    v.op("Play", &ParticleEffect::Play);
    v.op("Stop", &ParticleEffect::Stop);
    v.op("Clear", &ParticleEffect::Clear);
    v.op("SetRate", &ParticleEffect::SetRate);
}

void ParticleEffect::OnEnable() {
    if (World* w = World::current())
        if (ParticleSimulator* s = w->service<ParticleSimulator>()) s->addEffect(*this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    if (rt_.simulator) rt_.simulator->removeEffect(*this);
    rt_.particles.clear();
    rt_.bounds = {};
    rt_.playing = false;
    rt_.emitting = false;
}

void ParticleEffect::Play() {
    if (!isActiveAndEnabled()) return;
    rt_.playing = true;
    rt_.emitting = true;
    rt_.elapsed = 0.0;
    rt_.accumulator = 0.0;
    if (rt_.bursts < INT_MAX) ++rt_.bursts;
    emit(burst);
    if (rt_.simulator) rt_.simulator->wake(*this);
}

void ParticleEffect::Stop() {
    rt_.playing = false;
    rt_.emitting = false;
    rt_.accumulator = 0.0;
}

void ParticleEffect::Clear() {
    rt_.particles.clear();
    rt_.bounds = {};
}

void ParticleEffect::SetRate(float particlesPerSecond) {
    rate = nonNegative(particlesPerSecond);
}

void ParticleEffect::emit(int count) {
    int cap = std::clamp(maxParticles, 0, kMaxParticlesLimit);
    int room = cap - static_cast<int>(rt_.particles.size());
    count = std::min(count, room);
    if (count <= 0) return;
    rt_.emitted += count;

    glm::vec3 origin;
    glm::quat rotation;
    emitterFrame(origin, rotation);
    glm::vec3 local = direction;
    if (!(glm::length(local) > 1e-6f) || !std::isfinite(glm::length(local)))
        local = glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 axis = glm::normalize(rotation * local);
    const glm::vec3 helper =
        std::abs(axis.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 side = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 up = glm::cross(axis, side);
    const float cone = std::clamp(nonNegative(spread), 0.0f, 180.0f) * kPi / 180.0f;
    const float cosCone = std::cos(cone);
    const float life = nonNegative(lifetime);
    const float launch = std::isfinite(speed) ? speed : 0.0f;

    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap; both draws are taken even for a zero cone, so tuning the
        // spread never shifts the rest of the sequence.
        float cosTheta = 1.0f - rt_.rng.value() * (1.0f - cosCone);
        float phi = 2.0f * kPi * rt_.rng.value();
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        glm::vec3 dir = axis * cosTheta + (side * std::cos(phi) + up * std::sin(phi)) * sinTheta;
        Particle p;
        p.position = origin;
        p.velocity = dir * launch;
        p.lifetime = life;
        rt_.particles.push_back(p);
        if (rt_.bounded) rt_.bounds.add(p);
    }
}

// The world position and rotation are worked out through the whole parent chain; a looping spray asks for
// them at nearly every step while the emitter stands still. The values reused are the ones that chain gives.
void ParticleEffect::emitterFrame(glm::vec3& origin, glm::quat& rotation) {
    const Transform& t = transform();
    if (!rt_.framed || t.changedSince(rt_.frameStamp)) {
        rt_.origin = t.position();
        rt_.rotation = t.rotation();
        rt_.frameStamp = Transform::ChangeStamp();
        rt_.framed = true;
    }
    origin = rt_.origin;
    rotation = rt_.rotation;
}

void ParticleEffect::simulate(float dt, const Physics* physics, std::vector<ParticleHit>& hits) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const ObjectId self = gameObject().id();
    const uint32_t mask = static_cast<uint32_t>(collisionLayers);
    const float fall = std::isfinite(gravity) ? gravity : 0.0f;
    auto& ps = rt_.particles;
    // Only a spray that collides needs to know where its particles are. Its box is measured when it begins to
    // collide, every few steps, and whenever the grown box comes near a volume: the casts then run exactly
    // when a measured box would send them.
    const bool tracked = collision && physics;
    if (tracked && (!rt_.bounded || rt_.exactIn <= 0)) measureBounds();
    bool collide = tracked && !ps.empty() && mayHit(*physics, dt, fall, mask, self);
    if (collide && !rt_.exactBounds) {
        measureBounds();
        collide = mayHit(*physics, dt, fall, mask, self);
    }

    for (size_t i = 0; i < ps.size();) {
        Particle& p = ps[i];
        const glm::vec3 from = p.position;
        p.age += dt;
        bool dies = p.age >= p.lifetime;
        if (!dies) {
            p.velocity.y -= fall * dt;
            p.position += p.velocity * dt;
            const glm::vec3 to = p.position;
            const bool grounded = groundCollision && to.y <= 0.0f && to.y < from.y;
            glm::vec3 end = to;
            if (grounded && from.y > 0.0f) end = from + (to - from) * (from.y / (from.y - to.y));
            const bool underground = grounded && from.y <= 0.0f;
            if (collide && !underground) {
                if (auto hit = physics->castSegment(from, end, mask, self)) {
                    hits.push_back({self, hit->object->id()});
                    dies = true;
                } else if (const ObjectId body = nearBody(*physics, end, mask, self); body.valid()) {
                    hits.push_back({self, body});
                    dies = true;
                }
            }
            dies = dies || grounded;
        }
        if (dies) {
            // Swap-remove: the order changes, but the same way on every run.
            ps[i] = ps.back();
            ps.pop_back();
        } else {
            ++i;
        }
    }
    rt_.bounded = tracked;
    if (ps.empty()) {
        rt_.bounds = {};
    } else if (tracked) {
        rt_.bounds.grow(dt, fall);
        rt_.exactBounds = false;
        --rt_.exactIn;
    }

    if (rt_.emitting) {
        double window = dt;
        rt_.elapsed += dt;
        if (!loop && rt_.elapsed >= duration) {
            window = std::max(0.0, dt - (rt_.elapsed - std::max(0.0f, duration)));
            rt_.emitting = false;
        }
        rt_.accumulator += static_cast<double>(nonNegative(rate)) * window;
        double whole = std::floor(rt_.accumulator);
        rt_.accumulator -= whole;
        emit(static_cast<int>(std::min(whole, static_cast<double>(kMaxParticlesLimit))));
    }
    if (!rt_.emitting && ps.empty()) rt_.playing = false;
}

// Every particle ends its step within (|v| + |fall| dt) dt of where it starts, so the step's moves all lie in
// the box of the starts grown by the longest move; a volume away from that box (with the hit radius and a
// margin for rounding around it) can be neither crossed nor touched this step.
bool ParticleEffect::mayRest(float dt, const Physics* physics) {
    if (!collision || !physics || rt_.particles.empty()) return true;
    if (!rt_.bounded) measureBounds();
    const float fall = std::isfinite(gravity) ? gravity : 0.0f;
    return !mayHit(*physics, dt, fall, static_cast<uint32_t>(collisionLayers), gameObject().id());
}

bool ParticleEffect::mayHit(const Physics& physics, float dt, float fall, uint32_t mask,
                            ObjectId self) const {
    const glm::vec3 lo = rt_.bounds.lo, hi = rt_.bounds.hi;
    const float fastest = rt_.bounds.fastest;  // squared speed
    const float move = (std::sqrt(fastest) + std::abs(fall) * dt) * dt;
    const float r = nonNegative(collisionRadius);
    const glm::vec3 margin(move + r + 0.01f + 1e-5f * std::max(glm::length(lo), glm::length(hi)));
    return physics.anyNear(lo - margin, hi + margin, mask, self);
}

void ParticleEffect::measureBounds() {
    rt_.bounds = {};
    for (const Particle& p : rt_.particles) rt_.bounds.add(p);
    rt_.bounded = true;
    rt_.exactBounds = true;
    rt_.exactIn = kExactBoundsEvery;
}

void ParticleEffect::Bounds::grow(float dt, float fall) {
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;  // empty, or not a box at all
    const float speed = std::sqrt(fastest) + std::abs(fall) * dt;
    const float move = speed * dt;
    const float far = std::max(
        {std::abs(lo.x), std::abs(lo.y), std::abs(lo.z), std::abs(hi.x), std::abs(hi.y), std::abs(hi.z)});
    const glm::vec3 reach(move * 1.001f + 1e-5f * far + 1e-6f);
    lo -= reach;
    hi += reach;
    fastest = speed * speed * 1.001f;
}

ObjectId ParticleEffect::nearBody(const Physics& physics, const glm::vec3& at, uint32_t mask, ObjectId self) {
    const float r = nonNegative(collisionRadius);
    if (!(r > 0.0f)) return {};
    physics.OverlapSphere(at, r, rt_.near, mask);
    for (Volume* v : rt_.near)
        if (v->gameObject().id() != self) return v->gameObject().id();
    return {};
}

void registerParticleClasses(ClassRegistry& r) {
    r.add<ParticleEffect>();
}

}  // namespace lh
