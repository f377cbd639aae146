// Spawn: the wave spawner and the progress of a run. At scene start it wires the enemy and boss templates
// to the base, the wallet and itself; it clones an enemy at the next spawn point every 3 s (6.3 s in slow
// mode), counts kills against the level's threshold, raises the level and brings a boss with every fifth
// level-up, runs the tutorial waves, and saves what a continue needs before it reloads the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/battle/enemy.h"
#include "game/battle/spawn_tuning.h"
#include "game/shared/battle_view.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/particles/particle_effect.h"
#include "platform/ui/widgets.h"

namespace lh {

class Spawn : public Component, public InBattleView {
    LH_COMPONENT(Spawn)
public:
    // Scene settings.
    Ref<ProgressBar> _levelProgress;
    Ref<Text> _levelProgressTextInfo;
    Ref<Animator> _bossBanner;  // fires "show" when a boss arrives
    Ref<ParticleEffect> deadParticles;
    std::vector<Ref<GameObject>> EnemyTutorial;
    InterfaceRef<TutorialSteps> _tutorial;  // unset: the scene's tutorial, taken at scene start
    Ref<GameObject> Target;
    std::vector<Ref<GameObject>> _points;  // at least two; index 1 serves bosses and tutorial enemies
    std::vector<Ref<GameObject>>
        Enemys;  // the template for level L is entry L - 1; later levels reuse the last
    std::vector<Ref<GameObject>> Boss;  // in order of appearance; once used up, the last one comes again

    // Run state.
    Ref<PlayerData> _playerData;
    Ref<Wallet> _wallet;
    InterfaceRef<RunStarter> _menuUI;  // the menu, found at scene start
    bool isSlowly = false;
    std::vector<Ref<Enemy>> _enemys;
    int _enenysLenght = 0;
    int CurrentCounter = 0;
    int _nextLevelCounter = spawning::kFirstThreshold;
    int _enemysLevelSpawn = 0;
    int _tempEnemyCountLevel = 0;
    int _tempPoint = 0;
    float _speed = spawning::kNormalSpeed;
    float _slowSpawnTimer = 1.0f;
    std::vector<Ref<Enemy>> _enemyItem;
    int tutorialCounter = 0;
    int tutotialWave = 0;

    // Outlive scene loads. isStop suspends both routines (they keep waiting); the base sets it at defeat.
    static inline bool isStop = false;
    static inline int ContinueCounter = 0;

    void OnStart() override;
    void OnDisable() override;

    void SetCurrentCounter();
    void SlowlyEnemy(bool _isSlowly);
    // Saves the continue hand-over in one store transaction, then reloads the game scene.
    void AdsPlayerContinue();
    // One tutorial wave; a call past the end of EnemyTutorial does nothing.
    void StartTutorialWave();
    // Starts the endless wave routine; while it runs, further calls do nothing.
    void StartWaveGame();
    // The wave routine has begun (it runs on until the scene ends).
    bool waveRunning() const { return waveRunning_; }

    Routine SpawnEnemy();
    Routine TutorialSpawnEnemy();
    Routine ShowTutorial(float timer);

    void CheckLevelCounter();
    void CheckEnemyItemLevel();
    void CheckSpeed();
    void UpdateProgressInfo();

    // At least two spawn points, at least one enemy template, and no empty entries in those lists.
    static std::string ValidateScene(const Spawn& s);
    // Whether the slow runs on the field, for the battle view.
    void showIn(BattleView& view) const override;
    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    int currentLevel() const;
    void wireEnemy(Enemy& e, int level);
    void spawnWaveEnemy();
    bool waveRunning_ = false;
};

// Every Enemy controller on a template object and below it, inactive ones included.
std::vector<Enemy*> EnemiesOf(const GameObject& templ);

}  // namespace lh
