/*
 * Turns particle hits and volume entries into damage through one shared DamageBody(). Its two
 * lookups are independent, so a body carrying both an enemy and a boss is hurt as each.
 * CheckDamage() changes the shell damage for later hits only.
 */
#include "game/defenders/contact_damage.h"

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/shared/battle_random.h"

namespace lh {

void DamageBody(GameObject& body, int damage) {
    if (Enemy* enemy = body.GetComponent<Enemy>()) enemy->TakeDamage(damage);
    if (lh::Boss* boss = body.GetComponent<lh::Boss>()) boss->TakeDamage(damage);
}

void ParticleCollisionDamage::OnParticleHit(GameObject& other) {
    DamageBody(other, damage);
}

void ParticleCollisionDamage::CheckDamage(int _damage) {
    damage = _damage;
}

void ParticleCollisionDamage::Describe(Visitor& v) {
    v.field("damage", damage);
    v.op("CheckDamage", &ParticleCollisionDamage::CheckDamage);
}

void FiremanCombat::OnStart() {
    _anim = gameObject().GetComponent<Animator>();
    StartRoutine(startAnimation());
}

void FiremanCombat::OnParticleHit(GameObject& other) {
    DamageBody(other, kDamage);
}

Routine FiremanCombat::startAnimation() {
    co_await WaitSeconds{BattleRandom().range(0.0f, kMaxStartDelay)};
    // The handle is resolved after the wait, as the animator may be gone by then. The stagger
    // shows only when the animator starts out disabled.
    if (Animator* anim = _anim.get()) anim->SetEnabled(true);
}

void FiremanCombat::Describe(Visitor& v) {
    v.field("_anim", _anim, {.hidden = true});
}

void Bayonet::OnTriggerEnter(GameObject& other) {
    DamageBody(other, kDamage);
}

}  // namespace lh
