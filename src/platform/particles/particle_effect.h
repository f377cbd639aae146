// Particle effects: emitters on scene objects that spray points into world space in game time, each from
// its own generator seeded from the simulator's seed and the effect's join order, so a seeded battle
// replays the same sprays. With collision on, a particle whose step crosses into a hit volume (or ends
// within collisionRadius of one) dies there and the components of the effect's object hear
// OnParticleHit(body), after the step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include "engine/component.h"
#include "platform/random/random.h"

namespace lh {

class Physics;
class ParticleSimulator;
class Volume;

struct Particle {
    glm::vec3 position{0.0f};  // world space; moving the emitter later does not drag it along
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 0.0f;
};

struct ParticleHit {
    ObjectId effect;  // the emitting object
    ObjectId body;    // the object of the volume the particle entered
};

class ParticleEffect : public Component {
    LH_COMPONENT(ParticleEffect)
public:
    static constexpr int kMaxParticlesLimit = 100000;
    // Steps between two exact measures of a colliding spray's particles (see Bounds).
    static constexpr int kExactBoundsEvery = 8;

    float rate = 0.0f;      // particles per second while emitting; negative or NaN count as 0
    int burst = 0;          // emitted at once by every Play()
    float lifetime = 1.0f;  // seconds
    float speed = 5.0f;     // units per second at emission
    float spread = 0.0f;    // degrees between the direction and the edge of the emission cone, 0..180
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // in the object's frame; zero means its forward axis
    float gravity = 0.0f;                   // downward acceleration, units per second squared
    bool collision = false;                 // particles die in hit volumes (triggers too) and report the body
    int collisionLayers = -1;               // mask of the layers particles hit; -1 is every layer
    float collisionRadius = 0.0f;           // a particle ending its step this near a volume hits it too;
                                            // 0 is a point that must cross the volume's surface
    bool groundCollision = true;  // a particle moving down through the ground plane y = 0 dies, unreported
    bool playOnAwake = false;     // Play() whenever the effect switches on
    bool loop = true;             // emit until Stop(); otherwise for `duration` seconds after Play()
    float duration = 5.0f;
    int maxParticles = 1000;  // live particles at most; emission beyond it is dropped
    float size = 0.2f;        // for the renderer
    glm::vec4 color{1.0f};

    ~ParticleEffect() override;

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts emitting from the object's current position and emits the burst. Playing again restarts the
    // emission clock and emits another burst; live particles carry on. An effect that is not active and
    // enabled ignores it.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Removes every live particle.
    void Clear();
    void SetRate(float particlesPerSecond);

    // From Play() until Stop(); a non-looping effect stays playing until its duration is over and its last
    // particle has died.
    bool isPlaying() const { return rt_.playing; }
    bool isEmitting() const { return rt_.emitting; }
    const std::vector<Particle>& particles() const { return rt_.particles; }
    // Play() calls the effect took, and particles it emitted (bursts and rate), since it was created.
    int bursts() const { return rt_.bursts; }
    long long emitted() const { return rt_.emitted; }

    // One step of `dt` game seconds: age, move, collide, then emit. Hits are appended to `hits`.
    void simulate(float dt, const Physics* physics, std::vector<ParticleHit>& hits);

private:
    friend class ParticleSimulator;
    void emit(int count);
    // True when no particle of the effect can hit anything in a step of `dt`: it does not collide, or no
    // volume of its layers is near its particles' box. Measures the box first if it is not kept.
    bool mayRest(float dt, const Physics* physics);
    // False when no volume the effect's particles hit is near enough to be hit in this step.
    bool mayHit(const Physics& physics, float dt, float fall, uint32_t mask, ObjectId self) const;
    // The box of the live particles, exactly.
    void measureBounds();
    // The emitter's world position and rotation, worked out again only after its transform chain changed.
    void emitterFrame(glm::vec3& origin, glm::quat& rotation);

    // A box holding every live particle's position and a bound on their squared speeds. It only has to hold
    // them (a larger box costs casts, never a hit): between two exact measures it grows by the longest move a
    // step allows, so a colliding step knows where its particles start without a walk over them.
    struct Bounds {
        glm::vec3 lo{std::numeric_limits<float>::infinity()};
        glm::vec3 hi{-std::numeric_limits<float>::infinity()};
        float fastest = 0.0f;
        void add(const Particle& p) {
            lo = glm::min(lo, p.position);
            hi = glm::max(hi, p.position);
            fastest = std::max(fastest, glm::dot(p.velocity, p.velocity));
        }
        // After a step of `dt` under `fall`: every particle ended it within (speed + |fall| dt) dt of where
        // it started, no faster than speed + |fall| dt; the slack covers the rounding of the moves.
        void grow(float dt, float fall);
    };
    // The first volume other than the effect's own within collisionRadius of `at`; none when the radius is 0.
    ObjectId nearBody(const Physics& physics, const glm::vec3& at, uint32_t mask, ObjectId self);

    // Runtime state; a copy (template clone) starts empty and stopped, and is seeded when it joins.
    struct Runtime {
        std::vector<Particle> particles;
        Random rng;
        std::vector<Volume*> near;  // scratch of the radius test
        Bounds bounds;              // of `particles`, as they stand, while `bounded`
        bool bounded = false;       // kept up to date only while the effect collides
        int exactIn = 0;            // steps until the box is measured exactly again
        bool exactBounds = false;   // the box is as measured (and emitted into) since the last step
        bool framed = false;        // `origin` and `rotation` hold the emitter's frame as of `frameStamp`
        uint64_t frameStamp = 0;
        glm::vec3 origin{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        ParticleSimulator* simulator = nullptr;
        uint64_t serial = 0;
        uint64_t joined = 0;  // the simulator's count of joins when this one joined: the step order
        bool awake = false;   // in the simulator's list of effects that emit or hold particles
        bool seeded = false;
        bool playing = false;
        bool emitting = false;
        double elapsed = 0.0;      // since the last Play()
        double accumulator = 0.0;  // fraction of a particle owed by the rate
        int bursts = 0;
        long long emitted = 0;
    };
    NotCopied<Runtime> rt_;
};

class ClassRegistry;
// Registers ParticleEffect with the class registry. Safe to call more than once.
void registerParticleClasses(ClassRegistry& r);

}  // namespace lh
