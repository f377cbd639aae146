// Enemy: one ordinary enemy body. Cloned by a spawner from a template that carries the run's level, it
// walks to the base, stops to fight a warrior within 3 units, takes damage from every weapon, and at death
// reports the kill, pays the kill reward and removes itself after 2 s. A template may hold a group of
// enemies under one object (an EnemyGroup that fills its clones, or a bare object); the last of them to
// fall takes that object with it. Bosses are a class of their own.
#pragma once

#include "game/battle/melee.h"
#include "game/shared/battle_view.h"
#include "platform/particles/particle_effect.h"

namespace lh {

class Enemy : public MeleeBody, public InBattleView {
    LH_COMPONENT(Enemy)
public:
    // Scene settings besides the body's. The animation controller sits on the body object, which is removed
    // 0.6 s after death; the template holds it disabled so that StartAnim is what starts the animations.
    Ref<NavMeshAgent> _agent;  // absent: the agent on the enemy's own object
    // Written into the template by the spawner (or the level-table director) before cloning.
    Ref<ParticleEffect> SkeletDead;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    // Every source of damage calls this; the base deals 100000 to an enemy that reaches it.
    void TakeDamage(int damage);
    // The walking speed; the spawner sets it on templates and on live enemies.
    void SlowSpeed(float speed);
    void StopDistance();
    void CheckerAgro();

    // Its row in the battle view: frosted while the slow runs and it lives.
    void showIn(BattleView& view) const override;
    void Describe(Visitor& v) override;

private:
    Routine StartAnim();
    Routine CheckDistance();
    Routine BackMaterial();
    NavMeshAgent* agent() const;
    void removeFallenGroup();

    // The agent on the enemy's own object, found once: a component never leaves its object, and siblings go
    // with it. A copy (a clone) starts empty and finds its own.
    struct OwnAgent {
        NavMeshAgent* agent = nullptr;
    };
    mutable NotCopied<OwnAgent> ownAgent_;
};

}  // namespace lh
