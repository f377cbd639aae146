#include "game/battle/enemy.h"

#include <glm/gtc/quaternion.hpp>

#include "game/battle/enemy_group.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/shared/battle_random.h"
#include "game/shared/class_values.h"
#include "platform/physics/volume.h"

namespace lh {

namespace {
constexpr float kEngageDistance = 3.0f;
constexpr float kCheckInterval = 0.6f;
constexpr float kMaxAnimDelay = 0.9f;
constexpr float kFlashTime = 0.2f;
constexpr float kBodyRemoveDelay = 0.6f;
constexpr float kRemoveDelay = 2.0f;
}  // namespace

// ---------------------------------------------------------------- lifecycle

void Enemy::OnCreate() {
    currentAttackTimer = 0.1f;
    scaleToLevel();
}

void Enemy::OnStart() {
    if (NavMeshAgent* a = agent())
        if (GameObject* t = Target.get()) a->SetDestination(t->transform().position());
    StartRoutine(StartAnim());
    StartRoutine(CheckDistance());
}

// The warrior is resolved once, and again only after a blow (which may end it); the agent only when the
// enemy sets off.
void Enemy::OnUpdate() {
    Warrior* warrior = AttackTarget.get();
    if (warrior && !isdead && _isAttack && !warrior->IsDead()) {
        if (blowDue()) {
            warrior->TakeDamage(_attack);
            warrior = AttackTarget.get();
        }
        StopDistance();
    }
    if (warrior && warrior->IsDead()) {
        _isAttack = false;
        isbusy = false;
        AttackTarget = nullptr;
        warrior = nullptr;
    }
    if (!warrior && !isdead && !isbusy) walkOn(agent());
}

void Enemy::OnTriggerEnter(GameObject& other) {
    if (!meetWarrior(other)) return;
    CheckerAgro();
    // Heads for where the warrior stands now, without resuming: a stopped enemy stays stopped.
    if (NavMeshAgent* a = agent()) a->SetDestination(AttackTarget.position());
}

// ---------------------------------------------------------------- operations

void Enemy::TakeDamage(int damage) {
    const bool wasAlive = !isdead;
    takeHit(damage);
    StartRoutine(BackMaterial());
    if (_health > 0 || isdead) {
        if (wasAlive) reportBlow(damage, false, false, false);
        return;
    }
    reportBlow(damage, true, !MainBuild::Isdead, false);

    // The base deals its blow before it kills the attacker, so the one that brings it down is not paid.
    if (!MainBuild::Isdead) {
        if (Spawn* s = _questManager.get()) s->SetCurrentCounter();
        ClassValues::countUnit += 1;
        if (Wallet* w = _wallet.get()) w->SetMoney(ClassValues::MoneyBonusX);
    }
    if (BoxVolume* box = gameObject().GetComponent<BoxVolume>()) box->SetEnabled(false);
    if (ParticleEffect* fx = SkeletDead.get()) {
        fx->transform().setPosition(transform().position());
        fx->Play();
    }
    if (NavMeshAgent* a = agent()) {
        if (a->enabled()) a->Stop();
        a->SetEnabled(false);
    }
    if (Animator* anim = _animator.get()) {
        world().Destroy(anim->gameObject(), kBodyRemoveDelay);
        anim->SetTrigger("death");
    }
    world().Destroy(gameObject(), kRemoveDelay);
    isdead = true;
    removeFallenGroup();
}

void Enemy::SlowSpeed(float speed) {
    if (NavMeshAgent* a = agent()) a->setSpeed(speed);
}

void Enemy::StopDistance() {
    if (isdead) return;
    setRun(false);
    if (NavMeshAgent* a = agent()) a->Stop();
}

void Enemy::CheckerAgro() {
    if (!AttackTarget || AttackTarget.isdead()) return;
    float distance = glm::distance(transform().position(), AttackTarget.position());
    if (distance <= kEngageDistance) {
        _isAttack = true;
        StopDistance();
    } else {
        _isAttack = false;
    }
}

// ---------------------------------------------------------------- routines

Routine Enemy::StartAnim() {
    co_await WaitSeconds{BattleRandom().range(0.0f, kMaxAnimDelay)};
    if (Animator* anim = _animator.get()) anim->SetEnabled(true);
}

Routine Enemy::CheckDistance() {
    for (;;) {
        CheckerAgro();
        co_await WaitSeconds{kCheckInterval};
    }
}

// Ends every routine of the enemy, the periodic distance check and a waiting StartAnim included: after its
// first hit an enemy re-checks its distance only at a new contact.
Routine Enemy::BackMaterial() {
    co_await WaitSeconds{kFlashTime};
    showNormalLook();
    StopAllRoutines();
}

// ---------------------------------------------------------------- helpers

// A clone of a group template is an object whose children are all enemies and which carries nothing but
// the group's filling (a bare object in a hand-made scene). Each member removes only itself, so without
// this every group a run brings would stay behind in the scene, empty.
void Enemy::removeFallenGroup() {
    GameObject* group = gameObject().parent();
    if (!group || group->isTemplate()) return;
    for (const auto& c : group->components())
        if (!dynamic_cast<const EnemyGroup*>(c.get())) return;
    for (size_t i = 0; i < group->children().size(); ++i) {
        GameObject* member = group->child(i);
        if (!member) continue;
        const Enemy* e = member->GetComponent<Enemy>();
        if (!e || !e->isdead) return;  // something other than an enemy, or one still standing
    }
    world().Destroy(*group, kRemoveDelay);
}

NavMeshAgent* Enemy::agent() const {
    if (NavMeshAgent* a = _agent.get()) return a;
    if (!ownAgent_.agent) ownAgent_.agent = gameObject().GetComponent<NavMeshAgent>();
    return ownAgent_.agent;
}

void Enemy::showIn(BattleView& view) const {
    view.addBody(gameObject(), _health, fullHealth, false, !isdead, !isdead);
}

void Enemy::Describe(Visitor& v) {
    describeBody(v);
    v.field("_agent", _agent);
    v.field("SkeletDead", SkeletDead);
    describeFight(v);
    v.op("TakeDamage", &Enemy::TakeDamage);
    v.op("SlowSpeed", &Enemy::SlowSpeed);
    v.op("StopDistance", &Enemy::StopDistance);
}

}  // namespace lh
