// Boss: the strong body that the spawner brings with every fifth level-up. It walks to the base like an
// enemy, fights the warriors it meets with a blow that lands 0.4 s after the swing, pulses its hit volume
// so warriors already inside report contact again, and at death pays 2, reports the kill and drops a coin.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/partner_refs.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_components.h"
#include "platform/physics/volume.h"

namespace lh {

class Spawn;

class Boss : public Component {
    LH_COMPONENT(Boss)
public:
    // Scene settings.
    Ref<Animator> _animator;
    int _health = 0;
    int _attack = 0;
    float _attackTimer = 1.0f;
    Ref<GameObject> coinPickup;               // template cloned where the boss dies
    Ref<Renderer> _bodyRenderer;              // may be absent: hits then flash nothing
    std::vector<std::string> _enemyMaterial;  // [0] normal look, [1] hit flash

    // Written into the template by the spawner (or the level-table director) before cloning.
    Ref<GameObject> Target;
    Ref<Spawn> _questManager;
    Ref<Wallet> _wallet;
    int level = 0;

    // Run state; the agent and the box are the boss's own, taken at its first frame.
    WarriorRef AttackTarget;
    Ref<NavMeshAgent> _agent;
    Ref<BoxVolume> _boxCollider;
    float currentAttackTimer = 0.5f;
    bool isdead = false;
    bool _isAttack = false;
    bool isbusy = false;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    // Ignored once the boss is dead; the base deals 100000 to a boss that reaches it.
    void TakeDamage(int damage);
    void StopDistance();
    int GetHealth() const { return _health; }
    void CheckerAgro();
    void DestinationGo();

    void Describe(Visitor& v) override;

private:
    Routine CheckDistance();
    Routine Attack();
    Routine BackMaterial();
    void setRun(bool on) const;
    void fire(const std::string& trigger) const;
    void setBox(bool on) const;
};

}  // namespace lh
