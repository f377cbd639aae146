#include "game/battle/enemy.h"

#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "game/ads/ads_button.h"
#include "game/battle/battle_random.h"
#include "game/battle/battle_time.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/screens/game_ui.h"
#include "platform/physics/volume.h"

namespace lh {

namespace {
constexpr float kEngageDistance = 3.0f;
constexpr float kCheckInterval = 0.6f;
constexpr float kMaxAnimDelay = 0.9f;
constexpr float kFlashTime = 0.2f;
constexpr float kBodyRemoveDelay = 0.6f;
constexpr float kRemoveDelay = 2.0f;

int clampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

int ScaledHealth(int health, int level) { return clampToInt(static_cast<long long>(health) * (1LL + level)); }

int ScaledAttack(int attack, int level) {
    return clampToInt(static_cast<long long>(attack) + static_cast<long long>(attack) * level / 2);
}

int SaturatingSub(int a, int b) { return clampToInt(static_cast<long long>(a) - b); }

// ---------------------------------------------------------------- lifecycle

void Enemy::OnCreate() {
    currentAttackTimer = 0.1f;
    _health = ScaledHealth(_health, level);
    _attack = ScaledAttack(_attack, level);
}

void Enemy::OnStart() {
    if (NavMeshAgent* a = agent())
        if (GameObject* t = Target.get()) a->SetDestination(t->transform().position());
    StartRoutine(StartAnim());
    StartRoutine(CheckDistance());
}

void Enemy::OnUpdate() {
    if (_isAttack && AttackTarget && !AttackTarget.isdead() && !isdead) {
        if (CountdownRunOut(currentAttackTimer)) {
            fire("attack");
            AttackTarget.TakeDamage(_attack);
            currentAttackTimer = _attackTimer;
            if (AttackTarget.isdead()) {
                _isAttack = false;
                isbusy = false;
                AttackTarget = nullptr;
            }
        } else {
            currentAttackTimer -= world().time().deltaTime;
        }
        StopDistance();
    }
    if (AttackTarget && AttackTarget.isdead()) {
        _isAttack = false;
        isbusy = false;
        AttackTarget = nullptr;
    }
    if (!AttackTarget && !isdead && !isbusy) {
        if (NavMeshAgent* a = agent()) {
            if (GameObject* t = Target.get()) a->SetDestination(t->transform().position());
            a->Resume();
        }
        setRun(true);
        isbusy = true;
    }
}

void Enemy::OnTriggerEnter(GameObject& other) {
    Component* warrior = FindComponentByClass(other, WarriorClass::kClassName);
    if (!warrior) return;
    AttackTarget = warrior;
    CheckerAgro();
    // Heads for where the warrior stands now, without resuming: a stopped enemy stays stopped.
    if (NavMeshAgent* a = agent()) a->SetDestination(warrior->transform().position());
}

// ---------------------------------------------------------------- operations

void Enemy::TakeDamage(int damage) {
    _health = SaturatingSub(_health, damage);
    if (Renderer* r = _bodyRenderer.get())
        if (_enemyMaterial.size() > 1) r->SetMaterial(_enemyMaterial[1]);
    StartRoutine(BackMaterial());
    if (_health > 0 || isdead) return;

    // The base deals its blow before it kills the attacker, so the one that brings it down is not paid.
    if (!MainBuild::Isdead) {
        if (Spawn* s = _questManager.get()) s->SetCurrentCounter();
        GameUI::countUnit += 1;
        if (Wallet* w = _wallet.get()) w->SetMoney(AdsButton::MoneyBonusX);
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
    if (Renderer* r = _bodyRenderer.get())
        if (!_enemyMaterial.empty()) r->SetMaterial(_enemyMaterial[0]);
    StopAllRoutines();
}

// ---------------------------------------------------------------- helpers

NavMeshAgent* Enemy::agent() const {
    if (NavMeshAgent* a = _agent.get()) return a;
    return gameObject().GetComponent<NavMeshAgent>();
}

void Enemy::setRun(bool on) const {
    if (Animator* anim = _animator.get()) anim->SetBool("run", on);
}

void Enemy::fire(const std::string& trigger) const {
    if (Animator* anim = _animator.get()) anim->SetTrigger(trigger);
}

void Enemy::Describe(Visitor& v) {
    v.field("_animator", _animator);
    v.field("_bodyRenderer", _bodyRenderer);
    v.field("_enemyMaterial", _enemyMaterial);
    v.field("_agent", _agent);
    v.field("_health", _health);
    v.field("_attack", _attack);
    v.field("_attackTimer", _attackTimer);
    v.field("SkeletDead", SkeletDead);
    v.field("Target", Target);
    v.field("_wallet", _wallet);
    v.field("_questManager", _questManager);
    v.field("level", level);
    AttackTarget.describe(v, "AttackTarget", {.hidden = true});
    v.field("currentAttackTimer", currentAttackTimer, {.hidden = true});
    v.field("isdead", isdead, {.hidden = true});
    v.field("_isAttack", _isAttack, {.hidden = true});
    v.field("isbusy", isbusy, {.hidden = true});
    v.op("TakeDamage", &Enemy::TakeDamage);
    v.op("SlowSpeed", &Enemy::SlowSpeed);
    v.op("StopDistance", &Enemy::StopDistance);
}

}  // namespace lh
