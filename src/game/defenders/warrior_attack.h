// WarriorAttack_1: one warrior unit on a lane. It takes the enemy or boss that walks into its hit volume as
// its target, swings on a fixed cadence and lands each strike a moment later, takes damage, dies, and is
// revived and given new numbers by its squad line. warriorLevel is one row of a line's stats table.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"

namespace lh {

// One row of a squad line's stats table, indexed by the line's level. A unit's health never comes from
// `Health`: the line computes it from the squad size.
struct warriorLevel {
    int Health = 0;
    int Attack = 0;
    float AttackTimer = 1.0f;

    void Describe(Visitor& v) {
        v.field("Health", Health);
        v.field("Attack", Attack);
        v.field("AttackTimer", AttackTimer);
    }
};

class WarriorAttack_1 : public Component, public Warrior {
    LH_COMPONENT(WarriorAttack_1)
public:
    static constexpr int kLastAttentionId = 36;  // units up to this id take over the enemy they strike
    static constexpr int kMaxLevel = 10;
    static constexpr float kMeleeDelay = 0.3f;
    static constexpr float kShootDelay = 0.5f;
    static constexpr float kPulseOff = 0.2f;
    static constexpr float kPulseWait = 2.0f;
    static inline const std::string kAttack = "attack";
    static inline const std::string kAttack1 = "attack1";

    // Scene settings.
    int id = 0;
    int groupId = 0;
    int warriorLevel = 0;
    int warriorEnable = 0;
    bool _shoot = false;
    Ref<Renderer> _skinMesh;
    std::vector<std::string> _upgradeMaterials;
    std::vector<Ref<GameObject>> _warriorAmmunition;
    Ref<ParticleEffect> _particleUpgrade;
    Ref<ParticleEffect> _psDead;
    Ref<GameObject> _warriorsUpgrades;
    Ref<ParticleEffect> _particles;
    bool isColliderActivator = false;

    // Run state.
    float _health = 0.0f;
    int _attack = 0;
    float _attackTimer = 1.0f;
    Ref<Enemy> _target;
    Ref<lh::Boss> _targetBoss;
    float _startHealth = 0.0f;
    int _startAttack = 0;
    bool _isRampage = false;
    float currentAttackTimer = 0.0f;
    bool isdead = false;
    Ref<AudioSource> _parentAudioSource;
    Ref<BoxVolume> _boxCollider;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    void TakeDamage(int damage) override;
    bool IsDead() const override { return isdead; }
    // `type` 1 also revives the unit; 0 only sets its numbers (a dead unit stays dead).
    void CheckStats(int healthValue, int attackValue, float attackTimerValue, int type);
    void UpgradeWarriors();
    void AddUnit();
    void Rampage(float value);
    void UseParticleUpgrade();
    // Target acquisition: the newest body that enters replaces the old target, alive or not.
    void CheckTrigger(GameObject& other);

    void Describe(Visitor& v) override;

private:
    Routine attackDelay();
    Routine ActivateCollider();
    void Dead(int _dead);
    bool hasLiveTarget() const;
    void setCollider(bool on) const;
    Ref<Animator> animator_;
};

}  // namespace lh
