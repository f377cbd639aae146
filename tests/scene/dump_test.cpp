// The state dump: which instances each part counts, how references carry their target's state,
// object paths, what the app hands in, and the float text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "scene/scene_dump.h"
#include "scene/scene_file.h"
#include "scene/test_components.h"

using namespace lh;
using namespace scenetest;
using nlohmann::json;

namespace {

// Loads small scenes from JSON text into a World, turns the world's state into a JSON dump and
// checks single entries of it. load() parses, builds and runs the pending creation steps, and
// dump() then reads the world through a context taken from that same world. Some tests change the
// world between two dumps, or fill the context by hand over an empty scene. Tally's values are
// class-wide and outlive a world, so they are reset around each test. The float test at the end
// needs no world.
class SceneDump : public ::testing::Test {
protected:
    // Registration has to come before load(), because the scene text names its component classes.
    void SetUp() override {
        RegisterTestClasses();
        Tally::ResetStatics();
    }
    void TearDown() override { Tally::ResetStatics(); }

    // FAIL() leaves only this helper, so after a parse error the test itself goes on with nothing
    // built.
    void load(const char* text) {
        auto parsed = SceneFile::Parse(text);
        if (auto* e = std::get_if<LoadError>(&parsed)) FAIL() << e->message();
        Build(world_, std::get<SceneFile>(parsed));
        world_.awakePending();
    }
    // The context is taken anew on each call, so frame and times are those of the moment of the
    // dump.
    json dump() { return DumpState(world_, DumpContext::FromWorld(world_)); }
    GameObject* at(const char* path) { return FindObjectByPath(world_, path); }

    World world_;
};

TEST_F(SceneDump, CountsSeeActiveObjectsWhileSingleAndAllSeeInactiveOnesToo) {
    load(R"({"objects": [
      {"name": "On", "components": [{"class": "Target", "fields": {"label": "on"}}]},
      {"name": "Off", "active": false, "components": [{"class": "Target", "fields": {"label": "off"}},
                                                        {"class": "Ranged", "fields": {"low": 1, "high": 2}}]},
      {"name": "Doomed", "components": [{"class": "Target", "fields": {"label": "doomed"}}]},
      {"name": "Parent", "active": false, "children": [{"name": "Kid", "components": [{"class": "Holder"}]}]}
    ]})");
    world_.Destroy(
        *FindObjectByPath(world_, "Doomed"));  // pending until the end of the frame: already gone here
    json d = dump();
    // Target sits on three objects; Off is inactive and Doomed is destroyed, which leaves 1.
    EXPECT_EQ(d["counts"]["Target"], 1);
    EXPECT_EQ(d["counts"]["Ranged"], 0);  // on an inactive object
    EXPECT_EQ(d["counts"]["Holder"], 0);  // active itself, below an inactive parent
    EXPECT_EQ(d["counts"]["Knobs"], 0);   // registered, never placed
    // Off counts here and Doomed does not, hence 2. The size is asserted first because indexing
    // past the end of a non-const JSON array would add null entries.
    ASSERT_EQ(d["all"]["Target"].size(), 2u);
    EXPECT_EQ(d["all"]["Target"][0]["label"], "on");  // scene order
    EXPECT_EQ(d["all"]["Target"][1]["label"], "off");
    EXPECT_EQ(d["all"]["Knobs"], json::array());
    // Two instances are left, so there is no single one. Ranged and Holder have one each and do
    // appear, although both are inactive in the hierarchy.
    EXPECT_FALSE(d["single"].contains("Target"));
    EXPECT_EQ(d["single"]["Ranged"]["high"], 2);
    EXPECT_TRUE(d["single"].contains("Holder"));
    EXPECT_FALSE(d["objects"].contains("Doomed"));
    EXPECT_EQ(d["objects"]["Off"]["active"], false);
    // "active" is the object's own flag; the parent's state shows only in "activeInHierarchy".
    EXPECT_EQ(d["objects"]["Parent/Kid"]["active"], true);
    EXPECT_EQ(d["objects"]["Parent/Kid"]["activeInHierarchy"], false);
    EXPECT_EQ(d["objects"]["Off"]["Ranged"]["low"], 1);
}

