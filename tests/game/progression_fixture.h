// Progression scenes built in code, run as app runs on one store and clock (game_run.h), the focus gained
// once the first frame has started the scene: a timed upgrade whose target is the bomb's damage holder,
// the overlay windows with shop window 0 and the upgrade badge, the earnings building with its window,
// the daily bonus with five tiles, and the gem exchange.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/counting_store.h"
#include "game/game_run.h"
#include "game/powers/spell_effects.h"
#include "game/progression/daily_bonus.h"
#include "game/progression/earn_build.h"
#include "game/progression/time_last_session.h"
#include "game/progression/upgrade_details.h"
#include "game/screens/windows_ui.h"
#include "game/state/wallet.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/ui/widgets.h"
#include "scene/scene_dump.h"

namespace progression_test {

using namespace lh;
using game_test::kDt;

using game_test::CountingStore;

// The tables of the test upgrade: level i lasts 60 + 60 i seconds and costs 100 + 100 i money and 5 + i gems.
constexpr int kId = 4;
inline float lengthAt(int level) {
    return 60.0f + 60.0f * static_cast<float>(level);
}
inline int priceAt(int level) {
    return 100 + 100 * level;
}
inline int gemsAt(int level) {
    return 5 + level;
}
inline const std::vector<int> kRewards{100, 200, 300, 400};
inline const std::vector<ExchangeItem> kOffers{{10, 1000, {}, {}}, {50, 6000, {}, {}}};

class ProgressionTest : public game_test::GameRun {
protected:
    ProgressionTest() : GameRun(7) { focusAfterStart = true; }
    World::SceneBuilder sceneBuilder() override {
        return [this](World& world, int) { build(world); };
    }

    std::string nowText() { return formatIso(clock.now()); }
    // "LastSession" `seconds` before now, as a quit that long ago leaves it.
    void awayFor(double seconds) {
        store.setString("LastSession",
                        formatIso(LocalTime{
                            clock.now().utc - std::chrono::seconds(static_cast<long long>(seconds)), 3600}));
    }

    UpgradeDetails& upgrade() { return single<UpgradeDetails>(); }
    EarnBuild& earn() { return single<EarnBuild>(); }
    DailyBonus& bonus() { return single<DailyBonus>(); }
    Exchange& exchange() { return single<Exchange>(); }
    GameObject& object(const std::string& path) {
        GameObject* o = FindObjectByPath(*w, path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    bool shopOpen() { return shown("Windows/Shop0"); }
    bool badgeLit() { return object("Windows/Badge").GetComponent<Animator>()->GetBool("notification"); }
    std::string tileSprite(int i) {
        return object("DailyBonus/DailyWindow/Tile" + std::to_string(i)).GetComponent<Image>()->sprite;
    }
    std::string text(const std::string& path) { return object(path).GetComponent<Text>()->text; }

private:
    static Text* label(World& world, const std::string& name, GameObject* parent = nullptr) {
        return world.createObject(name, parent).AddComponent<Text>();
    }
    // The upgrade's object is made before its target's, so that only the execution order can have the
    // target load before the restore.
    void build(World& world) {
        world.createObject("Wallet").AddComponent<Wallet>();
        world.createObject("TimeLastSession").AddComponent<TimeLastSession>();

        GameObject& u = world.createObject("Upgrade");
        auto* up = u.AddComponent<UpgradeDetails>();
        up->Id = kId;
        for (int i = 0; i < UpgradeDetails::kTableRows; ++i) {
            up->TimeResearch.push_back(lengthAt(i));
            up->Price.push_back(priceAt(i));
            up->gemPrice.push_back(gemsAt(i));
        }
        up->activeObjects = {&world.createObject("Idle", &u), &world.createObject("Research", &u)};
        up->priceDisplayText = label(world, "Price", &u);
        up->gemPriceDisplayText = label(world, "GemPrice", &u);
        up->LevelDisplayText = label(world, "Level", &u);
        up->timerDisplayText = label(world, "Timer", &u);
        up->researchProgressDisplay = world.createObject("Progress", &u).AddComponent<ProgressBar>();
        up->_buttonCostImages = {world.createObject("Coin", &u).AddComponent<Image>()};

        GameObject& target = world.createObject("Target");
        target.AddComponent<Bomb>()->_bombDamageDisplayText = label(world, "BombValue", &target);
        up->ActiveElemeny = &target;

        GameObject& windows = world.createObject("Windows");
        auto* ui = windows.AddComponent<WindowsUI>();
        GameObject& shop = world.createObject("Shop0", &windows);
        shop.SetActive(false);
        ui->ShopWindow = {&shop};
        ui->notification = world.createObject("Badge", &windows).AddComponent<Animator>();

        GameObject& e = world.createObject("Earnings");
        auto* earn = e.AddComponent<EarnBuild>();
        earn->_earnDisplayText = label(world, "Rate", &e);
        GameObject& window = world.createObject("EarnWindow", &e);
        window.SetActive(false);
        earn->EarnWindow = &window;
        earn->_earnOfflineDisplayText = label(world, "Amount", &window);
        earn->_maxEarnOfflineDisplayText = label(world, "Max", &window);
        earn->earnSliderProgress = world.createObject("EarnBar", &window).AddComponent<ProgressBar>();

        GameObject& d = world.createObject("DailyBonus");
        d.AddComponent<Animator>()->controller = "show";
        d.AddComponent<AudioSource>();
        auto* daily = d.AddComponent<DailyBonus>();
        GameObject& dw = world.createObject("DailyWindow", &d);
        dw.SetActive(false);
        daily->_window = &dw;
        for (int i = 0; i < DailyBonus::kDays; ++i) {
            auto* tile = world.createObject("Tile" + std::to_string(i), &dw).AddComponent<Image>();
            tile->sprite = "gift";
            daily->_rewardedBg.push_back(tile);
            daily->_rewardedActiveBg.push_back("check");
        }
        daily->_rewardQuantity = kRewards;

        world.createObject("Exchange").AddComponent<Exchange>()->exItem = kOffers;
    }
};

}  // namespace progression_test
