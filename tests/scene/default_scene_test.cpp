// The committed default scene: equal to what its rules generate, and loadable by the loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/game.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"
#include "scenegen/default_scene.h"

using namespace lh;
using nlohmann::json;

namespace {

std::filesystem::path committedScene() {
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src)
        return std::filesystem::path(src) / "assets" / "scene.json";
    return FindDefaultScene();
}

TEST(DefaultScene, CommittedFileIsWhatTheRulesGenerate) {
    std::ifstream in(committedScene(), std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << committedScene();
    std::stringstream text;
    text << in.rdbuf();
    const std::string generated = scenegen::DefaultSceneText();
    if (text.str() != generated) {
        json committed = json::parse(text.str(), nullptr, false);
        std::string where = committed.is_discarded() ? "not valid JSON"
                                                     : json::diff(committed, scenegen::BuildDefaultScene()).dump();
        FAIL() << "assets/scene.json is out of date with tools/scenegen; run `scenegen --out assets/scene.json`. "
               << "Differences: " << where.substr(0, 2000);
    }
}

TEST(DefaultScene, TextIsStable) {
    EXPECT_EQ(scenegen::DefaultSceneText(), scenegen::DefaultSceneText());
    EXPECT_EQ(json::parse(scenegen::DefaultSceneText()), scenegen::BuildDefaultScene());
}

TEST(DefaultScene, LoadsAndHoldsTheBattlefield) {
    RegisterGameClasses();
    auto parsed = SceneFile::ParseFile(committedScene());
    ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
    World world;
    Build(world, std::get<SceneFile>(parsed));
    world.awakePending();
    for (const char* path : {"Main Camera", "Ground", "Lanes/Lane0", "Lanes/Lane1", "SpawnPoints", "Base", "Canvas"})
        EXPECT_NE(FindObjectByPath(world, path), nullptr) << path;
    GameObject* points = FindObjectByPath(world, "SpawnPoints");
    ASSERT_NE(points, nullptr);
    ASSERT_GE(points->children().size(), 2u);
    // Bosses enter at point 1, between the lanes.
    float lane0 = FindObjectByPath(world, "Lanes/Lane0")->transform().position().x;
    float lane1 = FindObjectByPath(world, "Lanes/Lane1")->transform().position().x;
    float boss = points->child(1)->transform().position().x;
    EXPECT_LT(lane0, boss);
    EXPECT_LT(boss, lane1);
    // Spawn points lie beyond the lanes' far end, the base before their near end.
    glm::vec3 lane = FindObjectByPath(world, "Lanes/Lane0")->transform().position();
    float laneLength = FindObjectByPath(world, "Lanes/Lane0")->transform().localScale.z;
    for (size_t i = 0; i < points->children().size(); ++i)
        EXPECT_GT(points->child(i)->transform().position().z, lane.z + laneLength / 2) << i;
    EXPECT_LT(FindObjectByPath(world, "Base")->transform().position().z, lane.z - laneLength / 2);
    // The camera looks down at the lanes: its view line meets the ground between their ends.
    const Transform& cam = FindObjectByPath(world, "Main Camera")->transform();
    glm::vec3 f = cam.forward();
    ASSERT_LT(f.y, 0.0f);
    glm::vec3 hit = cam.position() + f * (-cam.position().y / f.y);
    EXPECT_GT(hit.z, lane.z - laneLength / 2);
    EXPECT_LT(hit.z, lane.z + laneLength / 2);
    EXPECT_NEAR(hit.x, 0.0f, 1e-4f);
}

}  // namespace
