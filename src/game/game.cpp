#include "game/game.h"

#include "engine/registry.h"
#include "game/ads/ads_button.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/quest_manager.h"
#include "game/battle/spawn.h"
#include "game/screens/game_ui.h"
#include "game/screens/menu_ui.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "scene/scene_checks.h"

namespace lh {

namespace {

// Lower runs first, in every lifecycle step and in the frame. Classes not listed run at 0.
// - PlayerData takes its first level step before anyone reads the level or the record.
// - The menu starts before the spawner, so that a continued run resumes with the menu's partners ready
//   (and the menu's own start, which clears the run flag, cannot undo the run a continue has just begun).
// - The spawner starts before the level-table director: on a continue the first of the two to start
//   starts the run and takes the continue key, so with both in one scene the spawner does it.
struct OrderRow {
    const char* className;
    int order;
};
constexpr OrderRow kExecutionOrder[] = {
    {"Wallet", -100},
    {"PlayerData", -90},
    {"MenuUI", -80},
    {"Spawn", -70},
    {"QuestManager", -60},
};

}  // namespace

void RegisterPlatformClasses();

void RegisterGameClasses() {
    RegisterPlatformClasses();
    ClassRegistry& r = ClassRegistry::instance();
    r.add<Wallet>();
    r.add<PlayerData>();
    // Battle; the spawner and the director also check their scene data at load.
    registerSceneClass<Spawn>(r);
    r.add<MainBuild>();
    r.add<Enemy>();
    r.add<Boss>();
    registerSceneClass<QuestManager>(r);
    // Screens and ads, as far as the battle reads them so far.
    r.add<GameUI>();
    r.add<MenuUI>();
    r.add<AdsButton>();
    for (const OrderRow& row : kExecutionOrder) r.setOrder(row.className, row.order);
}

}  // namespace lh
