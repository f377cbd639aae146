/*
 * Keeps one saved pair of numbers, damage and interval, and pushes copies of it into the guns. A
 * tap on a free spot switches its gun on, which starts the gun's life; when that runs out, the gun
 * switches itself off and frees the spot. For this the two refer to each other, the spot handing
 * itself over in its OnStart(). Volume entries supply the gun's targets, while its per-frame
 * update aims, fires and counts its life down.
 */
#include "game/defenders/turret.h"

#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "game/shared/battle_time.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_values.h"

namespace lh {

std::string FormatF2(float value) {
    // 64 bytes hold any float in this format: the largest has 39 digits before the point, so 44
    // bytes with sign, point, decimals and terminator.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return buf;
}

// ================================================================ Turret

void Turret::OnCreate() {
    Store& s = Prefs();
    // The damage key alone stands for both values, because Upgrade() writes the two together. Keep
    // them paired if either key changes.
    if (s.hasKey(keys::kTurretDamage)) {
        _turretDamage = SavedStrength(keys::kTurretDamage, kDefaultDamage);
        // The interval reaches one step below its floor at most, and never grows past where it starts.
        _attackTimer = SavedSeconds(keys::kTurretAttackTimer, kDefaultAttackTimer,
                                    kAttackTimerFloor - kAttackTimerStep, kDefaultAttackTimer);
    } else {
        _turretDamage = kDefaultDamage;
        _attackTimer = kDefaultAttackTimer;
    }
    CheckStats();
}

void Turret::Upgrade() {
    _turretDamage = SaturatingAdd(_turretDamage, kDamageStep);
    // The test comes before the subtraction. The first upgrade goes from 0.5 to 0.48, and 15 steps
    // bring the interval nominally to 0.2; a float left just above the floor takes one more step,
    // to about 0.18. Damage goes on rising after that.
    if (_attackTimer > kAttackTimerFloor) _attackTimer -= kAttackTimerStep;
    Store& s = Prefs();
    Store::Transaction guard(s);
    s.setInt(keys::kTurretDamage, _turretDamage);
    s.setFloat(keys::kTurretAttackTimer, _attackTimer);
    CheckStats();
}

void Turret::CheckStats() {
    if (_attackTimer <= kAttackTimerFloor)
        if (GameObject* o = _attackTimerisActiveObject.get()) o->SetActive(false);
    // The guns hold copies, so a change of strength reaches them only through this call. A gun in
    // the middle of a countdown finishes it and takes the new interval after its next shot.
    for (const Ref<ZenitkaCombat>& r : _turret)
        if (ZenitkaCombat* gun = r.get()) gun->CHeckStats(_attackTimer, _turretDamage);
    if (Text* t = _damageDisplayText.get()) t->text = std::to_string(_turretDamage);
    if (Text* t = _attackTimerDisplayText.get()) t->text = FormatF2(_attackTimer);
}

void Turret::Describe(Visitor& v) {
    v.field("_turretDamage", _turretDamage, {.hidden = true});
    v.field("_attackTimer", _attackTimer, {.hidden = true});
    v.field("_damageDisplayText", _damageDisplayText);
    v.field("_attackTimerDisplayText", _attackTimerDisplayText);
    v.field("_attackTimerisActiveObject", _attackTimerisActiveObject);
    v.field("_turret", _turret, {.minSize = 2, .note = "the two turret guns"});
    v.op("Upgrade", &Turret::Upgrade);
}

// ================================================================ ZenitkaBuild

void ZenitkaBuild::OnStart() {
    for (GameObject* o : world().objects())
        if (TurretSpell* spell = o->GetComponent<TurretSpell>()) {
            _spellWrapper = spell;
            break;
        }
    // Gives the gun its way back to this spot; without it fold() could not free the spot.
    if (GameObject* gun = zenitka.get())
        if (ZenitkaCombat* combat = gun->GetComponent<ZenitkaCombat>()) combat->_zenitkaParent = this;
}

// Showing the group of spots offers only the free ones.
void ZenitkaBuild::OnEnable() {
    if (isActive) gameObject().SetActive(false);
}

void ZenitkaBuild::OnTap() {
    if (isActive) return;
    // Switching the gun on runs its OnEnable(), which refills the 60 seconds.
    if (GameObject* gun = zenitka.get()) gun->SetActive(true);
    if (GameObject* group = wrapper.get()) group->SetActive(false);
    // Set before the spell is told, so the spot already counts as taken while TurretBuilt() runs.
    isActive = true;
    if (TurretSpell* spell = _spellWrapper.get()) spell->TurretBuilt();
}

void ZenitkaBuild::Describe(Visitor& v) {
    v.field("wrapper", wrapper);
    v.field("zenitka", zenitka, {.required = true});
    v.field("isActive", isActive, {.hidden = true});
    v.field("_spellWrapper", _spellWrapper, {.hidden = true});
}

// ================================================================ ZenitkaCombat

void ZenitkaCombat::OnStart() {
    _animator = gameObject().GetComponent<Animator>();
    _audioSource = gameObject().GetComponent<AudioSource>();
}

void ZenitkaCombat::OnEnable() {
    if (GameObject* bar = lifeTimeWrapper.get()) bar->SetActive(true);
    _lifeTime = kLifeTime;
}

void ZenitkaCombat::OnTriggerEnter(GameObject& other) {
    if (Enemy* enemy = other.GetComponent<Enemy>())
        if (!_boss) _enemy = enemy;
    if (lh::Boss* boss = other.GetComponent<lh::Boss>()) _boss = boss;
}

void ZenitkaCombat::OnUpdate() {
    const float dt = world().time().deltaTime;
    Enemy* enemy = _enemy.get();
    lh::Boss* boss = _boss.get();
    if ((enemy || boss) && _lifeTime > 0.0f) {
        aimAt(boss ? boss->transform().position() : enemy->transform().position(), dt);
        // The interval counts down only while there is a target, and the shot falls on the update
        // after the timer has gone below zero. A fresh timer of 0 therefore spends one update
        // counting before the first shot.
        if (_timer < 0.0f)
            shoot();
        else
            _timer -= dt;
    }
    if (CountdownRunOut(_lifeTime)) {
        fold();
    } else {
        _lifeTime -= dt;
        // The bar shows the share of life left: 45 of 60 seconds fill it to 0.75.
        if (Image* fill = lifeTimeProgress.get()) fill->SetFillAmount(_lifeTime / kLifeTime);
    }
}

void ZenitkaCombat::CHeckStats(float _attackTimer, int _damage) {
    attacktimer = _attackTimer;
    damage = _damage;
}

// A normalised linear blend toward the rotation that looks at the aim; shots do not wait for it.
void ZenitkaCombat::aimAt(const glm::vec3& target, float dt) {
    GameObject* tower = _tower.get();
    if (!tower) return;
    Transform& t = tower->transform();
    const glm::quat from = t.rotation();
    // LookAt() serves only to work out the wanted rotation and is overwritten below, so the old
    // rotation must be read before it.
    t.LookAt(target);
    glm::quat to = t.rotation();
    if (glm::dot(from, to) < 0.0f) to = -to;  // the short way round
    // At 0.02 s a frame the tower covers 0.1 of the remaining turn, and from 0.2 s a frame all of
    // it. The clamp keeps a long frame from overshooting.
    t.setRotation(glm::normalize(glm::lerp(from, to, glm::clamp(dt * kTurnRate, 0.0f, 1.0f))));
}

void ZenitkaCombat::shoot() {
    if (ParticleEffect* fx = _shootParticle.get()) fx->Play();
    if (AudioSource* src = _audioSource.get()) src->Play();
    // Damage is applied directly, not by the particle effect, and a boss goes before an enemy.
    if (lh::Boss* boss = _boss.get()) {
        if (!boss->isdead) boss->TakeDamage(damage);
    } else if (Enemy* enemy = _enemy.get()) {
        if (!enemy->isdead) enemy->TakeDamage(damage);
    }
    _timer = attacktimer;
    if (Animator* anim = _animator.get()) anim->SetTrigger(kAttack);
    // Dead targets are dropped only after a shot, including one killed by something else since the
    // last shot.
    if (Enemy* enemy = _enemy.get(); enemy && enemy->isdead) _enemy = nullptr;
    if (lh::Boss* boss = _boss.get(); boss && boss->isdead) _boss = nullptr;
}

void ZenitkaCombat::fold() {
    _lifeTime = 0.0f;
    gameObject().SetActive(false);
    if (GameObject* bar = lifeTimeWrapper.get()) bar->SetActive(false);
    if (ZenitkaBuild* spot = _zenitkaParent.get()) {
        // The flag must be cleared before the spot is shown, since ZenitkaBuild::OnEnable() hides
        // a spot that is still marked as built on.
        spot->isActive = false;
        spot->gameObject().SetActive(true);
    }
}

void ZenitkaCombat::Describe(Visitor& v) {
    v.field("_enemy", _enemy, {.hidden = true});
    v.field("_boss", _boss, {.hidden = true});
    v.field("attacktimer", attacktimer, {.hidden = true});
    v.field("damage", damage, {.hidden = true});
    v.field("_shootParticle", _shootParticle);
    v.field("_tower", _tower);
    v.field("_zenitkaParent", _zenitkaParent, {.hidden = true});
    v.field("lifeTimeWrapper", lifeTimeWrapper);
    v.field("lifeTimeProgress", lifeTimeProgress);
    v.field("_audioSource", _audioSource, {.hidden = true});
    v.field("_timer", _timer, {.hidden = true});
    v.field("_lifeTime", _lifeTime, {.hidden = true});
    v.field("_transform", _transform);
    v.field("_animator", _animator, {.hidden = true});
}

}  // namespace lh