TEST_F(SceneDump, ReferencesCarryTheirTargetsStateOneLevelDeep) {
    load(R"({"objects": [
      {"name": "A", "components": [{"class": "Knobs", "fields": {
         "need": 1, "rows": [{"level": 1}, {"level": 2}], "points": ["P0", "P1"], "obj": "P1", "target": "P1"}}]},
      {"name": "P0"},
      {"name": "P1", "components": [{"class": "Target", "fields": {"label": "lbl"}},
                                    {"class": "Holder", "fields": {"outside": "P1", "inside": "P0"}}]}
    ]})");
    json k = dump()["objects"]["A"]["Knobs"];
    // A component reference: the component's own fields, hidden runtime ones included.
    EXPECT_EQ(k["target"]["ref"], "P1");
    EXPECT_EQ(k["target"]["label"], "lbl");
    // The scene gives no value for this field, so -1 is what the component holds at run time.
    EXPECT_EQ(k["target"]["opened"], -1);
    EXPECT_EQ(k["target"]["enabled"], true);
    EXPECT_EQ(k["target"]["active"], true);
    // An object reference: each component's fields under its class.
    EXPECT_EQ(k["obj"]["Target"]["label"], "lbl");
    // Not recursive: a reference inside the inlined state is just where it points, by path and by id.
    const long long p0 = at("P0")->serial(), p1 = at("P1")->serial();
    // The whole object is compared, so an inlined label would fail here. "enabled" is present
    // because this reference is to a component; the object reference below has no such key.
    EXPECT_EQ(k["obj"]["Holder"]["outside"], json({{"ref", "P1"},
                                                   {"refId", p1},
                                                   {"active", true},
                                                   {"activeInHierarchy", true},
                                                   {"enabled", true}}));
    EXPECT_EQ(k["points"][0],
              json({{"ref", "P0"}, {"refId", p0}, {"active", true}, {"activeInHierarchy", true}}));

    // An inactive target is still a target: the reference stays and only its flag changes, unlike
    // the null after Destroy.
    at("P1")->SetActive(false);
    EXPECT_EQ(dump()["objects"]["A"]["Knobs"]["target"]["active"], false);

    // Destroy takes effect at the end of the frame. The first dump sees the object while it is
    // pending, the one after step() when it is gone, and both must give null.
    world_.Destroy(*at("P1"));
    json pending = dump()["objects"]["A"]["Knobs"];
    EXPECT_TRUE(pending["target"].is_null());
    EXPECT_TRUE(pending["obj"].is_null());
    world_.step(1 / 60.0);
    json freed = dump()["objects"]["A"]["Knobs"];
    EXPECT_TRUE(freed["target"].is_null());
    // A dead entry keeps its place in the list as null, so the entries around it do not shift.
    EXPECT_TRUE(freed["points"][1].is_null());
    EXPECT_EQ(freed["points"][0]["ref"], "P0");
}

TEST_F(SceneDump, RepeatedPathsAreNumberedInCreationOrder) {
    load(R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Button", "children": [{"name": "Label"}]},
      {"name": "Button", "children": [{"name": "Label"}]}]}]})");
    GameObject* canvas = FindObjectByPath(world_, "Canvas");
    ASSERT_NE(canvas, nullptr);
    // Created after the two from the file, so it takes the number 3.
    GameObject& extra = world_.createObject("Button", canvas);
    world_.awakePending();
    std::vector<std::string> paths;
    for (const auto& p : ObjectPaths(world_)) paths.push_back(p.path);
    // The number belongs to the whole path of plain names, not to one segment: the second Label is
    // "Canvas/Button/Label#2" although its parent is "Canvas/Button#2".
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Canvas", "Canvas/Button", "Canvas/Button/Label", "Canvas/Button#2",
                                        "Canvas/Button/Label#2", "Canvas/Button#3"}));
    EXPECT_EQ(FindObjectByPath(world_, "Canvas/Button#3"), &extra);
    EXPECT_EQ(FindObjectByPath(world_, "Canvas/Button#2/Label"), nullptr);
    EXPECT_EQ(FindObjectByPath(world_, "Canvas/Button/Label#2"), canvas->child(1)->child(0));
    // Once the first is gone, the numbers close up.
    world_.Destroy(*canvas->child(0));
    world_.step(1 / 60.0);
    // What was #2 is now the plain path and #3 has become #2, so a path with a number does not
    // identify an object across a destroy.
    EXPECT_EQ(FindObjectByPath(world_, "Canvas/Button"), canvas->child(0));
    EXPECT_EQ(FindObjectByPath(world_, "Canvas/Button#2"), &extra);
}

