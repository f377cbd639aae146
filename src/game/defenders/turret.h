// The turret guns that the turret spell raises: Turret holds the damage and interval both guns share (saved,
// raised by the timed turret upgrade), ZenitkaBuild is a build spot the spell shows, ZenitkaCombat a gun
// that turns to the enemies and bosses in its reach and shoots them for 60 s of game time, then folds away.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_effect.h"
#include "platform/ui/widgets.h"

namespace lh {

class ZenitkaCombat;
class ZenitkaBuild;

// The spell that puts the turret's build spots up; told when a spot is built on, which takes them down.
class TurretSpell {
public:
    static constexpr const char* kClassName = "TurretSpell";
    virtual ~TurretSpell() = default;
    virtual void TurretBuilt() = 0;
};

// Two decimals, as the panel shows the interval ("f2": 0.5 shows as 0.50).
std::string FormatF2(float value);

class Turret : public Component {
    LH_COMPONENT(Turret)
public:
    static constexpr int kDefaultDamage = 10;
    static constexpr float kDefaultAttackTimer = 0.5f;
    static constexpr int kDamageStep = 40;
    static constexpr float kAttackTimerStep = 0.02f;
    static constexpr float kAttackTimerFloor = 0.2f;

    int _turretDamage = kDefaultDamage;
    float _attackTimer = kDefaultAttackTimer;
    Ref<Text> _damageDisplayText;
    Ref<Text> _attackTimerDisplayText;
    Ref<GameObject> _attackTimerisActiveObject;
    std::vector<Ref<ZenitkaCombat>> _turret;

    // Loads the saved strength: a creation step, before a timed upgrade's restore may raise it.
    void OnCreate() override;
    void Upgrade();
    void CheckStats();

    void Describe(Visitor& v) override;
};

class ZenitkaBuild : public Component {
    LH_COMPONENT(ZenitkaBuild)
public:
    Ref<GameObject> wrapper;
    Ref<GameObject> zenitka;
    bool isActive = false;
    InterfaceRef<TurretSpell> _spellWrapper;  // the spells controller, found at scene start

    void OnStart() override;
    void OnEnable() override;
    void OnTap() override;

    void Describe(Visitor& v) override;
};

class ZenitkaCombat : public Component {
    LH_COMPONENT(ZenitkaCombat)
public:
    static constexpr float kLifeTime = 60.0f;
    static constexpr float kTurnRate = 5.0f;
    static inline const std::string kAttack = "attack";

    Ref<Enemy> _enemy;
    Ref<lh::Boss> _boss;
    float attacktimer = Turret::kDefaultAttackTimer;
    int damage = Turret::kDefaultDamage;
    Ref<ParticleEffect> _shootParticle;
    Ref<GameObject> _tower;
    Ref<ZenitkaBuild> _zenitkaParent;
    Ref<GameObject> lifeTimeWrapper;
    Ref<Image> lifeTimeProgress;
    Ref<AudioSource> _audioSource;
    float _timer = 0.0f;
    float _lifeTime = 0.0f;
    Ref<GameObject> _transform;
    Ref<Animator> _animator;

    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

    void CHeckStats(float _attackTimer, int _damage);

    void Describe(Visitor& v) override;

private:
    void aimAt(const glm::vec3& target, float dt);
    void shoot();
    void fold();
};

}  // namespace lh
