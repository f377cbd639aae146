// The particle service: steps every switched-on ParticleEffect in the physics phase and delivers the
// particle hits after the step. Attach it after Physics, so particles test volumes moved this frame.
// Effects join when they switch on and leave when they switch off, which also clears their particles.
// Only awake effects (emitting, or holding particles) are stepped, in the order they joined: an effect that
// neither emits nor holds particles costs nothing per frame until Play() wakes it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/world.h"
#include "platform/particles/particle_effect.h"

namespace lh {

class ParticleSimulator : public System {
public:
    // Every effect's generator derives from `seed` and the order in which effects first joined.
    explicit ParticleSimulator(uint64_t seed = 0) : seed_(seed) {}
    ~ParticleSimulator() override;
    ParticleSimulator(const ParticleSimulator&) = delete;
    ParticleSimulator& operator=(const ParticleSimulator&) = delete;

    // Adds this as a system and as the ParticleSimulator service of `world`, taking in effects already on.
    void attach(World& world);
    void detach(World& world);

    void onPhase(Phase phase, World& world) override;
    void onObjectDestroyed(GameObject& obj) override;

    // Moves every effect by the frame's game step, then tells the emitters what their particles hit.
    // A hit is dropped when either object is gone or being destroyed at the time of the call.
    void step(World& world);

    void addEffect(ParticleEffect& e);
    void removeEffect(ParticleEffect& e);
    // Puts a joined effect among those stepped; Play() calls it. Nothing happens for one already awake.
    void wake(ParticleEffect& e);
    size_t awakeEffects() const { return awake_.size(); }
    // While the field is covered (a full-screen panel over it: the menu, the defeat window) no spray is
    // drawn, so an awake effect whose particles no volume of its layers is near rests: it is not stepped,
    // keeps its particles as they stand and takes up again where it stopped once the field shows or a
    // volume comes near. The game's screens set it as they cover and uncover the field.
    void setFieldCovered(bool covered) { fieldCovered_ = covered; }
    bool fieldCovered() const { return fieldCovered_; }
    // Effects that rested in the last step.
    size_t restingEffects() const { return resting_; }
    // Switched-on effects in the order they joined, for the renderer.
    const std::vector<ParticleEffect*>& effects() const { return effects_; }
    size_t liveParticles() const;

private:
    void adopt(World& world);
    void deliver(World& world);

    uint64_t seed_;
    uint64_t nextSerial_ = 0;
    uint64_t joins_ = 0;
    std::vector<ParticleEffect*> effects_;
    std::vector<ParticleEffect*> awake_;  // a subset of effects_, in the same order
    std::vector<ParticleHit> hits_;
    std::vector<ParticleHit> delivering_;
    World* adopted_ = nullptr;
    bool fieldCovered_ = false;
    size_t resting_ = 0;
};

}  // namespace lh
