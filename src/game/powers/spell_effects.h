// What the damaging spells leave in the battle, and the coin a boss drops: Bomb and FireRain own the damage
// of one explosion hit and one fire-rain hit (class-wide, saved, raised by the timed upgrades); BombWrapper
// is one bomb with its fuse; the two particle-damage classes hurt whatever their particles hit; PowerUp pays.
#pragma once

#include "engine/world.h"
#include "game/state/wallet.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_effect.h"
#include "platform/ui/widgets.h"

namespace lh {

class Bomb : public Component {
    LH_COMPONENT(Bomb)
public:
    static constexpr int kDefaultDamage = 50;
    static constexpr int kUpgradeStep = 100;

    Ref<Text> _bombDamageDisplayText;

    // Outlives scene loads; the store is written only by upgrades, so the default is never stored.
    static inline int BombDamage = kDefaultDamage;

    // Loads the saved damage: a creation step, before a timed upgrade's restore may raise it.
    void OnCreate() override;
    void Upgrade();
    void UpgradeText();

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("BombDamage", BombDamage); }
    static void ResetStatics() { BombDamage = kDefaultDamage; }
};

class FireRain : public Component {
    LH_COMPONENT(FireRain)
public:
    static constexpr int kDefaultDamage = 9;
    static constexpr int kUpgradeStep = 75;

    Ref<Text> _fireRainDamageDisplayText;

    static inline int FireRainDamage = kDefaultDamage;

    // Loads the saved damage: a creation step, before a timed upgrade's restore may raise it.
    void OnCreate() override;
    void Upgrade();
    void UpgradeText();

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("FireRainDamage", FireRainDamage); }
    static void ResetStatics() { FireRainDamage = kDefaultDamage; }
};

// The explosion must not be part of the bomb's own object or below it: it plays on, and is heard, after
// the bomb is gone. Boom() runs once, whether the fuse or a tap comes first.
class BombWrapper : public Component {
    LH_COMPONENT(BombWrapper)
public:
    static constexpr float kDefaultFuse = 13.0f;
    static constexpr float kExplosionRise = 1.2f;
    static constexpr float kExplosionLife = 4.0f;

    Ref<ParticleEffect> boolParticle;
    Ref<AudioSource> _audioSource;
    float _timer = kDefaultFuse;

    void OnStart() override;
    void OnTap() override;

    void Boom();
    Routine BoombDetected();

    void Describe(Visitor& v) override;

private:
    bool exploded_ = false;
};

// Damage is read at the moment of each hit, so an upgrade reaches effects already playing.
class ParticleBombDamage : public Component {
    LH_COMPONENT(ParticleBombDamage)
public:
    void OnParticleHit(GameObject& other) override;
};

class ParticleFireRainDamage : public Component {
    LH_COMPONENT(ParticleFireRainDamage)
public:
    void OnParticleHit(GameObject& other) override;
};

class PowerUp : public Component {
    LH_COMPONENT(PowerUp)
public:
    static constexpr int kReward = 1000;
    static constexpr float kGroupLife = 2.5f;

    Ref<GameObject> _parentObjects;
    Ref<GameObject> pickupEffect;
    Ref<Wallet> _wallet;

    void OnStart() override;
    void OnTap() override;

    // Pays once: a second tap before the pickup is gone (two fingers in one frame) pays nothing.
    void Pickup();

    void Describe(Visitor& v) override;

private:
    bool picked_ = false;
};

}  // namespace lh
