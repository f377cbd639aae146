// The player's taps on the battle: TapDamage owns the damage of one ordinary tap hit (class-wide, saved,
// raised by a fixed step per upgrade); TouchAttack casts one ray a frame from the camera while a finger is
// down and hurts the enemy or boss whose hit volume comes first, with one hit in ten critical.
#pragma once

#include <glm/glm.hpp>

#include "engine/world.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_effect.h"

namespace lh {

class TapDamage : public Component {
    LH_COMPONENT(TapDamage)
public:
    static constexpr int kDefaultDamage = 10;
    static constexpr int kUpgradeStep = 5;

    // Outlives scene loads; read from the store at every scene start and written back by every upgrade.
    static inline int TapDamageValue = kDefaultDamage;

    // A missing key, or one that holds no integer, starts the damage again at 10 and stores it.
    void OnStart() override;
    // Takes no payment: the control that offers it decides what it costs.
    void Upgrade();

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("TapDamageValue", TapDamageValue); }
    static void ResetStatics() { TapDamageValue = kDefaultDamage; }
};

class TouchAttack : public Component {
    LH_COMPONENT(TouchAttack)
public:
    static constexpr float kRayDistance = 500.0f;
    static constexpr int kCritChance = 10;  // in 100
    static constexpr int kCritBonus = 5;
    static constexpr int kEnemyCritDivisor = 1;
    static constexpr int kBossCritDivisor = 5;

    // Scene settings.
    Ref<ParticleEffect> tapParticleDamage;
    Ref<ParticleEffect> _criticalParticleSystem;

    // Run state: the sound beside the critical effect, and the damage of the hit being dealt.
    Ref<AudioSource> _critAudioSource;
    int damage = TapDamage::kDefaultDamage;

    void OnStart() override;
    // While a finger rests on the screen every frame is a hit, each with its own roll.
    void OnUpdate() override;

    // Rolls the hit on a target with `health` left and sets `damage`; a critical hit deals
    // health / value + 5 (cut toward zero), so it always kills an enemy (value 1).
    void CriticalDamage(int health, int value, glm::vec3 _position);
    void ParticlePlay(glm::vec3 _position);
    void CriticalParticlePlay(glm::vec3 _position);

    void Describe(Visitor& v) override;

private:
    // Clears the battle feed's mark for the blow just dealt, in case the body was dead and took none.
    void unmarkBlow();
};

}  // namespace lh
