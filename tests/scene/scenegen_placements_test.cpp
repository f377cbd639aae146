// The default scene against the game's placement and spell tables: its ad buttons ask only for numbers
// that have a placement, every placement has a way to be asked for, and the spell bar holds each spell's
// button under the spell's name and id.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/ads/ad_placements.h"
#include "game/powers/spell_table.h"
#include "scenegen/default_scene.h"

using namespace lh;
using nlohmann::json;

namespace {

// Calls `visit` with every object of the scene and its path.
void EachObject(const json& objects, const std::function<void(const json&, const std::string&)>& visit,
                const std::string& parent = "") {
    for (const json& o : objects) {
        const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
        visit(o, path);
        if (o.contains("children")) EachObject(o["children"], visit, path);
    }
}

// The fields of the object's component of class `cls`; null when it has none.
json Fields(const json& o, const std::string& cls) {
    for (const json& c : o.value("components", json::array()))
        if (c.value("class", "") == cls) return c.value("fields", json::object());
    return nullptr;
}

TEST(ScenePlacements, AdButtonsAskForNamedPlacementsAndEveryPlacementCanBeAskedFor) {
    const json scene = scenegen::BuildDefaultScene();
    std::map<int, std::set<std::string>> askedBy;
    int spellWindowAds = 0;
    EachObject(scene.at("objects"), [&](const json& o, const std::string& path) {
        const json button = Fields(o, "Button");
        if (button.is_null()) return;
        for (const json& call : button.value("onClick", json::array())) {
            const std::string name = call.value("call", "");
            if (name == "MAXReward.AdsGetReward") askedBy[call.at("arg").get<int>()].insert(path);
            if (name == "SpellsWrapper.ButtonAdsSpell") ++spellWindowAds;
        }
    });
    for (const auto& [id, paths] : askedBy) {
        const AdPlacement* p = FindPlacement(id);
        ASSERT_NE(p, nullptr) << *paths.begin() << " asks for number " << id;
        EXPECT_NE(p->reward, PlacementReward::None) << *paths.begin() << " asks for number " << id;
    }
    // The spells' placements are asked for by the spell window, with the id of the spell it shows.
    EXPECT_EQ(spellWindowAds, 1);
    for (const AdPlacement& p : kAdPlacements) {
        if (p.reward != PlacementReward::None && p.reward != PlacementReward::Spell) {
            EXPECT_TRUE(askedBy.count(p.id)) << "no button asks for " << p.name;
        }
    }
}

TEST(ScenePlacements, TheSpellBarHoldsEachSpellsButtonUnderItsNameAndId) {
    const json scene = scenegen::BuildDefaultScene();
    std::map<int, std::string> found;  // id -> path
    std::set<std::string> withCountdown;
    EachObject(scene.at("objects"), [&](const json& o, const std::string& path) {
        if (const json b = Fields(o, "spellButton"); !b.is_null()) {
            const int id = b.value("id", 0);
            EXPECT_TRUE(found.emplace(id, path).second) << "two buttons for spell " << id;
            for (const json& child : o.value("children", json::array()))
                if (child.value("name", "") == "Cooldown") withCountdown.insert(path);
        }
    });
    ASSERT_EQ(found.size(), kSpellTable.size());
    for (const SpellRow& s : kSpellTable) {
        SCOPED_TRACE(std::string(s.name));
        ASSERT_TRUE(found.count(s.id));
        const std::string& path = found[s.id];
        EXPECT_EQ(path.substr(path.rfind('/') + 1), s.name);
        EXPECT_EQ(withCountdown.count(path), s.timed ? 1u : 0u);
    }
}

}  // namespace
