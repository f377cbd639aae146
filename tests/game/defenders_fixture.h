// Defender scenes built in code, run as app runs that launch, quit and start again on the same store and
// clock (game_run.h), the focus gained once the first frame has started the scene; builders for warrior
// units, enemies, bosses and squad lines with their tables.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/defenders/artillery.h"
#include "game/defenders/contact_damage.h"
#include "game/defenders/turret.h"
#include "game/defenders/warrior_attack.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/game_run.h"
#include "game/progression/time_last_session.h"
#include "game/screens/menu_ui.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/widgets.h"

namespace defenders_test {

using namespace lh;
using game_test::kDt;

// A squad line for the tests: research times and prices grow with the level.
struct LineSetup {
    int unitsPerGroup = 2;
    int firstUnitId = 0;
    float researchTime = 60.0f;  // of level 0; each level adds 60 s
    int price = 100;             // of level 0; each level adds 100
    int gemPrice = 5;
};

class DefendersTest : public game_test::GameRun {
protected:
    DefendersTest() : GameRun(11) { focusAfterStart = true; }
    World::SceneBuilder sceneBuilder() override {
        return [this](World& world, int) {
            if (scene) scene(world);
        };
    }

    // ---- bodies ----
    // A unit with its body (carrying the animator) and its own box volume, a trigger that reaches `reach`.
    static WarriorAttack_1& unit(World& world, int id, int group, bool enabled, glm::vec3 at,
                                 float reach = 2.0f) {
        GameObject& o = world.createObject("Unit" + std::to_string(id));
        o.transform().localPosition = at;
        GameObject& body = world.createObject("Body", &o);
        body.AddComponent<Animator>()->controller = "warrior";
        body.SetActive(enabled);
        auto* box = o.AddComponent<BoxVolume>();
        box->size = {2 * reach, 2.0f, 2 * reach};
        box->isTrigger = true;
        box->SetEnabled(false);
        auto* u = o.AddComponent<WarriorAttack_1>();
        u->id = id;
        u->groupId = group;
        u->warriorEnable = enabled ? 1 : 0;
        u->_warriorsUpgrades = &body;
        u->_particles = world.createObject("StrikeFx", &o).AddComponent<ParticleEffect>();
        u->_particleUpgrade = world.createObject("UpgradeFx", &o).AddComponent<ParticleEffect>();
        u->_psDead = world.createObject("DeadFx", &o).AddComponent<ParticleEffect>();
        return *u;
    }
    // A harmless enemy (no attack), standing still: its body is a solid box.
    static Enemy& enemy(World& world, glm::vec3 at, int health = 1000) {
        GameObject& o = world.createObject("Enemy");
        o.transform().localPosition = at;
        auto* e = o.AddComponent<Enemy>();
        e->_health = health;
        e->_attack = 0;
        o.AddComponent<BoxVolume>()->size = {1.0f, 2.0f, 1.0f};
        return *e;
    }
    static lh::Boss& boss(World& world, glm::vec3 at, int health = 1000) {
        GameObject& o = world.createObject("Boss");
        o.transform().localPosition = at;
        auto* b = o.AddComponent<lh::Boss>();
        b->_health = health;
        b->_attack = 0;
        o.AddComponent<BoxVolume>()->size = {1.0f, 2.0f, 1.0f};
        return *b;
    }

    // ---- squad lines ----
    static std::vector<warriorLevel> statsTable() {
        std::vector<warriorLevel> rows;
        for (int i = 0; i < WarriorsCoreUpgrade::kStatsRows; ++i)
            rows.push_back({100 + i, 10 + 2 * i, 1.0f - 0.01f * static_cast<float>(i)});
        return rows;
    }
    static std::vector<W_UpgradesDetail> researchTable(const LineSetup& s) {
        std::vector<W_UpgradesDetail> rows;
        for (int i = 0; i < WarriorsCoreUpgrade::kResearchRows; ++i)
            rows.push_back(
                {s.price + 100 * i, s.gemPrice + i, s.researchTime + 60.0f * static_cast<float>(i)});
        return rows;
    }
    static Text* label(World& world, const std::string& name, GameObject& parent) {
        return world.createObject(name, &parent).AddComponent<Text>();
    }
    // A line with id `id`, its units in groups 0 to 5 (group 0 in play) far apart from each other, its
    // panel labels and its two progress groups.
    static WarriorsCoreUpgrade& line(World& world, int id, const LineSetup& s = {}) {
        GameObject& o = world.createObject("Line" + std::to_string(id));
        auto* l = o.AddComponent<WarriorsCoreUpgrade>();
        l->id = id;
        l->priceDisplayText = label(world, "Price", o);
        l->gemPriceDisplayText = label(world, "GemPrice", o);
        l->attackDisplayText = label(world, "Attack", o);
        l->healthDisplayText = label(world, "Armor", o);
        l->timerDisplayText = label(world, "Timer", o);
        l->levelDisplayText = label(world, "Level", o);
        l->attackNextLevelDisplayText = label(world, "NextAttack", o);
        l->armorNextLevelDisplayText = label(world, "NextArmor", o);
        l->researchProgressDisplay = world.createObject("Progress", &o).AddComponent<ProgressBar>();
        l->progressObjects = {&world.createObject("Idle", &o), &world.createObject("Research", &o)};
        l->_buttonCostImages = {world.createObject("Cost", &o).AddComponent<Image>()};
        l->_warriorLevel = statsTable();
        l->details = researchTable(s);
        int uid = s.firstUnitId;
        for (int g = 0; g <= 5; ++g)
            for (int k = 0; k < s.unitsPerGroup; ++k, ++uid)
                l->_warriors.push_back(
                    &unit(world, uid, g, g == 0, {100.0f * id + 10.0f * uid, 0.0f, 500.0f}));
        return *l;
    }
    static void basics(World& world) {
        world.createObject("Wallet").AddComponent<Wallet>();
        world.createObject("TimeLastSession").AddComponent<TimeLastSession>();
    }

    static std::vector<WarriorAttack_1*> unitsOf(const WarriorsCoreUpgrade& l, int group) {
        std::vector<WarriorAttack_1*> out;
        for (const auto& r : l._warriors)
            if (r && r->groupId == group) out.push_back(r.get());
        return out;
    }
    static int unitsInPlay(const WarriorsCoreUpgrade& l) {
        int n = 0;
        for (const auto& r : l._warriors)
            if (r && r->warriorEnable > 0) ++n;
        return n;
    }

    std::function<void(World&)> scene;
};

}  // namespace defenders_test
