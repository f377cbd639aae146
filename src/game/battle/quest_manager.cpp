/*
 * Runs battles from a table of level rows: it counts down to the next group of enemies, clones it
 * at the next spawn point and moves from wave to wave until the row is used up. OnStart picks the
 * row and wires its templates, OnUpdate drives sendGroup and PlayerWinner, and nextLevel raises
 * the level, picks a row again and rewires. Clones are made from the templates, so SetEnemyTarget
 * follows every change of row. BossDead and TempCouner adjust the counters that hold back the next
 * boss and the end of the level.
 */
#include "game/battle/quest_manager.h"

#include <glm/gtc/quaternion.hpp>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/spawn.h"
#include "game/shared/battle_random.h"
#include "game/shared/battle_time.h"
#include "game/shared/class_values.h"
#include "game/shared/find_wallet.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/input/input.h"

namespace lh {

namespace {
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};
constexpr const char* kDebugClearKey = "N";

lh::Boss* BossOf(GameObject& templ) {
    if (lh::Boss* b = templ.GetComponent<lh::Boss>()) return b;
    return templ.GetComponentInChildren<lh::Boss>(true);
}
}  // namespace

void Quest::Describe(Visitor& v) {
    v.field("Wave", Wave);
    v.field("Boss", Boss);
    v.field("TapKillEnemy", TapKillEnemy);
    v.field("money", money);
    v.field("gem", gem);
    v.field("WaveTemplates", WaveTemplates);
    v.field("GeneralsTemplates", GeneralsTemplates);
    v.field("BossTemplate", BossTemplate);
}

// ---------------------------------------------------------------- lifecycle

void QuestManager::OnCreate() {
    isWinner = false;
}

void QuestManager::OnStart() {
    World& w = world();
    _playerData = w.FindObjectOfType<PlayerData>(true);
    _wallet = FindWallet();
    _menuUI = w.FindObjectOfType<RunStarter>(true);
    Store& prefs = Prefs();
    // A saved row wins over the player's level. It is good for one scene start: the run begins at
    // once and the key is deleted.
    if (prefs.hasKey(keys::kWaveLevelContinue)) {
        _waveLevel = prefs.getInt(keys::kWaveLevelContinue);
        // The key also carries the spawner's level - 1; a value that names no row is taken from the level.
        if (_waveLevel < 0 || _waveLevel >= static_cast<int>(_quest.size())) CheckWaveLevel();
        if (RunStarter* menu = _menuUI.get()) menu->StartGame();
        prefs.deleteKey(keys::kWaveLevelContinue);
    } else {
        CheckWaveLevel();
    }
    SetEnemyTarget();
}

void QuestManager::OnUpdate() {
    if (Input* input = world().service<Input>())
        if (input->keyPressed(kDebugClearKey)) TestingWaveDeleteThisFunc();
    if (!ClassValues::IsGame || isWinner) return;
    const Quest* row = currentRow();
    if (!row) return;
    _groupTimer -= world().time().deltaTime;
    // After three groups this frame only moves to the next wave. With Wave = 2, the frame after
    // the sixth group sets _tempWave to 2, which stops the sending and lets PlayerWinner end the
    // level in the same frame.
    if (_groupCouner > kGroupsPerWave - 1) {
        _groupCouner = 0;
        _tempWave += 1;
    } else if (CountdownRunOut(_groupTimer) && _tempWave < row->Wave) {
        sendGroup(*row);
    }
    PlayerWinner();
}

// ---------------------------------------------------------------- level table

void QuestManager::CheckWaveLevel() {
    // The player's level serves directly as the row index: level 7 uses row 7, while a negative
    // level or a missing PlayerData gives row 0. An empty table leaves _waveLevel as it was.
    const int rows = static_cast<int>(_quest.size());
    if (rows == 0) return;
    const int level = _playerData ? _playerData->GetLevel() : 0;
    if (level < rows) {
        _waveLevel = level < 0 ? 0 : level;
        return;
    }
    // A table too short for the replay range replays its last row rather than drawing from nothing.
    const int first = rows > kReplayFirstRow ? kReplayFirstRow : rows - 1;
    // With 60 rows the draw starts at row 55; with 40 it starts at 39, the last one.
    _waveLevel = BattleRandom().range(first, rows);
}

// Writes into the templates of the row in use, not into enemies already on the field, so it has to
// run before the row's groups are cloned.
void QuestManager::SetEnemyTarget() {
    const Quest* row = currentRow();
    if (!row) return;
    for (const Ref<GameObject>& templ : row->WaveTemplates) {
        if (!templ) continue;
        for (Enemy* e : EnemiesOf(*templ)) {
            e->Target = Target.get();
            e->_wallet = _wallet.get();
            e->SkeletDead = deadParticles.get();
        }
    }
    if (row->Boss > 0)
        if (GameObject* templ = row->BossTemplate.get())
            if (lh::Boss* b = BossOf(*templ)) {
                b->Target = Target.get();
                b->_wallet = _wallet.get();
            }
}

void QuestManager::sendGroup(const Quest& row) {
    if (_points.empty()) return;
    // The step comes before the use, so with three points the groups of a new director come in at
    // 1, 2, 0 and round again.
    _tempPoint += 1;
    if (_tempPoint >= static_cast<int>(_points.size())) _tempPoint = 0;
    GameObject* point = _points[_tempPoint].get();
    const glm::vec3 at = point ? point->transform().position() : glm::vec3(0.0f);
    if (_tempWave >= 0 && _tempWave < static_cast<int>(row.WaveTemplates.size()))
        if (GameObject* templ = row.WaveTemplates[_tempWave].get())
            world().Instantiate(*templ, at, kNoRotation);
    // Counts even when the template is missing, so a gap in the list costs its wave's time but
    // does not stall the level.
    _groupCouner += 1;
    _groupTimer = kGroupInterval;
    // The boss joins the first group of the last wave, at the same point: with Wave = 3 that is
    // _tempWave 2. _tempBoos then holds back another one until BossDead clears it.
    if (row.Boss > 0 && _tempWave == row.Wave - 1 && _tempBoos <= 0) {
        if (GameObject* boss = row.BossTemplate.get()) world().Instantiate(*boss, at, kNoRotation);
        _tempBoos += 1;
    }
}

