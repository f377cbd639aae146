// Boss: the strong body that the spawner brings with every fifth level-up. It walks to the base like an
// enemy, fights the warriors it meets with a blow that lands 0.4 s after the swing, pulses its hit volume
// so warriors already inside report contact again, and at death pays 2, reports the kill and drops a coin.
#pragma once

#include "game/battle/melee.h"
#include "game/shared/battle_view.h"
#include "platform/physics/volume.h"

namespace lh {

class Boss : public MeleeBody, public InBattleView {
    LH_COMPONENT(Boss)
public:
    // Scene settings besides the body's.
    Ref<GameObject> coinPickup;  // template cloned where the boss dies

    // Run state besides the fight's; the agent and the box are the boss's own, taken at its first frame.
    Ref<NavMeshAgent> _agent;
    Ref<BoxVolume> _boxCollider;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    // Ignored once the boss is dead; the base deals 100000 to a boss that reaches it.
    void TakeDamage(int damage);
    void StopDistance();
    void CheckerAgro();
    void DestinationGo();

    // Its row in the battle view; the slow does not frost a boss.
    void showIn(BattleView& view) const override;
    void Describe(Visitor& v) override;

private:
    Routine CheckDistance();
    Routine Attack();
    Routine BackMaterial();
    void setBox(bool on) const;
};

}  // namespace lh
