// MenuUI: the menu the game scene opens on. It shows the record level, the money and gems, the buy that helps
// most next and how many are within reach (kept up as the wallet changes), shows the tutorial screen instead
// until the tutorial is done, and starts a run: the level-start report, the wave routine (or the tutorial
// wave), the switch to the game screen and the delayed music. It owns the class-wide run flag. The spawner
// and the level-table director reach StartGame as the battle's RunStarter when a continue resumes.
#pragma once

#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/shared/class_values.h"
#include "game/state/player_data.h"
#include "platform/ui/widgets.h"

namespace lh {

class AppMetEvents;
class GameUI;
class MusicDelay;
class Spawn;

class MenuUI : public Component, public RunStarter {
    LH_COMPONENT(MenuUI)
public:
    // Scene settings.
    Ref<GameObject> GameUIWrapper;
    Ref<GameObject> MenuUIWrapper;
    Ref<MusicDelay> _musicDelay;
    Ref<Text> RecordLevelDispalyText;
    Ref<Spawn> _spawn;  // unset: the scene's single spawner, taken on creation
    Ref<GameObject> tutorialWrapper;
    Ref<Text> moneyDisplayText;  // may be absent, as the three below
    Ref<Text> gemsDisplayText;
    Ref<Text> nextBuyDisplayText;     // "Next: LEFT SQUAD for 20 coins"
    Ref<Text> affordableDisplayText;  // "You can afford 3 of 8 upgrades"

    // Partners.
    Ref<GameUI> _gameUI;
    Ref<PlayerData> _playerData;
    Ref<AppMetEvents> _appMetEvents;
    std::vector<Ref<Button>> _buttons;  // every button of the scene, hidden ones too

    // A run is active: false from the scene's creation, true once StartGame has run. Outlives scene loads.
    static inline bool& IsGame = ClassValues::IsGame;

    void OnCreate() override;
    // Needs PlayerData's scene start first: the record shown is the one it loaded.
    void OnStart() override;

    // A new run counts a game and reports its start; a continue (its key saved, the tutorial done) only
    // resumes the waves.
    void StartGame() override;
    void ShowWallet();

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("IsGame", IsGame); }
    static void ResetStatics() { IsGame = false; }
};

}  // namespace lh
