/*
 * Two class-wide damage values are loaded from the save, raised by upgrades and read by the
 * particle hits, while bombs and pickups each act once and then remove themselves. Loading,
 * upgrading and display share one path per spell: OnCreate or Upgrade sets the static value, then
 * UpgradeText shows it. A bomb explodes from its fuse or from a tap, and a pickup pays into the
 * wallet it finds.
 */
#include "game/powers/spell_effects.h"

#include <optional>
#include <string>
#include <variant>

#include "game/defenders/contact_damage.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

namespace {

// The stored strength; a missing key, one that holds another type or a strength below 1 gives nothing.
std::optional<int> StoredInt(std::string_view key) {
    std::optional<StoreValue> v = Prefs().get(key);
    // The type test has to come before std::get, which throws when the variant holds another type.
    if (v && std::holds_alternative<int32_t>(*v) && std::get<int32_t>(*v) >= 1) return std::get<int32_t>(*v);
    return std::nullopt;
}

}  // namespace

// ================================================================ Bomb

void Bomb::OnCreate() {
    // The static is replaced on each creation, so a value left from an earlier scene gives way to
    // the saved one.
    BombDamage = StoredInt(keys::kBombDamage).value_or(kDefaultDamage);
    UpgradeText();
}

void Bomb::Upgrade() {
    // The first upgrade takes the default 50 to 150 and stores 150, which the next OnCreate loads;
    // the step is not stored separately.
    BombDamage = SaturatingAdd(BombDamage, kUpgradeStep);
    Prefs().setInt(keys::kBombDamage, BombDamage);
    UpgradeText();
}

void Bomb::UpgradeText() {
    SetText(_bombDamageDisplayText, std::to_string(BombDamage));
}

void Bomb::Describe(Visitor& v) {
    v.field("_bombDamageDisplayText", _bombDamageDisplayText);
    v.op("Upgrade", &Bomb::Upgrade);
    v.op("UpgradeText", &Bomb::UpgradeText);
}

// ================================================================ FireRain

void FireRain::OnCreate() {
    FireRainDamage = StoredInt(keys::kFireRainDamage).value_or(kDefaultDamage);
    UpgradeText();
}

void FireRain::Upgrade() {
    FireRainDamage = SaturatingAdd(FireRainDamage, kUpgradeStep);
    Prefs().setInt(keys::kFireRainDamage, FireRainDamage);
    UpgradeText();
}

void FireRain::UpgradeText() {
    SetText(_fireRainDamageDisplayText, std::to_string(FireRainDamage));
}

void FireRain::Describe(Visitor& v) {
    v.field("_fireRainDamageDisplayText", _fireRainDamageDisplayText);
    v.op("Upgrade", &FireRain::Upgrade);
    v.op("UpgradeText", &FireRain::UpgradeText);
}

// ================================================================ BombWrapper

void BombWrapper::OnStart() {
    StartRoutine(BoombDetected());
}

void BombWrapper::OnTap() {
    Boom();
}

Routine BombWrapper::BoombDetected() {
    co_await WaitSeconds{_timer};
    Boom();
}

void BombWrapper::Boom() {
    if (exploded_) return;
    exploded_ = true;
    // The position is taken while the bomb still exists. A bomb at height 0.5 explodes at 1.7.
    const glm::vec3 at = transform().position() + glm::vec3(0.0f, kExplosionRise, 0.0f);
    ParticleEffect* fx = boolParticle.get();
    // The effect is moved before it plays, so its first particles start at the bomb.
    if (fx) fx->transform().setPosition(at);
    if (AudioSource* src = _audioSource.get()) src->Play();
    if (fx) fx->Play();
    // The fuse may be what called us: destroying the object ends it, and the flag keeps it from firing.
    world().Destroy(gameObject());
    // The effect has its own lifetime of 4 seconds, since destroying the bomb does not remove it.
    if (fx) world().Destroy(fx->gameObject(), kExplosionLife);
}

void BombWrapper::Describe(Visitor& v) {
    v.field("boolParticle", boolParticle);
    v.field("_audioSource", _audioSource);
    v.field("_timer", _timer);
    v.op("Boom", &BombWrapper::Boom);
}

// ================================================================ particle damage

void ParticleBombDamage::OnParticleHit(GameObject& other) {
    // The damage is static, so a hit needs no reference to a Bomb component.
    DamageBody(other, Bomb::BombDamage);
}

void ParticleFireRainDamage::OnParticleHit(GameObject& other) {
    DamageBody(other, FireRain::FireRainDamage);
}

// ================================================================ PowerUp

void PowerUp::OnStart() {
    _wallet = FindWallet();
}

void PowerUp::OnTap() {
    Pickup();
}

void PowerUp::Pickup() {
    if (picked_) return;
    picked_ = true;
    // A second lookup covers a wallet that could not be found when OnStart ran.
    if (!_wallet) _wallet = FindWallet();
    // SetMoney takes a change, not a new balance: this adds 1000, as a purchase passes a negative
    // price.
    if (Wallet* w = _wallet.get()) w->SetMoney(kReward);
    if (GameObject* fx = pickupEffect.get()) fx->SetActive(true);
    world().Destroy(gameObject());
    // The group goes 2.5 seconds after the pickup itself, which leaves time for whatever else it
    // holds.
    if (GameObject* group = _parentObjects.get()) world().Destroy(*group, kGroupLife);
}

void PowerUp::Describe(Visitor& v) {
    v.field("_parentObjects", _parentObjects);
    v.field("pickupEffect", pickupEffect);
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("Pickup", &PowerUp::Pickup);
}

}  // namespace lh
