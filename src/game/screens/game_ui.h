// GameUI: the in-game screen. Shows level, money, gems and the kill count of the run; keeps the game
// counter and the running time that the run-end report carries; opens the defeat window when the base
// falls; pauses, mutes and restarts; pays the one-time starting capital once the tutorial is over; and
// picks the render resolution when the scene starts. The base reaches PlayerDeath as the battle's
// DefeatScreen.
#pragma once

#include <string>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/shared/battle_view.h"
#include "game/shared/class_values.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/ui/widgets.h"

namespace lh {

class AppMetEvents;
class Spawn;

class GameUI : public Component, public DefeatScreen, public InBattleView {
    LH_COMPONENT(GameUI)
public:
    static constexpr int kStartMoney = 2000;
    static constexpr int kStartGems = 10;

    // Scene settings.
    Ref<Text> _countDisplayText;      // "12 KILLS" during play
    Ref<Text> _countDeadDisplayText;  // the same on the defeat window
    Ref<Text> _levelDisplayText;      // "7"
    Ref<Text> _levelDeadDisplayText;  // "Level 7" on the defeat window
    Ref<Text>
        _recordDeadDisplayText;  // "BEST LEVEL 9" beside it, the record this run may have raised; optional
    Ref<Text> _moneyDisplayText;
    Ref<Text> _gemsDisplayText;
    Ref<GameObject> DeadWindow;
    Ref<GameObject> PauseWindow;
    Ref<Toggle> _soundToggle;

    // Partners and run state.
    Ref<PlayerData> _playerData;
    Ref<AppMetEvents> _appMetEvents;
    Ref<Wallet> _wallet;
    bool _isPause = false;
    float resWidth = 0.0f;
    float _gameTimer = 0.0f;  // game seconds since the scene started; runs on after the defeat

    // Enemies killed in the current scene; every counted death raises it, every scene start clears it.
    static inline int& countUnit = ClassValues::countUnit;
    // Runs started, saved under "gameCouner"; 1 on a fresh installation.
    static inline int gameCouner = 0;
    // 1 while the sound is muted, saved under "_soundCheck".
    static inline int _soundCheck = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    // Clears every listener of the level, money and gems events, other controllers' too: the wallet
    // outlives the scene, and its listeners must not outlive their screens.
    void OnDisable() override;

    void PlayerDeath() override;
    void AddGameCounter(int value);
    // place > 0: from the defeat window ("lose"); otherwise from the pause window ("restart").
    void RestartGame(int place);
    void PauseActive();
    void MuseAudio();
    void UpdateCurrencyGemText();

    // The render size for a screen of width x height: 1280, 1400, 1700 or 2048 pixels wide by the
    // width class, at the screen's aspect. Empty for a degenerate screen.
    static glm::ivec2 RenderResolutionFor(int width, int height);

    // The money counter in the battle view, where a paid kill's coin flies.
    void showIn(BattleView& view) const override;
    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v);
    static void ResetStatics();

private:
    void SetResolution();
    void ShowCurrency();
    void showKills();
    // The field is covered (the menu before a run, the defeat window): sprays no volume is near rest.
    void restSprays();

    // What the kills label was last given; a copy starts with nothing shown.
    struct ShownKills {
        bool shown = false;
        int count = 0;
        std::string text;
    };
    NotCopied<ShownKills> kills_;
    NotCopied<Ref<Spawn>> spawn_;  // the scene's spawner, found at start: its waves mean a battle is on
};

}  // namespace lh
