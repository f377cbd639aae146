// Enemy: one ordinary enemy body. Cloned by a spawner from a template that carries the run's level, it
// walks to the base, stops to fight a warrior within 3 units, takes damage from every weapon, and at death
// reports the kill, pays the kill reward and removes itself after 2 s. Bosses are a class of their own.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/partner_refs.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_components.h"
#include "platform/particles/particle_effect.h"

namespace lh {

class Spawn;

class Enemy : public Component {
    LH_COMPONENT(Enemy)
public:
    // Scene settings. The animation controller sits on the body object, which is removed 0.6 s after
    // death; the template holds it disabled so that StartAnim is what starts the animations.
    Ref<Animator> _animator;
    Ref<Renderer> _bodyRenderer;              // may be absent: hits then flash nothing
    std::vector<std::string> _enemyMaterial;  // [0] normal look, [1] hit flash
    Ref<NavMeshAgent> _agent;                 // absent: the agent on the enemy's own object
    int _health = 0;
    int _attack = 0;
    float _attackTimer = 1.0f;

    // Written into the template by the spawner (or the level-table director) before cloning.
    Ref<ParticleEffect> SkeletDead;
    Ref<GameObject> Target;
    Ref<Wallet> _wallet;
    Ref<Spawn> _questManager;
    int level = 0;

    // Run state. Warriors write AttackTarget too: a unit that strikes an enemy may take its attention.
    WarriorRef AttackTarget;
    float currentAttackTimer = 0.5f;
    bool isdead = false;
    bool _isAttack = false;
    bool isbusy = false;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    // Every source of damage calls this; the base deals 100000 to an enemy that reaches it.
    void TakeDamage(int damage);
    // The walking speed; the spawner sets it on templates and on live enemies.
    void SlowSpeed(float speed);
    void StopDistance();
    int GetHealth() const { return _health; }
    void CheckerAgro();

    void Describe(Visitor& v) override;

private:
    Routine StartAnim();
    Routine CheckDistance();
    Routine BackMaterial();
    NavMeshAgent* agent() const;
    void setRun(bool on) const;
    void fire(const std::string& trigger) const;
};

// The level scaling shared by enemies and bosses: health x (1 + level), attack + attack x level / 2,
// both saturating at the int limits instead of wrapping.
int ScaledHealth(int health, int level);
int ScaledAttack(int attack, int level);
// a - b, saturating at the int limits.
int SaturatingSub(int a, int b);

}  // namespace lh
