/*
 * Turns a finger on the screen into blows on an Enemy or Boss, and keeps the strength of the
 * ordinary blow in the store. OnUpdate finds the object under the finger, CriticalDamage rolls and
 * leaves its result in `damage`, and TakeDamage is then given that number, so the roll has to come
 * before the blow. TapDamageValue joins the two classes: an upgrade changes it at once, and the
 * next ordinary roll picks it up without a reload.
 */
#include "game/powers/tap_attack.h"

#include <variant>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/shared/battle_feed.h"
#include "game/shared/battle_random.h"
#include "game/state/prefs.h"
#include "game/state/saturating.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/screen/screen.h"

namespace lh {

// ================================================================ TapDamage

void TapDamage::OnStart() {
    Store& s = Prefs();
    std::optional<StoreValue> stored = s.get(keys::kTapDamageValue);
    // The type is tested before std::get, which throws on a value of another type. A stored 0 or
    // negative number is also replaced by 10.
    if (stored && std::holds_alternative<int32_t>(*stored) && std::get<int32_t>(*stored) >= 1) {
        TapDamageValue = std::get<int32_t>(*stored);
        return;
    }
    TapDamageValue = kDefaultDamage;
    s.setInt(keys::kTapDamageValue, TapDamageValue);
}

void TapDamage::Upgrade() {
    TapDamageValue = SaturatingAdd(TapDamageValue, kUpgradeStep);
    // Stored at once, because OnStart reads the store again at the next scene start: 10 becomes 15
    // here and would fall back to 10 there without this write.
    Prefs().setInt(keys::kTapDamageValue, TapDamageValue);
}

void TapDamage::Describe(Visitor& v) {
    v.op("Upgrade", &TapDamage::Upgrade);
}

// ================================================================ TouchAttack

void TouchAttack::OnStart() {
    // A starting value: CriticalDamage sets it again before each blow, so it does not matter
    // whether TapDamage has loaded the saved number yet.
    damage = TapDamage::TapDamageValue;
    if (ParticleEffect* fx = _criticalParticleSystem.get())
        _critAudioSource = fx->gameObject().GetComponent<AudioSource>();
}

void TouchAttack::OnUpdate() {
    World& w = world();
    Input* input = w.service<Input>();
    if (!input || input->touchCount() == 0) return;
    Physics* physics = w.service<Physics>();
    Camera* camera = Camera::main();
    if (!physics || !camera) return;
    Screen* screen = w.service<Screen>();
    const glm::vec2 size = screen ? screen->size() : glm::vec2(Screen::kDefaultWidth, Screen::kDefaultHeight);
    const glm::vec2 pointer = input->touches().front().position;
    auto hit = physics->Raycast(camera->ScreenPointToRay(pointer, size), kRayDistance);
    if (!hit || !hit->object || hit->object->isDestroyed()) return;
    GameObject& target = *hit->object;
    // The hit may remove what it strikes; the boss check below looks the object up afresh.
    const ObjectId id = target.id();
    if (Enemy* enemy = target.GetComponent<Enemy>()) {
        CriticalDamage(enemy->GetHealth(), kEnemyCritDivisor, target.transform().position());
        enemy->TakeDamage(damage);
        unmarkBlow();
    }
    GameObject* again = w.get(id);
    if (!again) return;
    // Not an else: an object that carries both components and survives the first blow takes a
    // second in the same frame, with its own roll.
    if (lh::Boss* boss = again->GetComponent<lh::Boss>()) {
        CriticalDamage(boss->GetHealth(), kBossCritDivisor, again->transform().position());
        boss->TakeDamage(damage);
        unmarkBlow();
    }
}

void TouchAttack::CriticalDamage(int health, int value, glm::vec3 _position) {
    const int r = BattleRandom().range(0, 100);
    // A roll of 9 is critical, a roll of 10 is not. The ordinary branch sets `damage` again
    // because an earlier critical hit may have left its number there.
    if (r >= kCritChance) {
        ParticlePlay(_position);
        damage = TapDamage::TapDamageValue;
        return;
    }
    CriticalParticlePlay(_position);
    if (BattleFeed* feed = BattleFeed::Of(world())) feed->nextBlow(BlowKind::Critical);
    // A divisor below 1 would divide by zero or flip the sign: it counts as 1.
    const long long divisor = value >= 1 ? value : 1;
    // Worked in 64 bits, since a health near the top of int plus 5 would overflow before the
    // clamp. A boss with 250 left takes 250 / 5 + 5 = 55, an enemy with 40 left takes 45.
    const long long dealt = static_cast<long long>(health) / divisor + kCritBonus;
    damage = ClampToInt(dealt);
}

void TouchAttack::unmarkBlow() {
    // A body already dead takes no blow: the critical mark must not pass to the next one.
    if (BattleFeed* feed = BattleFeed::Of(world())) feed->nextBlow(BlowKind::Weapon);
}

void TouchAttack::ParticlePlay(glm::vec3 _position) {
    if (ParticleEffect* fx = tapParticleDamage.get()) {
        fx->transform().setPosition(_position);
        fx->Play();
    }
}

void TouchAttack::CriticalParticlePlay(glm::vec3 _position) {
    if (ParticleEffect* fx = _criticalParticleSystem.get()) {
        fx->transform().setPosition(_position);
        fx->Play();
    }
    if (AudioSource* src = _critAudioSource.get()) src->Play();
}

void TouchAttack::Describe(Visitor& v) {
    v.field("tapParticleDamage", tapParticleDamage);
    v.field("_criticalParticleSystem", _criticalParticleSystem);
    v.field("_critAudioSource", _critAudioSource, {.hidden = true});
    v.field("damage", damage, {.hidden = true});
}

}  // namespace lh
