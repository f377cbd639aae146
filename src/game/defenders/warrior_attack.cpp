/*
 * Runs a unit as a loop between its hit volume and its strikes. A volume entry fills the enemy or
 * the boss slot, the per-frame update counts down while either holds something alive, and a
 * routine lands the blow after a short delay. A second routine, running from the start, pulses the
 * volume so that bodies already inside are reported again. Death only hides the body and sets a
 * flag, so CheckStats() can bring the same unit back. The starting health and attack are kept
 * apart from the current ones as the base for Rampage().
 */
#include "game/defenders/warrior_attack.h"

#include "game/shared/battle_random.h"
#include "game/shared/battle_time.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

// ---------------------------------------------------------------- lifecycle

void WarriorAttack_1::OnCreate() {
    const std::string key = keys::Key(keys::kWarriorLevel, id);
    // A level saved under this unit's id takes the place of the scene's setting.
    if (Prefs().hasKey(key)) warriorLevel = Prefs().getInt(key);
    if (GameObject* body = _warriorsUpgrades.get()) {
        Animator* anim = body->GetComponent<Animator>();
        if (!anim) anim = body->GetComponentInChildren<Animator>(true);
        animator_ = anim;
    }
    _boxCollider = gameObject().GetComponent<BoxVolume>();
    if (warriorEnable > 0) setCollider(true);
}

void WarriorAttack_1::OnStart() {
    // The search begins at the unit's own object and stops at the nearest source up the hierarchy,
    // so units under one parent can share its sound.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (AudioSource* src = o->GetComponent<AudioSource>()) {
            _parentAudioSource = src;
            break;
        }
    _startHealth = _health;
    StartRoutine(ActivateCollider());
}

void WarriorAttack_1::OnUpdate() {
    // Most frames a unit has no target at all: two empty handles, read without resolving anything.
    if (isdead || (_target.isNull() && _targetBoss.isNull()) || !hasLiveTarget()) return;
    // The countdown stands still while there is no living target, and resumes from where it
    // stopped.
    if (!CountdownRunOut(currentAttackTimer)) {
        currentAttackTimer -= world().time().deltaTime;
        return;
    }
    // Only picks 0 and 1 trigger an animation. The strike does not depend on it: attackDelay()
    // lands the damage whatever was picked.
    const int pick = BattleRandom().range(0, 3);
    if (Animator* anim = animator_.get()) {
        if (pick == 0) anim->SetTrigger(kAttack);
        if (pick == 1) anim->SetTrigger(kAttack1);
    }
    currentAttackTimer = _attackTimer;
    // The volume stays off during the swing; when attackDelay() turns it on again, bodies still
    // inside are reported anew.
    setCollider(false);
    StartRoutine(attackDelay());
    if (_shoot)
        if (AudioSource* src = _parentAudioSource.get()) src->Play();
}

void WarriorAttack_1::OnTriggerEnter(GameObject& other) {
    CheckTrigger(other);
}

// ---------------------------------------------------------------- operations

void WarriorAttack_1::CheckTrigger(GameObject& other) {
    // Boss and enemy have separate slots, so taking one does not release the other, and a single
    // swing can hurt both.
    if (lh::Boss* boss = other.GetComponent<lh::Boss>()) {
        _targetBoss = boss;
    } else if (Enemy* enemy = other.GetComponent<Enemy>()) {
        _target = enemy;
    }
}

void WarriorAttack_1::TakeDamage(int damage) {
    _health -= static_cast<float>(damage);
    // The flag lets Dead() run once per life: with 42 health a hit of 50 leaves -8 and kills, and
    // later hits only lower the number.
    if (_health <= 0.0f && !isdead) {
        setCollider(false);
        isdead = true;
        Dead(1);
    }
}

void WarriorAttack_1::CheckStats(int healthValue, int attackValue, float attackTimerValue, int type) {
    _attack = attackValue;
    // Health is replaced, not topped up, so damage taken so far is wiped out even when `type` is
    // 0.
    _health = static_cast<float>(healthValue);
    _attackTimer = attackTimerValue;
    if (type == 1) {
        isdead = false;
        setCollider(true);
        // Only a revival moves the base that Rampage() multiplies; with `type` 0 it keeps the
        // earlier numbers.
        _startHealth = static_cast<float>(healthValue);
        _startAttack = attackValue;
        if (GameObject* body = _warriorsUpgrades.get()) body->SetActive(true);
    }
    UseParticleUpgrade();
}

void WarriorAttack_1::UpgradeWarriors() {
    // At level 10 the number stays put, and the save and the effect still follow.
    if (warriorLevel < kMaxLevel) warriorLevel += 1;
    Prefs().setInt(keys::Key(keys::kWarriorLevel, id), warriorLevel);
    UseParticleUpgrade();
}

void WarriorAttack_1::AddUnit() {
    // The volume is not opened here. ActivateCollider() sees the flag on its next pass, up to
    // about 2 s later, and opens it after the 0.2 s off phase, unless the unit already has a
    // living enemy.
    warriorEnable = 1;
    UseParticleUpgrade();
}

