// The scene rules find what earlier rules built by path: a name missing on the way finds nothing, and
// two siblings of one name on the way stop the generator rather than let it pick one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "scenegen/default_scene.h"

using namespace lh::scenegen;

namespace {

json Named(const std::string& name, json children = nullptr) {
    json o{{"name", name}};
    if (!children.is_null()) o["children"] = std::move(children);
    return o;
}

// Canvas/{GameScreen/{Bar, PauseWindow}, Twin, Twin}, Base
json Fixture() {
    json bar = Named("Bar");
    bar["tag"] = "bar";
    return json::array(
        {Named("Canvas", json::array({Named("GameScreen", json::array({bar, Named("PauseWindow")})),
                                      Named("Twin"), Named("Twin")})),
         Named("Base")});
}

TEST(ScenegenPaths, FindsByNamesFromTheRootsAndNothingWhereANameIsMissing) {
    json objects = Fixture();
    ASSERT_NE(FindPath(objects, "Canvas/GameScreen/Bar"), nullptr);
    EXPECT_EQ(FindPath(objects, "Canvas/GameScreen/Bar")->value("tag", ""), "bar");
    EXPECT_EQ(&NeedPath(objects, "Base", "the test"), &objects[1]);
    for (const char* missing :
         {"Nope", "Canvas/Nope", "Base/Child", "Canvas/GameScreen/Bar/Deeper", "GameScreen"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(FindPath(objects, missing), nullptr);
        EXPECT_THROW(NeedPath(objects, missing, "the test"), std::runtime_error);
    }
}

TEST(ScenegenPaths, TwoSiblingsOfOneNameMakeThePathAmbiguous) {
    json objects = Fixture();
    EXPECT_THROW(FindPath(objects, "Canvas/Twin"), std::runtime_error);
    // Also when the twins are only on the way, and when the twins are roots.
    objects[0]["children"][1]["children"] = json::array({Named("Leaf")});
    EXPECT_THROW(FindPath(objects, "Canvas/Twin/Leaf"), std::runtime_error);
    objects.push_back(Named("Base"));
    EXPECT_THROW(NeedPath(objects, "Base", "the test"), std::runtime_error);
    EXPECT_NE(FindPath(objects, "Canvas/GameScreen"), nullptr);
}

TEST(ScenegenPaths, InsertBeforeWindowsPutsTheChildBeforeTheFirstWindowOrLast) {
    json objects = Fixture();
    json& screen = NeedPath(objects, "Canvas/GameScreen", "the test");
    InsertBeforeWindows(screen, Named("Hud"));
    EXPECT_EQ(screen["children"][1]["name"], "Hud");
    json& base = NeedPath(objects, "Base", "the test");
    InsertBeforeWindows(base, Named("Flag"));
    ASSERT_EQ(base["children"].size(), 1u);
    EXPECT_EQ(base["children"][0]["name"], "Flag");
}

}  // namespace
