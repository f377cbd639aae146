// Contact damage with no targeting of its own: ParticleCollisionDamage (shells, sprays) and FiremanCombat
// (a flamethrower) hurt every enemy and boss their particles hit, Bayonet every one that walks into its
// volume. No cooldown and no check of death: dead enemies and bosses ignore damage for their rewards.
#pragma once

#include "engine/world.h"
#include "platform/animation/animator.h"

namespace lh {

// One contact's damage to whatever the body carries: an Enemy, then a Boss; anything else takes nothing.
void DamageBody(GameObject& body, int damage);

class ParticleCollisionDamage : public Component {
    LH_COMPONENT(ParticleCollisionDamage)
public:
    static constexpr int kDefaultDamage = 5;
    int damage = kDefaultDamage;

    void OnParticleHit(GameObject& other) override;
    void CheckDamage(int _damage);

    void Describe(Visitor& v) override;
};

class FiremanCombat : public Component {
    LH_COMPONENT(FiremanCombat)
public:
    static constexpr int kDamage = 1;
    static constexpr float kMaxStartDelay = 0.7f;

    Ref<Animator> _anim;

    void OnStart() override;
    void OnParticleHit(GameObject& other) override;

    void Describe(Visitor& v) override;

private:
    // Several flamethrowers placed together do not move in step.
    Routine startAnimation();
};

class Bayonet : public Component {
    LH_COMPONENT(Bayonet)
public:
    static constexpr int kDamage = 15;

    void OnTriggerEnter(GameObject& other) override;
};

}  // namespace lh
