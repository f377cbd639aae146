// The close fight that enemies and bosses both carry: what they are made of (looks, health, attack), what
// the spawner writes into their template, the warrior they stopped for with the blow countdown and the run
// flags, and the steps both take alike. Each body keeps its own rules: when a blow lands, how close engages,
// what a death pays and how the body goes.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_components.h"

namespace lh {

class Spawn;

class MeleeBody : public Component {
public:
    // Scene settings.
    Ref<Animator> _animator;
    Ref<Renderer> _bodyRenderer;              // may be absent: hits then flash nothing
    std::vector<std::string> _enemyMaterial;  // [0] normal look, [1] hit flash
    int _health = 0;
    int _attack = 0;
    float _attackTimer = 1.0f;

    // Written into the template by the spawner (or the level-table director) before cloning.
    Ref<GameObject> Target;
    Ref<Spawn> _questManager;
    Ref<Wallet> _wallet;
    int level = 0;

    // Run state. Warriors write AttackTarget too: a unit that strikes a body may take its attention.
    WarriorRef AttackTarget;
    float currentAttackTimer = 0.5f;
    bool isdead = false;
    bool _isAttack = false;
    bool isbusy = false;

    int GetHealth() const { return _health; }
    // Health after the level scaling at creation: what a health bar shows as full. Not saved or described.
    int fullHealth = 0;

protected:
    // Health and attack for the level, on creation.
    void scaleToLevel();
    // Alive, engaged, and the target is a live warrior.
    bool fighting() const { return !isdead && _isAttack && AttackTarget && !AttackTarget.isdead(); }
    // One frame of the blow countdown: true, with the swing fired and the countdown set again, when a blow
    // is due; otherwise the countdown runs down by the frame's game time.
    bool blowDue();
    // Nothing to fight and not on the way yet: the agent heads for the base again and the body runs.
    void walkOn(NavMeshAgent* agent);
    // The warrior on `other`, now the target; nullptr (and nothing changes) when it carries none.
    Warrior* meetWarrior(GameObject& other);
    // A hit: the health goes down (saturating) and the hit look shows.
    void takeHit(int damage);
    // Tells the world's battle feed of a blow just taken (nothing without a feed).
    void reportBlow(int damage, bool killed, bool paid, bool boss);
    void showNormalLook() const;
    void setRun(bool on) const;
    void fire(const std::string& trigger) const;
    // The body's scene settings and what the spawner writes; then the fight's run state.
    void describeBody(Visitor& v);
    void describeFight(Visitor& v);
};

// The level scaling shared by enemies and bosses: health x (1 + level), attack + attack x level / 2,
// both saturating at the int limits instead of wrapping.
int ScaledHealth(int health, int level);
int ScaledAttack(int attack, int level);

}  // namespace lh
