/*
 * Spawns enemies on a timer and turns kills into level-ups, bosses and progress display. OnStart
 * wires the templates and takes over any saved continue; StartWaveGame then starts a routine that
 * clones the template for the current level, while SetCurrentCounter takes each kill and leads
 * through CheckLevelCounter to a new level and sometimes a boss. Level and speed are written into
 * the templates, so later clones follow changes made during the run. Both spawning routines look
 * at the static isStop on each pass. The tutorial waves run in a routine of their own and share
 * the spawn points and the slow factor.
 */
#include "game/battle/spawn.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "game/battle/boss.h"
#include "game/shared/find_wallet.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

namespace {
using namespace spawning;
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

std::vector<Enemy*> EnemiesOf(const GameObject& templ) {
    std::vector<Enemy*> out;
    templ.GetComponentsInChildren<Enemy>(out, true);
    return out;
}

// ---------------------------------------------------------------- scene start

void Spawn::OnStart() {
    World& w = world();
    _playerData = w.FindObjectOfType<PlayerData>(true);
    _wallet = FindWallet();
    _menuUI = w.FindObjectOfType<RunStarter>(true);
    if (_tutorial.isNull()) _tutorial = w.FindObjectOfType<TutorialSteps>(true);
    _speed = kNormalSpeed;

    Store& prefs = Prefs();
    // The hand-over is consumed whole: a continue level left without its threshold would start a run by
    // itself at the next launch.
    Store::Transaction handOver(prefs);
    _nextLevelCounter = kFirstThreshold;
    if (prefs.hasKey(keys::kNextLevelCounter)) {
        // A threshold below one would level up on every kill: a damaged save gets the start threshold.
        int saved = prefs.getInt(keys::kNextLevelCounter);
        if (saved > 0) _nextLevelCounter = saved;
        prefs.deleteKey(keys::kNextLevelCounter);
    }
    const int level = currentLevel();
    // _enemyItem keeps the controllers inside the wave templates, not those of live enemies;
    // CheckEnemyItemLevel and CheckSpeed go through it to change what later clones start with.
    _enemyItem.clear();
    for (const Ref<GameObject>& templ : Enemys) {
        if (!templ) continue;
        for (Enemy* e : EnemiesOf(*templ)) {
            _enemyItem.push_back(e);
            wireEnemy(*e, level);
            e->SlowSpeed(_speed);
        }
    }
    for (const Ref<GameObject>& templ : Boss) {
        if (!templ) continue;
        // The lh:: is needed because the member list Boss hides the type name in this class. Only
        // the template's own object is searched, so a controller on a child is not wired.
        if (lh::Boss* b = templ->GetComponent<lh::Boss>()) {
            b->Target = Target.get();
            b->_questManager = this;
            b->_wallet = _wallet.get();
            b->level = level;
        }
    }
    // After the templates are wired, so that even a first pass that clones at once (a continue whose app
    // ended before its reload starts with isStop clear) clones a wired group; before isStop is cleared,
    // so that a continue after a defeat spawns nothing on that pass and its first enemy comes one interval
    // later.
    if (prefs.hasKey(keys::kWaveLevelContinue)) {
        if (RunStarter* menu = _menuUI.get()) menu->StartGame();
        prefs.deleteKey(keys::kWaveLevelContinue);
    }
    // isStop is static and survives the reload, so a stop left from the last scene would otherwise
    // keep the new one's routines idle.
    isStop = false;
    UpdateProgressInfo();
}

void Spawn::OnDisable() {
    // Without this reset StartWaveGame would return early after the component is enabled again,
    // with no routine running.
    waveRunning_ = false;
}  // deactivation ends the routines

// ---------------------------------------------------------------- waves

void Spawn::StartWaveGame() {
    if (waveRunning_) return;
    StartRoutine(SpawnEnemy());
}

Routine Spawn::SpawnEnemy() {
    waveRunning_ = true;
    for (;;) {
        // A stop skips the spawn but not the wait, so after it is lifted the next enemy comes when
        // the current interval ends, not at once.
        if (!isStop) spawnWaveEnemy();
        // The interval is read as the wait begins: a slow-mode change affects the next wait, not this one.
        co_await WaitSeconds{_slowSpawnTimer * kSpawnInterval};
    }
}

void Spawn::spawnWaveEnemy() {
    const int level = currentLevel();
    // Before the player's first level step there is no level to take a template for.
    if (level < 1 || Enemys.empty() || _points.empty()) return;
    _tempPoint += 1;
    if (_tempPoint >= static_cast<int>(_points.size())) _tempPoint = 0;
    // Level 1 takes entry 0; with 10 templates, level 14 gives min(13, 9) = 9, the last. The check
    // for level < 1 above also matters here: level 0 would turn -1 into a huge size_t and pick the
    // last template.
    const size_t index = std::min(static_cast<size_t>(level - 1), Enemys.size() - 1);
    GameObject* templ = Enemys[index].get();
    GameObject* point = _points[_tempPoint].get();
    if (templ && point) world().Instantiate(*templ, point->transform().position(), kNoRotation);
}

// ---------------------------------------------------------------- kills and levels

void Spawn::SetCurrentCounter() {
    CurrentCounter += 1;
    CheckLevelCounter();
    UpdateProgressInfo();
}

void Spawn::CheckLevelCounter() {
    // Each level-up starts the kills again from 0 and raises the threshold by 15: 10, 25, 40, 55,
    // 70. Counted from the start threshold, the first boss therefore comes with kill 10 + 25 + 40
    // + 55 + 70 = 200.
    if (CurrentCounter < _nextLevelCounter) return;
    CurrentCounter = 0;
    _nextLevelCounter += kThresholdStep;
    // The level has to rise before the next call, which reads it back from PlayerData and stamps
    // it on the templates.
    if (PlayerData* p = _playerData.get()) p->SetLevel();
    CheckEnemyItemLevel();
    _tempEnemyCountLevel += 1;
    if (_tempEnemyCountLevel < kLevelUpsPerBoss) return;
    // Past the end of the list the last boss comes again.
    if (!Boss.empty() && _points.size() > kBossPoint) {
        const size_t index = std::min(static_cast<size_t>(std::max(_enemysLevelSpawn, 0)), Boss.size() - 1);
        GameObject* templ = Boss[index].get();
        GameObject* point = _points[kBossPoint].get();
        if (templ && point) {
            world().Instantiate(*templ, point->transform().position(), kNoRotation);
            if (Animator* banner = _bossBanner.get()) banner->SetTrigger("show");
        }
    }
    // Moves on even when no boss could be cloned, so an empty list or a missing point does not
    // leave the five-level count stuck at its limit.
    _enemysLevelSpawn += 1;
    _tempEnemyCountLevel = 0;
}

// Stamps the new level on templates only; enemies and bosses already on the field keep the level
// they were cloned with.
void Spawn::CheckEnemyItemLevel() {
    const int level = currentLevel();
    for (const Ref<Enemy>& e : _enemyItem)
        if (Enemy* enemy = e.get()) enemy->level = level;
    for (const Ref<GameObject>& templ : Boss)
        if (templ)
            if (lh::Boss* b = templ->GetComponent<lh::Boss>()) b->level = level;
}

// The divisor stays above zero: the threshold starts at 10, OnStart accepts only positive saved
// values and level-ups add to it.
void Spawn::UpdateProgressInfo() {
    if (ProgressBar* bar = _levelProgress.get())
        bar->SetValue(static_cast<float>(CurrentCounter) / static_cast<float>(_nextLevelCounter));
    if (Text* label = _levelProgressTextInfo.get())
        label->text = std::to_string(CurrentCounter) + "/" + std::to_string(_nextLevelCounter);
}

// ---------------------------------------------------------------- slow mode

void Spawn::SlowlyEnemy(bool _isSlowly) {
    // Two groups need the new speed: the enemies on the field, gathered afresh here, and the wave
    // templates, reached through CheckSpeed, so that later clones match. Slow mode gives speed 1.5
    // and a wait of 2.1 * 3 = 6.3 s; switching it off restores 3.5 and 3 s.
    isSlowly = _isSlowly;
    _enemys.clear();
    for (Enemy* e : world().FindObjectsOfType<Enemy>()) _enemys.push_back(e);
    _enenysLenght = static_cast<int>(_enemys.size());
    _speed = _isSlowly ? kSlowSpeed : kNormalSpeed;
    _slowSpawnTimer = _isSlowly ? kSlowSpawnFactor : 1.0f;
    for (const Ref<Enemy>& e : _enemys)
        if (Enemy* enemy = e.get()) enemy->SlowSpeed(_speed);
    CheckSpeed();
}

void Spawn::CheckSpeed() {
    for (const Ref<Enemy>& e : _enemyItem)
        if (Enemy* enemy = e.get()) enemy->SlowSpeed(_speed);
}

// ---------------------------------------------------------------- tutorial

void Spawn::StartTutorialWave() {
    // The check comes before any state changes, so a call past the last wave leaves the counter
    // alone. Otherwise all tutorial templates are wired again, which brings them the current
    // level.
    if (tutotialWave < 0 || tutotialWave >= static_cast<int>(EnemyTutorial.size())) return;
    tutorialCounter = 0;
    const int level = currentLevel();
    for (const Ref<GameObject>& templ : EnemyTutorial) {
        if (!templ) continue;
        for (Enemy* e : EnemiesOf(*templ)) {
            wireEnemy(*e, level);
            e->SlowSpeed(kTutorialSpeed);
        }
    }
    StartRoutine(TutorialSpawnEnemy());
}

Routine Spawn::TutorialSpawnEnemy() {
    for (;;) {
        if (tutorialCounter >= kTutorialWaveSize) co_return;
        if (!isStop) {
            if (tutotialWave >= static_cast<int>(EnemyTutorial.size())) co_return;
            // Counted before the clone is tried, so a missing template or point still uses up one
            // of the wave's three places and the routine comes to its end.
            tutorialCounter += 1;
            GameObject* templ = EnemyTutorial[tutotialWave].get();
            GameObject* point = _points.size() > kBossPoint ? _points[kBossPoint].get() : nullptr;
            if (templ && point) world().Instantiate(*templ, point->transform().position(), kNoRotation);
            if (tutorialCounter == kTutorialWaveSize) {
                // The finished wave's index is kept for the delay because tutotialWave already
                // moves on to the next. For wave 0 the enemies come at 0, 1 and 2 s at normal
                // speed, and the tutorial advances 14 s after the third.
                const int w = tutotialWave;
                tutotialWave += 1;
                StartRoutine(ShowTutorial(TutorialWaveDelay(w)));
            }
        }
        co_await WaitSeconds{_slowSpawnTimer};
    }
}

Routine Spawn::ShowTutorial(float timer) {
    co_await WaitSeconds{timer};
    if (TutorialSteps* t = _tutorial.get()) t->NextButton();
}

// ---------------------------------------------------------------- continue

void Spawn::AdsPlayerContinue() {
    // The level of the defeat; PlayerData's first level step in the next scene brings it back from level - 1.
    const int level = std::max(currentLevel(), 1);
    {
        // A defeat at level 7 saves 6 and 7; the lower bound of 1 above keeps the first value from
        // going below 0. The kills made toward the threshold are not saved, so the new scene
        // counts them from 0.
        Store::Transaction guard(Prefs());
        Prefs().setInt(keys::kWaveLevelContinue, level - 1);
        Prefs().setInt(keys::kTempLevel, level);
        ContinueCounter += 1;
        Prefs().setInt(keys::kNextLevelCounter, _nextLevelCounter);
    }
    world().LoadScene(0);
}

// ---------------------------------------------------------------- helpers

int Spawn::currentLevel() const {
    const PlayerData* p = _playerData.get();
    return p ? p->GetLevel() : 0;
}

// Used for wave and tutorial templates alike, so both kinds point back to this spawner. Speed is
// left to the callers, since the two kinds differ in it.
void Spawn::wireEnemy(Enemy& e, int level) {
    e.Target = Target.get();
    e._wallet = _wallet.get();
    e._questManager = this;
    e.SkeletDead = deadParticles.get();
    e.level = level;
}

std::string Spawn::ValidateScene(const Spawn& s) {
    // Two is the minimum because kBossPoint is index 1. The Boss list may be empty, but an entry
    // in it must name a template.
    if (s._points.size() < 2)
        return "_points needs at least two spawn points (point 1 serves bosses and tutorial enemies)";
    if (s.Enemys.empty()) return "Enemys needs at least one enemy template";
    for (size_t i = 0; i < s._points.size(); ++i)
        if (s._points[i].isNull()) return "_points/" + std::to_string(i) + " names no object";
    for (size_t i = 0; i < s.Enemys.size(); ++i)
        if (s.Enemys[i].isNull()) return "Enemys/" + std::to_string(i) + " names no template";
    for (size_t i = 0; i < s.Boss.size(); ++i)
        if (s.Boss[i].isNull()) return "Boss/" + std::to_string(i) + " names no template";
    return "";
}

void Spawn::showIn(BattleView& view) const {
    // Only raises the flag and does not clear it, so a value set by another contributor to the
    // view stays.
    if (isSlowly) view.slowing = true;
}

void Spawn::Describe(Visitor& v) {
    v.field("_levelProgress", _levelProgress);
    v.field("_levelProgressTextInfo", _levelProgressTextInfo);
    v.field("_bossBanner", _bossBanner);
    v.field("deadParticles", deadParticles);
    v.field("EnemyTutorial", EnemyTutorial);
    v.field("_tutorial", _tutorial);
    v.field("Target", Target);
    v.field("_points", _points, {.minSize = 2, .note = "point 1 serves bosses and tutorial enemies"});
    v.field("Enemys", Enemys, {.minSize = 1, .note = "the template for level L is entry L - 1"});
    v.field("Boss", Boss);
    v.field("_playerData", _playerData, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_menuUI", _menuUI, {.hidden = true});
    v.field("isSlowly", isSlowly, {.hidden = true});
    v.field("_enenysLenght", _enenysLenght, {.hidden = true});
    v.field("CurrentCounter", CurrentCounter, {.hidden = true});
    v.field("_nextLevelCounter", _nextLevelCounter, {.hidden = true});
    v.field("_enemysLevelSpawn", _enemysLevelSpawn, {.hidden = true});
    v.field("_tempEnemyCountLevel", _tempEnemyCountLevel, {.hidden = true});
    v.field("_tempPoint", _tempPoint, {.hidden = true});
    v.field("_speed", _speed, {.hidden = true});
    v.field("_slowSpawnTimer", _slowSpawnTimer, {.hidden = true});
    v.field("tutorialCounter", tutorialCounter, {.hidden = true});
    v.field("tutotialWave", tutotialWave, {.hidden = true});
    v.op("SetCurrentCounter", &Spawn::SetCurrentCounter);
    v.op("SlowlyEnemy", &Spawn::SlowlyEnemy);
    v.op("AdsPlayerContinue", &Spawn::AdsPlayerContinue);
    v.op("StartTutorialWave", &Spawn::StartTutorialWave);
    v.op("StartWaveGame", &Spawn::StartWaveGame);
}

void Spawn::DescribeStatics(Visitor& v) {
    v.field("isStop", isStop);
    v.field("ContinueCounter", ContinueCounter);
}

// Restores the statics to their initial values, which a scene load alone does not do for
// ContinueCounter.
void Spawn::ResetStatics() {
    isStop = false;
    ContinueCounter = 0;
}

}  // namespace lh
