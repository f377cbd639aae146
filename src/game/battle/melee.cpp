/*
 * Holds the steps that Enemy and Boss share: level scaling at creation, the blow countdown,
 * setting off for the base, taking a target and showing hits. The derived classes call these from
 * their own frame, contact and damage handlers, and the steps meet in shared state: AttackTarget,
 * isbusy, isdead and the countdown.
 */
#include "game/battle/melee.h"

#include "game/battle/spawn.h"
#include "game/shared/battle_feed.h"
#include "game/shared/battle_time.h"

namespace lh {

int ScaledHealth(int health, int level) {
    return ClampToInt(static_cast<long long>(health) * (1LL + level));
}

// The product is taken before the halving, which drops the fraction: attack 5 at level 3 gives 5 +
// 15 / 2 = 12.
int ScaledAttack(int attack, int level) {
    return ClampToInt(static_cast<long long>(attack) + static_cast<long long>(attack) * level / 2);
}

// Overwrites the base values in place, so it must run once per body; a second call would scale the
// scaled numbers again.
void MeleeBody::scaleToLevel() {
    _health = ScaledHealth(_health, level);
    _attack = ScaledAttack(_attack, level);
    fullHealth = _health;
}

void MeleeBody::reportBlow(int damage, bool killed, bool paid, bool boss) {
    if (BattleFeed* feed = BattleFeed::Of(world())) {
        BattleBlow b;
        b.position = transform().position();
        b.damage = damage;
        b.killed = killed;
        b.paid = paid;
        b.boss = boss;
        b.time = world().time().unscaledTime;
        feed->blow(b);
    }
}

// The countdown moves only when this is called, so it holds its value while the body is not
// fighting. A call that takes time off returns false even if it uses up the rest; the blow comes
// with the next call.
bool MeleeBody::blowDue() {
    if (!CountdownRunOut(currentAttackTimer)) {
        currentAttackTimer -= world().time().deltaTime;
        return false;
    }
    fire("attack");
    currentAttackTimer = _attackTimer;
    return true;
}

// isbusy makes this act once per departure: it stays set, and later calls return early, until a
// derived class clears it.
void MeleeBody::walkOn(NavMeshAgent* agent) {
    if (AttackTarget || isdead || isbusy) return;
    if (agent) {
        if (GameObject* t = Target.get()) agent->SetDestination(t->transform().position());
        agent->Resume();
    }
    setRun(true);
    isbusy = true;
}

Warrior* MeleeBody::meetWarrior(GameObject& other) {
    Warrior* warrior = other.GetComponent<Warrior>();
    if (warrior) AttackTarget = warrior;
    return warrior;
}

// Does not check for death or stop at 0: 30 health less 100000 leaves -99970, and callers treat 0
// or below as fallen.
void MeleeBody::takeHit(int damage) {
    _health = SaturatingSub(_health, damage);
    if (Renderer* r = _bodyRenderer.get())
        if (_enemyMaterial.size() > 1) r->SetMaterial(_enemyMaterial[1]);
}

void MeleeBody::showNormalLook() const {
    if (Renderer* r = _bodyRenderer.get())
        if (!_enemyMaterial.empty()) r->SetMaterial(_enemyMaterial[0]);
}

void MeleeBody::setRun(bool on) const {
    if (Animator* anim = _animator.get()) anim->SetBool("run", on);
}

void MeleeBody::fire(const std::string& trigger) const {
    if (Animator* anim = _animator.get()) anim->SetTrigger(trigger);
}

void MeleeBody::describeBody(Visitor& v) {
    v.field("_animator", _animator);
    v.field("_bodyRenderer", _bodyRenderer);
    v.field("_enemyMaterial", _enemyMaterial);
    v.field("_health", _health);
    v.field("_attack", _attack);
    v.field("_attackTimer", _attackTimer);
    v.field("Target", Target);
    v.field("_questManager", _questManager);
    v.field("_wallet", _wallet);
    v.field("level", level);
}

// Separate from describeBody so that a derived class can list its own fields between the two, as
// Boss does with coinPickup.
void MeleeBody::describeFight(Visitor& v) {
    AttackTarget.describe(v, "AttackTarget", {.hidden = true});
    v.field("currentAttackTimer", currentAttackTimer, {.hidden = true});
    v.field("isdead", isdead, {.hidden = true});
    v.field("_isAttack", _isAttack, {.hidden = true});
    v.field("isbusy", isbusy, {.hidden = true});
}

}  // namespace lh
