// Artillery: up to four towers bought in a run (AddTowers), each with a mortar (Mortira) that fires a shell
// effect at a fixed interval without aiming; the shell damage (Artillery) and the interval
// (ArtilleryAttackTImer) are shared, saved and raised by timed upgrades. MortiraLine buys mortar stages.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/defenders/contact_damage.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_effect.h"
#include "platform/ui/widgets.h"

namespace lh {

class Mortira;

class AddTowers : public Component {
    LH_COMPONENT(AddTowers)
public:
    static constexpr int kTowerCount = 4;
    static constexpr int kTowerPrice = 2000;

    int _towerCounter = 0;
    Ref<GameObject> _mainTowerButtonsWrapper;
    std::vector<Ref<GameObject>> towersObject;
    std::vector<Ref<GameObject>> towersSprites;
    Ref<GameObject> button;
    std::vector<Ref<Image>> _buttonCostImages;
    Ref<Text> _buttonCostText;
    bool isActive = false;
    Ref<Wallet> _wallet;

    void OnCreate() override;

    void AddTower();
    void AdsAddTower();
    void ActivateTowerButtonsWrapper(int id);
    void DiactivateUI();

    void Describe(Visitor& v) override;

private:
    void placeTower();
    void CheckButtonState();
};

class Artillery : public Component {
    LH_COMPONENT(Artillery)
public:
    static constexpr int kDefaultDamage = 11;
    static constexpr int kDamageStep = 2;

    int _artilleryDamage = kDefaultDamage;
    Ref<Text> _damageDisplayText;
    std::vector<Ref<ParticleCollisionDamage>> _particleDamage;

    // Loads the saved damage: a creation step, before a timed upgrade's restore may raise it.
    void OnCreate() override;
    void Upgrade();

    void Describe(Visitor& v) override;

private:
    void apply();
};

class ArtilleryAttackTImer : public Component {
    LH_COMPONENT(ArtilleryAttackTImer)
public:
    static constexpr float kDefaultInterval = 6.0f;
    static constexpr float kIntervalStep = 0.08f;
    static constexpr float kIntervalFloor = 1.1f;  // no step is taken at or below it

    std::vector<Ref<Mortira>> _artillery;
    float attackTimer = kDefaultInterval;

    // Loads the saved interval: a creation step, before a timed upgrade's restore may raise it.
    void OnCreate() override;
    void Upgrade();

    void Describe(Visitor& v) override;

private:
    void apply();
};

class Mortira : public Component {
    LH_COMPONENT(Mortira)
public:
    static constexpr float kFirstShotMin = 9.0f;
    static constexpr float kFirstShotMax = 11.0f;
    static inline const std::string kAttack = "attack";

    float attackTimer = ArtilleryAttackTImer::kDefaultInterval;
    Ref<ParticleEffect> particle;
    Ref<Animator> _animator;
    Ref<AudioSource> _audioSource;
    float _timer = 0.0f;
    bool isActive = false;

    void OnStart() override;
    void OnUpdate() override;
    void SetAttackTimer(float _attackTimer);

    void Describe(Visitor& v) override;
};

class MortiraLine : public Component {
    LH_COMPONENT(MortiraLine)
public:
    static constexpr int kLastStage = 5;

    std::vector<Ref<GameObject>> mortiraLevels;
    std::vector<int> UpgradeCoast;
    Ref<Wallet> _wallet;
    int _level = 0;

    void OnStart() override;
    void UpgradeMortira();
    void AdsUpgradeMortira();
    int GetLevel() { return _level; }

    void Describe(Visitor& v) override;

private:
    void showStage();
};

}  // namespace lh
