/*
 * Keeps the labels of a run in step with the game and turns the player's choices on the pause and
 * defeat windows into changes of time scale, volume and scene. Saved values and the wallet are
 * taken at creation; scene start then writes the current numbers and subscribes to later changes,
 * while kills have no event here and are polled every frame. The scale in
 * AdsButton::TimeScaleValue is shared with the menu: pausing, resuming and restarting all go back
 * to it, and defeat resets it. Disabling the screen undoes its subscriptions and its mark on the
 * particle simulator.
 */
#include "game/screens/game_ui.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/ads/ads_button.h"
#include "game/analytics/app_met_events.h"
#include "game/battle/spawn.h"
#include "game/shared/find_wallet.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_simulator.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

std::string KillsText(int count) {
    return std::to_string(count) + " KILLS";
}

void SetVolume(float volume) {
    if (Audio* a = world().service<Audio>()) a->setVolume(volume);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameUI::OnCreate() {
    _wallet = FindWallet();
    Store& prefs = Prefs();
    // Loaded at creation because a continue can begin a run during scene start, and
    // MenuUI::StartGame then already adds to this counter or reports it. A missing key counts as
    // 1, not as the store's default.
    gameCouner = prefs.hasKey(keys::kGameCounter) ? prefs.getInt(keys::kGameCounter) : 1;
    _soundCheck = prefs.getInt(keys::kSoundCheck);
}

void GameUI::OnStart() {
    static_cast<Ref<Spawn>&>(spawn_) = world().FindObjectOfType<Spawn>(true);
    Store& prefs = Prefs();
    // Both keys matter: without the tutorial key the grant waits for a later scene start, and once
    // the first-start key is written it is not paid again.
    if (!prefs.hasKey(keys::kFirstStart) && prefs.hasKey(keys::kTutorialUI)) {
        if (Wallet* w = _wallet.get()) {
            w->SetMoney(kStartMoney);
            w->SetGems(kStartGems);
        }
        prefs.setInt(keys::kFirstStart, 1);
    }
    // The grant above comes before the labels are filled and the listeners added below, so
    // ShowCurrency is what puts the new sums on screen.
    SetResolution();
    World& w = world();
    _playerData = w.FindObjectOfType<PlayerData>(true);
    _appMetEvents = w.FindObjectOfType<AppMetEvents>(true);
    // The count is static and outlives the scene reload in RestartGame, so the previous run's
    // kills have to be cleared here.
    countUnit = 0;

    PlayerData* player = _playerData.get();
    Wallet* wallet = _wallet.get();
    SetText(_levelDisplayText, std::to_string(player ? player->GetLevel() : 0));
    ShowCurrency();
    if (player) {
        // The event's argument is ignored and the level read from PlayerData again, so the label
        // has the same source as the first write above.
        player->LevelChange.AddListener(
            [this](int) {
                if (PlayerData* p = _playerData.get())
                    SetText(_levelDisplayText, std::to_string(p->GetLevel()));
            },
            this);
    }
    if (wallet) {
        wallet->MoneyChange.AddListener(
            [this](int money) { SetText(_moneyDisplayText, std::to_string(money)); }, this);
        wallet->GemsChange.AddListener([this](int gems) { SetText(_gemsDisplayText, std::to_string(gems)); },
                                       this);
    }
    if (_soundCheck > 0) {
        SetVolume(0.0f);
        // Shown without notifying: the toggle's binding would unmute.
        if (Toggle* t = _soundToggle.get()) t->SetIsOnWithoutNotify(false);
    }
}

void GameUI::OnUpdate() {
    showKills();
    _gameTimer += world().time().deltaTime;
    restSprays();
}

void GameUI::restSprays() {
    const GameObject* window = DeadWindow.get();
    const Spawn* spawn = spawn_.get();
    // Either sign of a battle is enough, the run flag or a running wave. With IsGame true and the
    // defeat window closed the field counts as open; once that window is active in the hierarchy
    // it counts as covered, even though the run flag is still true.
    const bool battle = ClassValues::IsGame || (spawn && spawn->waveRunning());
    const bool covered = !battle || (window && window->activeInHierarchy());
    if (ParticleSimulator* p = world().service<ParticleSimulator>()) p->setFieldCovered(covered);
}

// The label is written every frame in effect: it is left alone only while it still holds the text this
// screen last wrote for the same count, so a count that moved or a label someone else wrote is shown anew.
void GameUI::showKills() {
    Text* label = _countDisplayText.get();
    if (!label) return;
    // A fresh record holds count 0, the same as countUnit at the start, so only the shown flag
    // makes the first "0 KILLS" appear.
    if (countUnit != kills_.count || !kills_.shown || label->text != kills_.text) {
        kills_.text = KillsText(countUnit);
        kills_.count = countUnit;
        kills_.shown = true;
        label->text = kills_.text;
    }
}

void GameUI::OnDisable() {
    // restSprays no longer runs once the screen is disabled, so a covered mark left from the last
    // frame would stay in the simulator.
    if (ParticleSimulator* p = world().service<ParticleSimulator>()) p->setFieldCovered(false);
    if (PlayerData* p = _playerData.get()) p->LevelChange.RemoveAllListeners();
    if (Wallet* w = _wallet.get()) {
        w->MoneyChange.RemoveAllListeners();
        w->GemsChange.RemoveAllListeners();
    }
}

// ---------------------------------------------------------------- operations

void GameUI::PlayerDeath() {
    // The stored scale is reset along with the live one. Otherwise the next resume, restart or run
    // start would bring the old speed back.
    AdsButton::TimeScaleValue = 1.0f;
    world().time().timeScale = 1.0f;
    const PlayerData* p = _playerData.get();
    SetText(_levelDeadDisplayText, "Level " + std::to_string(p ? p->GetLevel() : 0));
    SetText(_recordDeadDisplayText, "BEST LEVEL " + std::to_string(p ? p->GetRecordLevel() : 0));
    SetText(_countDeadDisplayText, KillsText(countUnit));
    if (GameObject* window = DeadWindow.get()) window->SetActive(true);
}

void GameUI::AddGameCounter(int value) {
    gameCouner = SaturatingAdd(gameCouner, value);
    Prefs().setInt(keys::kGameCounter, gameCouner);
}

void GameUI::RestartGame(int place) {
    PlayerData* p = _playerData.get();
    const int level = p ? p->GetLevel() : 0;
    const int loop = p ? p->LevelLoopValue() : LevelLoopOf(level);
    // Reported before the scene load, while this screen still holds the level and running time of
    // the run that is ending.
    if (AppMetEvents* events = _appMetEvents.get())
        events->LevelFinishEvent("normal", level, place > 0 ? "lose" : "restart", gameCouner, _gameTimer,
                                 loop, Spawn::ContinueCounter);
    // A restart from the pause window arrives here with the scale at 0, so the running scale is
    // put back before the scene loads.
    world().time().timeScale = AdsButton::TimeScaleValue;
    world().LoadScene(0);
}

void GameUI::PauseActive() {
    _isPause = !_isPause;
    if (GameObject* window = PauseWindow.get()) window->SetActive(_isPause);
    // Resuming returns to the stored scale rather than to 1, so a changed game speed survives a
    // pause.
    world().time().timeScale = _isPause ? 0.0f : AdsButton::TimeScaleValue;
}

void GameUI::MuseAudio() {
    // Any saved value other than 0 counts as muted and goes back to 0; the result is stored at
    // once, and OnStart applies it in the next scene.
    if (_soundCheck != 0) {
        _soundCheck = 0;
        SetVolume(1.0f);
    } else {
        _soundCheck = 1;
        SetVolume(0.0f);
    }
    Prefs().setInt(keys::kSoundCheck, _soundCheck);
}

void GameUI::UpdateCurrencyGemText() {
    ShowCurrency();
}

// ---------------------------------------------------------------- helpers

glm::ivec2 GameUI::RenderResolutionFor(int width, int height) {
    // A size below 1 would make the aspect zero, negative or a division by zero; SetResolution
    // takes the empty result as a sign to leave the screen alone.
    if (width < 1 || height < 1) return {0, 0};
    const float r = static_cast<float>(width) / static_cast<float>(height);
    // Anything narrower than 1400 is rendered 1280 wide, even when the screen itself is smaller:
    // 1080 x 2400 has aspect 0.45 and gives 1280 x 2844. A 1920 x 1080 screen falls in the 1700
    // class and gives 1700 x 956. Each target lies in its own class, so a width picked once is
    // picked again.
    int target = 1280;
    if (width >= 2048)
        target = 2048;
    else if (width >= 1700)
        target = 1700;
    else if (width >= 1400)
        target = 1400;
    // A very tall screen would overflow the height: it gets the largest height there is.
    const float h = static_cast<float>(target) / r;
    // The limit is tested in float before the cast, because converting a float beyond the int
    // range is undefined.
    const int renderHeight = h >= static_cast<float>(std::numeric_limits<int>::max())
                                 ? std::numeric_limits<int>::max()
                                 : static_cast<int>(h);
    return {target, renderHeight};
}

void GameUI::SetResolution() {
    Screen* screen = world().service<Screen>();
    if (!screen) return;
    resWidth = static_cast<float>(screen->width());
    glm::ivec2 res = RenderResolutionFor(screen->width(), screen->height());
    // The height is cut down to a whole number and can reach 0 on an extremely wide screen: 3000 x
    // 1 gives 2048 / 3000, which is 0. Such a result is not applied.
    if (res.x > 0 && res.y > 0) screen->SetResolution(res.x, res.y, true);
}

void GameUI::ShowCurrency() {
    const Wallet* w = _wallet.get();
    SetText(_gemsDisplayText, std::to_string(w ? w->GetGems() : 0));
    SetText(_moneyDisplayText, std::to_string(w ? w->GetMoney() : 0));
}

void GameUI::showIn(BattleView& view) const {
    if (const Text* money = _moneyDisplayText.get())
        view.anchors.push_back({HudRole::MoneyCounter, money->gameObject().id()});
}

void GameUI::Describe(Visitor& v) {
    v.field("_countDisplayText", _countDisplayText);
    v.field("_countDeadDisplayText", _countDeadDisplayText);
    v.field("_levelDisplayText", _levelDisplayText);
    v.field("_levelDeadDisplayText", _levelDeadDisplayText);
    v.field("_recordDeadDisplayText", _recordDeadDisplayText);
    v.field("_moneyDisplayText", _moneyDisplayText);
    v.field("_gemsDisplayText", _gemsDisplayText);
    v.field("DeadWindow", DeadWindow);
    v.field("PauseWindow", PauseWindow);
    v.field("_soundToggle", _soundToggle);
    v.field("_playerData", _playerData, {.hidden = true});
    v.field("_appMetEvents", _appMetEvents, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_isPause", _isPause, {.hidden = true});
    v.field("resWidth", resWidth, {.hidden = true});
    v.field("_gameTimer", _gameTimer, {.hidden = true});
    v.op("PlayerDeath", &GameUI::PlayerDeath);
    v.op("AddGameCounter", &GameUI::AddGameCounter);
    v.op("RestartGame", &GameUI::RestartGame);
    v.op("PauseActive", &GameUI::PauseActive);
    v.op("MuseAudio", &GameUI::MuseAudio);
    v.op("UpdateCurrencyGemText", &GameUI::UpdateCurrencyGemText);
}

void GameUI::DescribeStatics(Visitor& v) {
    v.field("countUnit", countUnit);
    v.field("gameCouner", gameCouner);
    v.field("_soundCheck", _soundCheck);
}

void GameUI::ResetStatics() {
    countUnit = 0;
    // Zero is not the starting count; OnCreate replaces it with the saved value or 1.
    gameCouner = 0;
    _soundCheck = 0;
}

}  // namespace lh