TEST_F(SceneDump, TheAppsPartsAndClassWideValues) {
    load(R"({"objects": []})");
    Tally::wins = 3;
    Tally::rate = 0.48f;
    DumpContext ctx;
    ctx.frame = 42;
    // Times are doubles and are shortened in the dump: this one becomes 0.7, and a third becomes
    // 0.333333.
    ctx.gameTime = 0.7000000000001;
    ctx.realTime = 1.0 / 3.0;
    ctx.timeScale = 0.0f;
    ctx.clock = "2026-12-23 10:28:14+01:00";
    ctx.store = {{"gems", int32_t{5}}, {"rate", 0.48f}, {"name", std::string("x")}};
    ctx.platform = {{"volume", 1}};
    ctx.analytics = json::array({{{"name", "level_start"}}});
    ctx.log = {"New Reward!"};
    json d = DumpState(world_, ctx);
    EXPECT_EQ(d["frame"], 42);
    EXPECT_EQ(d["gameTime"].dump(), "0.7");
    EXPECT_EQ(d["realTime"].dump(), "0.333333");
    EXPECT_EQ(d["timeScale"], 0);
    EXPECT_EQ(d["clock"], "2026-12-23 10:28:14+01:00");
    EXPECT_EQ(d["store"]["gems"], 5);
    // Checked as text: widened to a double, 0.48f would read 0.47999998927.
    EXPECT_EQ(d["store"]["rate"].dump(), "0.48");
    EXPECT_EQ(d["store"]["name"], "x");
    EXPECT_EQ(d["statics"]["Tally.wins"], 3);
    EXPECT_EQ(d["statics"]["Tally.rate"].dump(), "0.48");
    EXPECT_EQ(d["platform"]["volume"], 1);
    EXPECT_EQ(d["analytics"][0]["name"], "level_start");
    EXPECT_EQ(d["log"], json::array({"New Reward!"}));
    EXPECT_EQ(d["objects"], json::object());
}

TEST_F(SceneDump, TimesComeFromTheWorldsClock) {
    load(R"({"objects": []})");
    world_.time().timeScale = 2.0f;
    // Sixty steps of 1/60 make one real second; the time scale of 2 doubles only the game time.
    for (int i = 0; i < 60; ++i) world_.step(1 / 60.0);
    json d = dump();
    EXPECT_EQ(d["frame"], 60);
    EXPECT_EQ(d["gameTime"].dump(), "2.0");
    EXPECT_EQ(d["realTime"].dump(), "1.0");
    EXPECT_EQ(d["timeScale"], 2);
}

TEST(FloatJson, ShortestTextThatReadsBackTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // One third needs eight digits to be told from its neighbouring floats, while 0.48 needs two.
    // Whole values keep ".0" and so stay floats when read back.
    for (const Case& c :
         {Case{0.48f, "0.48"}, Case{0.1f, "0.1"}, Case{1.0f, "1.0"}, Case{-2.5f, "-2.5"},
          Case{1e-7f, "1e-07"}, Case{16777216.0f, "16777216.0"}, Case{3.4028235e38f, "3.4028235e+38"},
          Case{0.0f, "0.0"}, Case{1.0f / 3.0f, "0.33333334"}}) {
        EXPECT_EQ(FloatJson(c.value).dump(), c.text) << c.text;
    }
    // JSON has no way to write NaN, so it becomes null.
    EXPECT_TRUE(FloatJson(std::nanf("")).is_null());
    EXPECT_EQ(FloatText(0.48f), "0.48");

    // The fixed seed gives the same values on each run. Random bit patterns cover tiny and huge
    // exponents alike, which random values from a range would not.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaNs have no number text to read back.
        if (!std::isfinite(f)) continue;
        json back = json::parse(FloatJson(f).dump());
        ASSERT_EQ(static_cast<float>(back.get<double>()), f) << FloatJson(f).dump();
    }
}

}  // namespace