// Cleared once the last group is out: the director waits for the enemies only through TempCouner.
void QuestManager::PlayerWinner() {
    const Quest* row = currentRow();
    if (!row) return;
    if (_tempWave == row->Wave && _tempAllCouner <= 0 && !isWinner && !MainBuild::Isdead) nextLevel();
}

void QuestManager::TestingWaveDeleteThisFunc() {
    nextLevel();
}

// The level rises first because CheckWaveLevel reads it, and the wiring comes last because it
// needs the new row. _groupTimer and _tempPoint carry over, so the next level keeps the 3 s rhythm
// and the round of points.
void QuestManager::nextLevel() {
    if (PlayerData* p = _playerData.get()) p->SetLevel();
    CheckWaveLevel();
    _groupCouner = 0;
    _tempWave = 0;
    SetEnemyTarget();
}

const Quest* QuestManager::currentRow() const {
    if (_quest.empty()) return nullptr;
    // An index outside the table falls back to the last row, so callers need to handle null only
    // for an empty table.
    if (_waveLevel < 0 || _waveLevel >= static_cast<int>(_quest.size())) return &_quest.back();
    return &_quest[_waveLevel];
}

// ---------------------------------------------------------------- public operations

void QuestManager::BossDead() {
    _tempBoos = 0;
}
void QuestManager::TempCouner(int value) {
    // The value is a signed change: while the sum is above 0 PlayerWinner keeps the level open, so
    // a raise needs a matching negative call.
    _tempAllCouner += value;
}
void QuestManager::TapKilled(int value) {
    _tempTapKilled += value;
}

void QuestManager::AdsPlayerContinue() {
    {
        // The inner braces close the transaction before the scene load begins.
        Store::Transaction guard(Prefs());
        Prefs().setInt(keys::kWaveLevelContinue, _waveLevel);
        Prefs().setInt(keys::kTempLevel, _playerData ? _playerData->GetLevel() : 0);
        ContinueCounter += 1;
    }
    world().LoadScene(0);
}

// ---------------------------------------------------------------- scene data

std::string QuestManager::ValidateScene(const QuestManager& q) {
    if (q._points.empty()) return "_points needs at least one spawn point";
    if (q._quest.size() <= static_cast<size_t>(kReplayFirstRow))
        return "_quest needs more than 55 rows: levels past its end replay rows from 55 on";
    for (size_t i = 0; i < q._points.size(); ++i)
        if (q._points[i].isNull()) return "_points/" + std::to_string(i) + " names no object";
    for (size_t r = 0; r < q._quest.size(); ++r) {
        const Quest& row = q._quest[r];
        const std::string at = "_quest/" + std::to_string(r);
        if (row.Wave < 1)
            return at + "/Wave must be at least 1 (a level without waves would clear every frame)";
        // The length is checked before the loop below indexes the first Wave entries; entries past
        // Wave are not examined.
        if (row.WaveTemplates.size() < static_cast<size_t>(row.Wave))
            return at + "/WaveTemplates needs at least Wave (" + std::to_string(row.Wave) + ") entries";
        for (int i = 0; i < row.Wave; ++i)
            if (row.WaveTemplates[i].isNull())
                return at + "/WaveTemplates/" + std::to_string(i) + " names no template";
        if (row.Boss > 0 && row.BossTemplate.isNull()) return at + "/BossTemplate is required when Boss > 0";
    }
    return "";
}

void QuestManager::Describe(Visitor& v) {
    v.field("Target", Target);
    v.field("_points", _points, {.minSize = 1});
    v.field("deadParticles", deadParticles);
    v.field("_quest", _quest,
            {.minSize = kReplayFirstRow + 1, .note = "levels past the end replay rows from 55 on"});
    v.field("_menuUI", _menuUI, {.hidden = true});
    v.field("_playerData", _playerData, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_waveLevel", _waveLevel, {.hidden = true});
    v.field("_tempWave", _tempWave, {.hidden = true});
    v.field("_groupCouner", _groupCouner, {.hidden = true});
    v.field("_groupTimer", _groupTimer, {.hidden = true});
    v.field("_tempPoint", _tempPoint, {.hidden = true});
    v.field("_tempBoos", _tempBoos, {.hidden = true});
    v.field("_tempAllCouner", _tempAllCouner, {.hidden = true});
    v.field("_tempTapKilled", _tempTapKilled, {.hidden = true});
    v.op("BossDead", &QuestManager::BossDead);
    v.op("TempCouner", &QuestManager::TempCouner);
    v.op("TapKilled", &QuestManager::TapKilled);
    v.op("AdsPlayerContinue", &QuestManager::AdsPlayerContinue);
    v.op("TestingWaveDeleteThisFunc", &QuestManager::TestingWaveDeleteThisFunc);
}

void QuestManager::DescribeStatics(Visitor& v) {
    v.field("isWinner", isWinner);
    v.field("ContinueCounter", ContinueCounter);
}

// OnCreate clears isWinner for each new director but leaves ContinueCounter alone, so that count
// carries over a scene load until this runs.
void QuestManager::ResetStatics() {
    isWinner = false;
    ContinueCounter = 0;
}

}  // namespace lh
