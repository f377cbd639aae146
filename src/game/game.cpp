#include "game/game.h"

#include "engine/registry.h"
#include "game/ads/ads_button.h"
#include "game/analytics/app_met_events.h"
#include "game/analytics/fb_analytic.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/main_build.h"
#include "game/battle/quest_manager.h"
#include "game/battle/spawn.h"
#include "game/defenders/artillery.h"
#include "game/defenders/contact_damage.h"
#include "game/defenders/turret.h"
#include "game/defenders/warrior_attack.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/powers/bomber.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/powers/tap_attack.h"
#include "game/progression/time_last_session.h"
#include "game/powers/button_info.h"
#include "game/screens/game_ui.h"
#include "game/screens/menu_ui.h"
#include "game/screens/quit.h"
#include "game/screens/sound_controls.h"
#include "game/screens/windows_ui.h"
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
// - The game screen is created before the ad bonuses, which take their wallet from it; it starts after
//   PlayerData, whose level it shows.
// - TimeLastSession computes the time away in its creation step before any research restores from it
//   (the timed upgrades restore theirs on creation too).
struct OrderRow {
    const char* className;
    int order;
};
constexpr OrderRow kExecutionOrder[] = {
    {"Wallet", -100},
    {"PlayerData", -90},
    {"TimeLastSession", -85},
    {"MenuUI", -80},
    {"Spawn", -70},
    {"QuestManager", -60},
    {"GameUI", -50},
    {"AdsButton", -40},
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
    // Defenders.
    r.add<WarriorAttack_1>();
    registerSceneClass<WarriorsCoreUpgrade>(r);
    r.add<AddWarriors>();
    r.add<Turret>();
    r.add<ZenitkaBuild>();
    r.add<ZenitkaCombat>();
    r.add<AddTowers>();
    r.add<Artillery>();
    r.add<ArtilleryAttackTImer>();
    r.add<Mortira>();
    r.add<MortiraLine>();
    r.add<ParticleCollisionDamage>();
    r.add<FiremanCombat>();
    r.add<Bayonet>();
    // Player powers.
    r.add<TapDamage>();
    r.add<TouchAttack>();
    registerSceneClass<SpellsWrapper>(r);
    r.add<spellButton>();
    r.add<SpellTranslate>();
    r.add<Bomb>();
    r.add<FireRain>();
    r.add<BombWrapper>();
    r.add<ParticleBombDamage>();
    r.add<ParticleFireRainDamage>();
    r.add<PowerUp>();
    r.add<BombDrop>();
    r.add<BombFall>();
    // Progression.
    r.add<TimeLastSession>();
    // Screens, ad bonuses and analytics.
    r.add<GameUI>();
    r.add<MenuUI>();
    r.add<MusicDelay>();
    r.add<AudioManager>();
    r.add<Quit>();
    registerSceneClass<WindowsUI>(r);
    r.add<ButtonInfo>();
    r.add<BoosterButtonInfo>();
    r.add<AdsButton>();
    r.add<AppMetEvents>();
    r.add<FBAnalytic>();
    for (const OrderRow& row : kExecutionOrder) r.setOrder(row.className, row.order);
}

}  // namespace lh
