/*
 * Turns contact with the base into a loss of its health and the death of the attacker.
 * OnTriggerEnter damages the base first and kills the enemy or boss second, and a hit on a
 * standing base refreshes the display through UpdateHealthState. Once health runs out, TakeDamage
 * stops the spawning, calls the defeat screen and sets Isdead, which Enemy reads to decide whether
 * a kill is paid.
 */
#include "game/battle/main_build.h"

#include <algorithm>
#include <string>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/spawn.h"
#include "game/shared/battle_feed.h"

namespace lh {

namespace {
constexpr int kKillOnArrival = 100000;
}

void MainBuild::OnStart() {
    _gameUI = world().FindObjectOfType<DefeatScreen>(true);
    Isdead = false;
    UpdateHealthState();
}

void MainBuild::OnTriggerEnter(GameObject& other) {
    // The base strikes first: the attacker that brings it down dies after Isdead is set, unpaid and
    // uncounted.
    BattleFeed* feed = BattleFeed::Of(world());
    if (Enemy* enemy = other.GetComponent<Enemy>()) {
        TakeDamage(1, &other);
        if (feed) feed->nextBlow(BlowKind::Arrival);
        enemy->TakeDamage(kKillOnArrival);
        if (feed) feed->nextBlow(BlowKind::Weapon);  // a body already dead took no blow to mark
    }
    // The damage is whatever health is left, so one contact fells a standing base: 13 - 13 = 0.
    // Boss::TakeDamage, unlike Enemy's, pays without looking at Isdead.
    if (lh::Boss* boss = other.GetComponent<lh::Boss>()) {
        TakeDamage(health, &other);
        if (feed) feed->nextBlow(BlowKind::Arrival);
        boss->TakeDamage(kKillOnArrival);
        if (feed) feed->nextBlow(BlowKind::Weapon);
    }
}

void MainBuild::TakeDamage(int value, GameObject* other) {
    if (Isdead) return;
    if (BattleFeed* feed = BattleFeed::Of(world())) feed->baseHit(world().time().unscaledTime);
    health = SaturatingSub(health, value);
    UpdateHealthState();
    if (health > 0) return;
    Spawn::isStop = true;
    if (DefeatScreen* screen = _gameUI.get()) screen->PlayerDeath();
    world().time().timeScale = 1.0f;
    // Destruction takes effect at the end of the frame, so OnTriggerEnter can still call the
    // attacker's own TakeDamage after this.
    if (other) world().Destroy(*other);
    Isdead = true;
}

void MainBuild::UpdateHealthState() {
    // The cast keeps the division out of integers: 13 of 20 gives 0.65, not 0.
    if (ProgressBar* bar = healthProgress.get()) bar->SetValue(static_cast<float>(health) / kFullHealth);
    if (Text* label = _healthDisplayText.get()) label->text = std::to_string(health) + "/20";
}

void MainBuild::showIn(BattleView& view) const {
    view.bases.push_back(gameObject().id());
    view.baseHealth = std::clamp(static_cast<float>(health) / kFullHealth, 0.0f, 1.0f);
    if (ProgressBar* bar = healthProgress.get())
        view.anchors.push_back({HudRole::BaseHealth, bar->gameObject().id()});
}

void MainBuild::Describe(Visitor& v) {
    v.field("health", health);
    v.field("_healthDisplayText", _healthDisplayText);
    v.field("healthProgress", healthProgress);
    v.field("_gameUI", _gameUI, {.hidden = true});
    v.op("UpdateHealthState", &MainBuild::UpdateHealthState);
}

}  // namespace lh
