/*
 * Decides what the player sees when the scene opens and turns the start command into a running
 * battle. Creation clears the run flag, gathers the partners and picks menu or tutorial by the
 * saved tutorial key; scene start fills the labels and follows the wallet. StartGame reads the
 * same key again, together with the continue key, to tell a new run, a continue and the tutorial
 * apart, and raises the run flag at the end.
 */
#include "game/screens/menu_ui.h"

#include <string>

#include "game/ads/ads_button.h"
#include "game/analytics/app_met_events.h"
#include "game/battle/spawn.h"
#include "game/screens/game_ui.h"
#include "game/screens/next_buy.h"
#include "game/screens/sound_controls.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace lh {

void MenuUI::OnCreate() {
    // Cleared at creation rather than at scene start: a continue begins the run during scene start, and
    // must find the flag already cleared whichever controller starts first.
    IsGame = false;
    World& w = world();
    _buttons.clear();
    for (Button* b : w.FindObjectsOfType<Button>(true)) _buttons.push_back(b);
    _gameUI = w.FindObjectOfType<GameUI>(true);
    if (_spawn.isNull()) _spawn = w.FindObjectOfType<Spawn>(true);
    // The scene's buttons are enabled here only when the tutorial is done; before that they stay
    // as the scene set them.
    if (Prefs().hasKey(keys::kTutorialUI)) {
        for (const Ref<Button>& b : _buttons)
            if (Button* button = b.get()) button->SetEnabled(true);
    } else {
        Show(MenuUIWrapper, false);
        Show(tutorialWrapper, true);
    }
}

void MenuUI::OnStart() {
    World& w = world();
    _playerData = w.FindObjectOfType<PlayerData>(true);
    _appMetEvents = w.FindObjectOfType<AppMetEvents>(true);
    if (Text* t = RecordLevelDispalyText.get()) {
        const PlayerData* p = _playerData.get();
        t->text = std::to_string(p ? p->GetRecordLevel() : 0);
    }
    if (Screen* s = w.service<Screen>()) s->sleepTimeout = Screen::kNeverSleep;
    if (Wallet* wallet = Wallet::Instance()) {
        // This class does not remove these listeners itself; GameUI::OnDisable clears all
        // listeners of both wallet events.
        wallet->MoneyChange.AddListener([this](int) { ShowWallet(); }, this);
        wallet->GemsChange.AddListener([this](int) { ShowWallet(); }, this);
    }
    // The listeners fire only on later changes, so the first values are written by hand. During
    // the tutorial the menu is hidden and this call writes nothing.
    ShowWallet();
}

void MenuUI::ShowWallet() {
    // Money moves with every kill of a run; the menu's lines are written only while they can be seen.
    const GameObject* menu = MenuUIWrapper.get();
    if (!menu || !menu->activeInHierarchy()) return;
    const Wallet* w = Wallet::Instance();
    const int money = w ? w->GetMoney() : 0;
    SetText(moneyDisplayText, std::to_string(money));
    SetText(gemsDisplayText, std::to_string(w ? w->GetGems() : 0));
    SetText(nextBuyDisplayText, NextBuyText(BestNextBuy(world()), money));
    SetText(affordableDisplayText, AffordableText(PermanentBuys(world()), money));
}

void MenuUI::StartGame() {
    Store& prefs = Prefs();
    const bool tutorialDone = prefs.hasKey(keys::kTutorialUI);
    // A continue needs both keys. If the continue key is saved but the tutorial is not done, this
    // still counts as a new run, with its counter and report.
    if (!prefs.hasKey(keys::kWaveLevelContinue) || !tutorialDone) {
        Spawn::ContinueCounter = 0;
        // The counter is raised before the report below, so the start event carries the number of
        // this run.
        if (GameUI* screen = _gameUI.get()) screen->AddGameCounter(1);
        PlayerData* p = _playerData.get();
        const int level = p ? p->GetLevel() : 0;
        const int loop = LevelLoopOf(level);
        // PlayerData gets the same loop value that the start event reports.
        if (p) p->levelLoop = loop;
        if (AppMetEvents* events = _appMetEvents.get())
            events->LevelStartEvent("normal", level, GameUI::gameCouner, loop);
    }
    // Only a real run switches from menu to game screen, starts the music and applies the stored
    // time scale; the tutorial wave starts with the screens left as OnCreate set them.
    if (tutorialDone) {
        if (Spawn* s = _spawn.get()) s->StartWaveGame();
        Show(GameUIWrapper, true);
        Show(MenuUIWrapper, false);
        if (MusicDelay* m = _musicDelay.get()) m->StartMusic();
        world().time().timeScale = AdsButton::TimeScaleValue;
    } else if (Spawn* s = _spawn.get()) {
        s->StartTutorialWave();
    }
    IsGame = true;
}

void MenuUI::Describe(Visitor& v) {
    v.field("GameUIWrapper", GameUIWrapper);
    v.field("MenuUIWrapper", MenuUIWrapper);
    v.field("_musicDelay", _musicDelay);
    v.field("RecordLevelDispalyText", RecordLevelDispalyText);
    v.field("_spawn", _spawn);
    v.field("tutorialWrapper", tutorialWrapper);
    v.field("moneyDisplayText", moneyDisplayText);
    v.field("gemsDisplayText", gemsDisplayText);
    v.field("nextBuyDisplayText", nextBuyDisplayText);
    v.field("affordableDisplayText", affordableDisplayText);
    v.field("_gameUI", _gameUI, {.hidden = true});
    v.field("_playerData", _playerData, {.hidden = true});
    v.field("_appMetEvents", _appMetEvents, {.hidden = true});
    v.field("_buttons", _buttons, {.hidden = true});
    v.op("StartGame", &MenuUI::StartGame);
}

}  // namespace lh
