#include "game/battle/boss.h"

#include <glm/gtc/quaternion.hpp>

#include "game/battle/spawn.h"

namespace lh {

namespace {
constexpr float kEngageDistance = 3.0f;  // strictly closer engages; an enemy also engages at exactly 3
constexpr float kCheckInterval = 0.8f;
constexpr float kPulseOff = 0.1f;
constexpr float kBlowDelay = 0.4f;
constexpr float kFlashTime = 0.2f;
constexpr float kRemoveDelay = 2.0f;
constexpr int kDeathReward = 2;  // fixed: the money bonus does not multiply it
}  // namespace

// ---------------------------------------------------------------- lifecycle

void Boss::OnCreate() {
    currentAttackTimer = 0.5f;
    scaleToLevel();
}

void Boss::OnStart() {
    _boxCollider = gameObject().GetComponent<BoxVolume>();
    _agent = gameObject().GetComponent<NavMeshAgent>();
    if (NavMeshAgent* a = _agent.get())
        if (GameObject* t = Target.get()) a->SetDestination(t->transform().position());
    StartRoutine(CheckDistance());
}

void Boss::OnUpdate() {
    // The blow lands later (Attack): the warrior a swing is for is alive when it is swung.
    if (fighting()) {
        if (blowDue()) StartRoutine(Attack());
        StopDistance();
    }
    if (AttackTarget && AttackTarget.isdead()) AttackTarget = nullptr;
    walkOn(_agent.get());
}

void Boss::OnTriggerEnter(GameObject& other) {
    if (!meetWarrior(other)) return;
    CheckerAgro();
    isbusy = false;
    if (!isdead)
        if (NavMeshAgent* a = _agent.get()) a->SetDestination(AttackTarget.position());
}

// ---------------------------------------------------------------- operations

void Boss::TakeDamage(int damage) {
    if (isdead) return;
    takeHit(damage);
    StartRoutine(BackMaterial());
    reportBlow(damage, _health <= 0, _health <= 0, true);
    if (_health > 0) return;

    // A boss counts and pays whether or not the base still stands.
    if (Spawn* s = _questManager.get()) s->SetCurrentCounter();
    if (Wallet* w = _wallet.get()) w->SetMoney(kDeathReward);
    setBox(false);  // the distance check, which keeps cycling, switches it on again within 0.9 s
    if (NavMeshAgent* a = _agent.get()) {
        a->Stop();
        a->SetEnabled(false);
    }
    if (Animator* anim = _animator.get()) {
        anim->gameObject().SetActive(true);
        anim->SetTrigger("death");
    }
    _health = 0;
    if (Animator* anim = _animator.get()) world().Destroy(anim->gameObject(), kRemoveDelay);
    world().Destroy(gameObject(), kRemoveDelay);
    if (GameObject* coin = coinPickup.get())
        world().Instantiate(*coin, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    isdead = true;
}

void Boss::StopDistance() {
    if (isdead) return;
    setRun(false);
    if (NavMeshAgent* a = _agent.get()) a->Stop();
}

void Boss::CheckerAgro() {
    if (AttackTarget && !AttackTarget.isdead() &&
        glm::distance(transform().position(), AttackTarget.position()) < kEngageDistance) {
        _isAttack = true;
        return;
    }
    _isAttack = false;
    DestinationGo();
}

void Boss::DestinationGo() {
    if (isdead) return;
    if (NavMeshAgent* a = _agent.get()) {
        if (AttackTarget)
            a->SetDestination(AttackTarget.position());
        else if (GameObject* t = Target.get())
            a->SetDestination(t->transform().position());
        a->Resume();
    }
    setRun(true);
}

// ---------------------------------------------------------------- routines

// A pulse of the hit volume: each time it comes back on, warriors already inside report contact again.
Routine Boss::CheckDistance() {
    for (;;) {
        CheckerAgro();
        co_await WaitSeconds{kCheckInterval};
        setBox(false);
        co_await WaitSeconds{kPulseOff};
        setBox(true);
    }
}

// Lands on whoever is the target when it lands, even if the boss has died in between.
Routine Boss::Attack() {
    co_await WaitSeconds{kBlowDelay};
    if (AttackTarget) AttackTarget.TakeDamage(_attack);
}

Routine Boss::BackMaterial() {
    co_await WaitSeconds{kFlashTime};
    showNormalLook();
}

// ---------------------------------------------------------------- helpers

void Boss::setBox(bool on) const {
    if (BoxVolume* box = _boxCollider.get()) box->SetEnabled(on);
}

void Boss::showIn(BattleView& view) const {
    view.addBody(gameObject(), _health, fullHealth, true, false, !isdead);
}

void Boss::Describe(Visitor& v) {
    describeBody(v);
    v.field("coinPickup", coinPickup);
    describeFight(v);
    v.field("_agent", _agent, {.hidden = true});
    v.field("_boxCollider", _boxCollider, {.hidden = true});
    v.op("TakeDamage", &Boss::TakeDamage);
    v.op("StopDistance", &Boss::StopDistance);
}

}  // namespace lh
