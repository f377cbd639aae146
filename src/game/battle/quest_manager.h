// QuestManager: the level-table wave director, an alternative to the timer-driven spawner. One Quest row
// per level says how many waves it has, which template each wave clones and whether a boss comes; during
// a run every wave goes out as three groups 3 s apart at the spawn points in turn, and once the last group
// of the level is out (and nothing is held open through TempCouner) the level rises and the next row starts.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/particles/particle_effect.h"

namespace lh {

// One row of the level table: plain scene data.
struct Quest {
    int Wave = 0;                                    // waves of the level
    int Boss = 0;                                    // > 0: the level has a boss
    int TapKillEnemy = 0;                            // carried by the row; no rule of the director reads it
    int money = 0;                                   // carried by the row
    int gem = 0;                                     // carried by the row
    std::vector<Ref<GameObject>> WaveTemplates;      // one per wave, at least Wave entries
    std::vector<Ref<GameObject>> GeneralsTemplates;  // carried by the row
    Ref<GameObject> BossTemplate;                    // carries a Boss controller; required when Boss > 0

    void Describe(Visitor& v);
};

class QuestManager : public Component {
    LH_COMPONENT(QuestManager)
public:
    static constexpr int kGroupsPerWave = 3;
    static constexpr float kGroupInterval = 3.0f;
    // Past the end of the table the levels replay random rows from this one on.
    static constexpr int kReplayFirstRow = 55;

    // Scene settings.
    Ref<GameObject> Target;
    std::vector<Ref<GameObject>> _points;
    Ref<ParticleEffect> deadParticles;
    std::vector<Quest> _quest;

    // Run state; every new director starts at 0, so the first group goes out on the run's first frame.
    InterfaceRef<RunStarter> _menuUI;  // the menu, found at scene start
    Ref<PlayerData> _playerData;
    Ref<Wallet> _wallet;
    int _waveLevel = 0;
    int _tempWave = 0;
    int _groupCouner = 0;
    float _groupTimer = 0.0f;
    int _tempPoint = 0;
    int _tempBoos = 0;
    int _tempAllCouner = 0;
    int _tempTapKilled = 0;

    // Nothing in the game sets isWinner; while set, the director sends nothing and clears no level.
    static inline bool isWinner = false;
    static inline int ContinueCounter = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void CheckWaveLevel();
    void SetEnemyTarget();
    void PlayerWinner();
    void BossDead();
    void TempCouner(int value);
    void TapKilled(int value);
    // Saves the row and the level in one store transaction, then reloads the game scene.
    void AdsPlayerContinue();
    // Debug: clears the current level at once (key N).
    void TestingWaveDeleteThisFunc();

    // The row in use; nullptr only when the table is empty.
    const Quest* currentRow() const;

    // At least one spawn point and 56 rows (the replay range starts at row 55); every row with at least one
    // wave, as many wave templates as waves, and a boss template where it has a boss.
    static std::string ValidateScene(const QuestManager& q);
    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    void nextLevel();
    void sendGroup(const Quest& row);
};

}  // namespace lh
