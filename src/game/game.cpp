#include "game/game.h"

#include "engine/registry.h"
#include "game/ads/ads_button.h"
#include "game/ads/max_reward.h"
#include "game/analytics/app_met_events.h"
#include "game/analytics/fb_analytic.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_group.h"
#include "game/battle/main_build.h"
#include "game/battle/quest_manager.h"
#include "game/battle/spawn.h"
#include "game/defenders/artillery.h"
#include "game/defenders/contact_damage.h"
#include "game/defenders/turret.h"
#include "game/defenders/warrior_attack.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/powers/bomber.h"
#include "game/powers/button_info.h"
#include "game/powers/second_tap_hint.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/powers/tap_attack.h"
#include "game/progression/daily_bonus.h"
#include "game/progression/earn_build.h"
#include "game/progression/time_last_session.h"
#include "game/progression/tutorial.h"
#include "game/progression/upgrade_details.h"
#include "game/screens/game_ui.h"
#include "game/screens/gem_confirm.h"
#include "game/screens/menu_ui.h"
#include "game/screens/quit.h"
#include "game/screens/save_notice.h"
#include "game/screens/settings_ui.h"
#include "game/screens/sound_controls.h"
#include "game/screens/windows_ui.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/platform_classes.h"

namespace lh {

namespace {

// Lower runs first, in every lifecycle step and in the frame. Classes not set here run at 0.
// Call after the class list: setting an order registers a class that is not yet registered.
// tests/game/start_order_test.cpp states the pairs that matter; a new class takes a place that keeps them.
void SetExecutionOrder(ClassRegistry& r) {
    // A group fills before any member's creation step: its copies are made from untouched settings.
    r.setOrder<EnemyGroup>(-200);
    r.setOrder<Wallet>(-100);
    // PlayerData takes its first level step before anyone reads the level or the record.
    r.setOrder<PlayerData>(-90);
    // TimeLastSession computes the time away in its creation step before any research restores from it
    // (the timed upgrades restore theirs on creation too).
    r.setOrder<TimeLastSession>(-85);
    // The menu starts before the spawner, so that a continued run resumes with the menu's partners ready
    // (and the menu's own start, which clears the run flag, cannot undo the run a continue has just begun).
    r.setOrder<MenuUI>(-80);
    // The spawner starts before the level-table director: on a continue the first of the two to start
    // starts the run and takes the continue key, so with both in one scene the spawner does it.
    r.setOrder<Spawn>(-70);
    r.setOrder<QuestManager>(-60);
    // The game screen is created before the ad bonuses, which take their wallet from it; it starts after
    // PlayerData, whose level it shows.
    r.setOrder<GameUI>(-50);
    r.setOrder<AdsButton>(-40);
    // The timed upgrades' restore stays a creation step, and the targets it may raise load their saved
    // values in their own creation steps, which run first: a research that ended while the app was away
    // steps a target up from what it saved, never from its default (nor is it overwritten by a later load).
    // The time away is computed before either, by TimeLastSession above.
    r.setOrder<EarnBuild>(-30);
    r.setOrder<Bomb>(-30);
    r.setOrder<FireRain>(-30);
    r.setOrder<Turret>(-30);
    r.setOrder<Artillery>(-30);
    r.setOrder<ArtilleryAttackTImer>(-30);
    r.setOrder<UpgradeDetails>(-25);
    // The tap-damage offer prices the damage that TapDamage loads at its scene start.
    r.setOrder<TapDamageOffer>(10);
    // The tutorial gates the buttons last in the creation step, once every controller has set its own.
    r.setOrder<Tutorial>(30);
}

}  // namespace

// Classes with a `static std::string ValidateScene(const T&)` get their load check from add<T>().
void RegisterGameClasses() {
    ClassRegistry& r = ClassRegistry::instance();
    registerPlatformClasses(r);
    r.add<Wallet>();
    r.add<PlayerData>();
    // Battle.
    r.add<Spawn>();
    r.add<MainBuild>();
    r.add<Enemy>();
    r.add<EnemyGroup>();
    r.add<Boss>();
    r.add<QuestManager>();
    // Defenders.
    r.add<WarriorAttack_1>();
    r.add<WarriorsCoreUpgrade>();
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
    r.add<SpellsWrapper>();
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
    r.add<SecondTapHint>();
    // Progression.
    r.add<TimeLastSession>();
    r.add<UpgradeDetails>();
    r.add<TapDamageOffer>();
    r.add<EarnBuild>();
    r.add<DailyBonus>();
    r.add<Exchange>();
    r.add<Tutorial>();
    // Screens, ad bonuses and analytics.
    r.add<SettingsUI>();
    r.add<SaveNotice>();
    r.add<GameUI>();
    r.add<MenuUI>();
    r.add<MusicDelay>();
    r.add<AudioManager>();
    r.add<Quit>();
    r.add<WindowsUI>();
    r.add<GemConfirm>();
    r.add<ButtonInfo>();
    r.add<BoosterButtonInfo>();
    r.add<AdsButton>();
    r.add<MAXReward>();
    r.add<MaxInits>();
    r.add<AppMetEvents>();
    r.add<FBAnalytic>();
    SetExecutionOrder(r);
}

}  // namespace lh