void WarriorAttack_1::Rampage(float value) {
    _isRampage = true;
    // Scaling starts from the base values, so repeated calls do not multiply up, and wounds are
    // healed as well. The attack is cut to a whole number: 15 at 1.5 gives 22, not 22.5.
    _health = _startHealth * value;
    _attack = static_cast<int>(static_cast<float>(_startAttack) * value);
}

void WarriorAttack_1::UseParticleUpgrade() {
    if (ParticleEffect* fx = _particleUpgrade.get()) fx->Play();
}

// ---------------------------------------------------------------- routines

// Lands one swing. The targets are read again after the wait: either may have gone meanwhile.
Routine WarriorAttack_1::attackDelay() {
    co_await WaitSeconds{_shoot ? kShootDelay : kMeleeDelay};
    if (ParticleEffect* fx = _particles.get()) fx->Play();
    if (Enemy* enemy = _target.get()) {
        enemy->TakeDamage(_attack);
        // Units with ids up to 36 pull the enemy onto themselves even if it was attacking another;
        // a boss is claimed only while it has no target.
        if (id <= kLastAttentionId) enemy->AttackTarget = this;
    }
    if (lh::Boss* boss = _targetBoss.get()) {
        boss->TakeDamage(_attack);
        if (!boss->AttackTarget) boss->AttackTarget = this;
    }
    if (!isdead) setCollider(true);
}

// Switching the volume off and on makes the physics report every body inside it again: that is how a unit
// whose enemy died finds the next one in its reach, and how enemies standing there find the unit.
Routine WarriorAttack_1::ActivateCollider() {
    for (;;) {
        Enemy* enemy = _target.get();
        // A living enemy pauses the pulse, but a boss does not, so a unit fighting only a boss
        // keeps looking for enemies about every 2.2 s.
        if (warriorEnable > 0 && (!enemy || enemy->isdead)) {
            setCollider(false);
            co_await WaitSeconds{kPulseOff};
            setCollider(true);
        }
        co_await WaitSeconds{kPulseWait};
    }
}

// ---------------------------------------------------------------- helpers

void WarriorAttack_1::Dead(int _dead) {
    // Hides the body object only; CheckStats() with `type` 1 shows it again.
    if (GameObject* body = _warriorsUpgrades.get()) body->SetActive(false);
    _isRampage = false;
    if (_dead > 0)
        if (ParticleEffect* fx = _psDead.get()) fx->Play();
}

bool WarriorAttack_1::hasLiveTarget() const {
    // Slots are not cleared when a target dies, so a filled one proves nothing until its death
    // flag is checked.
    const Enemy* enemy = _target.get();
    const lh::Boss* boss = _targetBoss.get();
    return (enemy && !enemy->isdead) || (boss && !boss->isdead);
}

void WarriorAttack_1::setCollider(bool on) const {
    if (BoxVolume* box = _boxCollider.get()) box->SetEnabled(on);
}

void WarriorAttack_1::Describe(Visitor& v) {
    v.field("id", id);
    v.field("groupId", groupId);
    v.field("warriorLevel", warriorLevel);
    v.field("warriorEnable", warriorEnable);
    v.field("_shoot", _shoot);
    v.field("_skinMesh", _skinMesh);
    v.field("_upgradeMaterials", _upgradeMaterials);
    v.field("_warriorAmmunition", _warriorAmmunition);
    v.field("_particleUpgrade", _particleUpgrade);
    v.field("_psDead", _psDead);
    v.field("_warriorsUpgrades", _warriorsUpgrades);
    v.field("_particles", _particles);
    v.field("_health", _health);
    v.field("_attack", _attack);
    v.field("_attackTimer", _attackTimer);
    v.field("_target", _target, {.hidden = true});
    v.field("_targetBoss", _targetBoss, {.hidden = true});
    v.field("_startHealth", _startHealth, {.hidden = true});
    v.field("_startAttack", _startAttack, {.hidden = true});
    v.field("_isRampage", _isRampage, {.hidden = true});
    v.field("currentAttackTimer", currentAttackTimer, {.hidden = true});
    v.field("isdead", isdead, {.hidden = true});
    v.field("_parentAudioSource", _parentAudioSource, {.hidden = true});
    v.field("_boxCollider", _boxCollider, {.hidden = true});
    v.field("isColliderActivator", isColliderActivator);
    v.op("TakeDamage", &WarriorAttack_1::TakeDamage);
    v.op("CheckStats", &WarriorAttack_1::CheckStats);
    v.op("UpgradeWarriors", &WarriorAttack_1::UpgradeWarriors);
    v.op("AddUnit", &WarriorAttack_1::AddUnit);
    v.op("Rampage", &WarriorAttack_1::Rampage);
    v.op("UseParticleUpgrade", &WarriorAttack_1::UseParticleUpgrade);
}

}  // namespace lh
