// The Look component: read from scene files, checked at load, compiled into mesh pieces.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend_fixture.h"

namespace lh::test {
namespace {

// Pastes lookFields unchanged into a scene of one object with one Look component, so it must be a
// complete JSON object. The component is then found at objects()[0].components[0]. The result
// holds either the scene or the load error, and callers check which before std::get, which throws
// on the wrong one.
std::variant<SceneFile, LoadError> parse(const std::string& lookFields) {
    RegisterClassesForTests();
    return SceneFile::Parse(R"({"objects": [{"name": "Thing", "components": [{"class": "Look", "fields": )" +
                            lookFields + "}]}]}");
}

TEST(LookTest, PartsComeFromTheSceneFile) {
    // The second part gives only its shape, so its size and colour must come from the defaults.
    auto parsed = parse(R"({"parts": [
        {"shape": "Sphere", "offset": [0, 1, 0], "size": [0.5, 0.5, 0.5], "color": [1, 0, 0, 1], "limb": "head"},
        {"shape": "box"}], "shadowRadius": 0.7, "tints": [{"material": "Glow", "color": [2, 2, 2, 1]}]})");
    // The streamed message is evaluated only when the assertion fails, so std::get<LoadError>
    // doesn't throw on a good parse.
    ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
    const auto& file = std::get<SceneFile>(parsed);
    // The pointer is borrowed from the parsed scene, so parsed must outlive look.
    auto* look = dynamic_cast<Look*>(file.objects()[0].components[0].get());
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->parts.size(), 2u);
    EXPECT_EQ(look->parts[0].offset, glm::vec3(0, 1, 0));
    EXPECT_EQ(look->parts[1].size, glm::vec3(1.0f));  // defaults for what is left out
    EXPECT_EQ(look->parts[1].color, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(look->shadowSize(), 0.7f);
    EXPECT_EQ(look->tintFor("Glow"), glm::vec4(2, 2, 2, 1));
}

TEST(LookTest, BadLooksAreRefusedAtLoad) {
    struct Case {
        const char* fields;
        const char* message;
    };
    // Each message is a fragment that must appear in the error. An empty parts list and a missing
    // one are separate cases, and the last has a number where a name belongs.
    const Case cases[] = {
        {R"({"parts": [{"shape": "pyramid"}]})", "shape 'pyramid'"},
        {R"({"parts": [{"shape": "box", "limb": "tail"}]})", "limb 'tail'"},
        {R"({"parts": [{"size": [1, -1, 1]}]})", "negative"},
        {R"({"parts": []})", "at least one part"},
        {R"({"shadowRadius": 1})", "parts"},
        {R"({"parts": [{"shape": 3}]})", "expected"},
    };
    for (const Case& c : cases) {
        auto parsed = parse(c.fields);
        ASSERT_TRUE(std::holds_alternative<LoadError>(parsed)) << c.fields;
        EXPECT_NE(std::get<LoadError>(parsed).message().find(c.message), std::string::npos)
            << std::get<LoadError>(parsed).message();
    }
}

TEST(LookTest, CapsulesBecomeACylinderAndTwoRoundCaps) {
    // Centred at y = 1 and 2 tall, the capsule must span y from 0 to 2; its width of 0.4 puts the
    // side at x = 0.2.
    CompiledLook c =
        CompileLook({LookPart{"capsule", {0, 1, 0}, {0.4f, 2.0f, 0.4f}, {0, 0, 0}, {1, 1, 1, 1}, ""}});
    ASSERT_EQ(c.pieces.size(), 3u);
    EXPECT_EQ(c.pieces[0].mesh, LookShape::Cylinder);
    EXPECT_EQ(c.pieces[1].mesh, LookShape::Sphere);
    EXPECT_EQ(c.pieces[2].mesh, LookShape::Sphere);
    // The figure spans its full height, caps included, and no more.
    EXPECT_NEAR(c.boundsMin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(c.boundsMax.y, 2.0f, 1e-5f);
    EXPECT_NEAR(c.boundsMax.x, 0.2f, 1e-5f);
    // A squat capsule is just its caps.
    EXPECT_EQ(CompileLook({LookPart{"capsule", {}, {1, 0.5f, 1}, {}, {1, 1, 1, 1}, ""}}).pieces.size(), 2u);
}

TEST(LookTest, LimbsPivotAtTheTopOfTheirFirstPart) {
    CompiledLook c = CompileLook({
        LookPart{"cylinder", {0.5f, 1.0f, 0}, {0.2f, 0.8f, 0.2f}, {}, {1, 1, 1, 1}, "rightArm"},
        LookPart{"box", {0.5f, 0.5f, 0.4f}, {0.1f, 0.1f, 1.0f}, {}, {1, 1, 1, 1}, "RIGHTARM"},  // the weapon
        LookPart{"box", {0, 0.4f, 0}, {0.3f, 0.8f, 0.3f}, {90, 0, 0}, {1, 1, 1, 1}, "leftLeg"},
    });
    // The limb's enum value is the index into both hasLimb and pivots.
    int arm = static_cast<int>(LookLimb::RightArm), leg = static_cast<int>(LookLimb::LeftLeg);
    EXPECT_TRUE(c.hasLimb[arm]);
    EXPECT_FALSE(c.hasLimb[static_cast<int>(LookLimb::LeftArm)]);
    // The first arm part is centred at y = 1.0 and 0.8 tall, so its top is 1.0 + 0.4 = 1.4. The
    // weapon joins the same limb, its name matched regardless of case, but doesn't move the pivot.
    EXPECT_NEAR(glm::distance(c.pivots[arm], glm::vec3(0.5f, 1.4f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(c.pieces[1].limb, LookLimb::RightArm);
    // A part turned 90 degrees about x has its "top" pointing ahead.
    EXPECT_NEAR(glm::distance(c.pivots[leg], glm::vec3(0, 0.4f, 0.4f)), 0.0f, 1e-5f);
}

TEST(LookTest, UnknownNamesDrawAsTheDefaults) {
    // CompileLook doesn't refuse unknown names as loading does; it falls back to a box on the
    // body.
    CompiledLook c = CompileLook({LookPart{"blob", {}, {1, 1, 1}, {}, {1, 1, 1, 1}, "wing"}});
    ASSERT_EQ(c.pieces.size(), 1u);
    EXPECT_EQ(c.pieces[0].mesh, LookShape::Box);
    EXPECT_EQ(c.pieces[0].limb, LookLimb::Body);
}

TEST(LookTest, MaterialsTintTheLook) {
    Look look;
    look.tints = {LookTint{"Frozen", {0.5f, 0.8f, 1.0f, 1.0f}}};
    EXPECT_EQ(look.tintFor("Frozen"), glm::vec4(0.5f, 0.8f, 1.0f, 1.0f));
    EXPECT_EQ(look.tintFor("EnemyNormal"), glm::vec4(1.0f));
    EXPECT_EQ(look.tintFor(""), glm::vec4(1.0f));
    // None of these names is in tints, so the flash colour comes from the name alone. Red above 1
    // brightens the figure's own colour.
    for (const char* flash : {"EnemyHit", "hit_flash", "DamageRed"}) {
        glm::vec4 t = look.tintFor(flash);
        EXPECT_GT(t.r, 1.0f) << flash;
        EXPECT_LT(t.g, 1.0f) << flash;
    }
}

TEST(LookTest, ShadowsFollowTheFootprintOfStandingFigures) {
    Look ground;
    // Centred at -0.05 and 0.1 tall, the slab has its top at y = 0, so nothing stands above the
    // ground to cast a shadow.
    ground.parts = {LookPart{"box", {0, -0.05f, 0}, {1, 0.1f, 1}, {}, {1, 1, 1, 1}, ""}};
    EXPECT_EQ(ground.shadowSize(), 0.0f);
    Look figure;
    figure.parts = {LookPart{"box", {0, 1, 0}, {2, 2, 1}, {}, {1, 1, 1, 1}, ""}};
    EXPECT_GT(figure.shadowSize(), 1.0f);
    EXPECT_LT(figure.shadowSize(), 1.5f);
    // An explicit zero turns the shadow off, unlike a radius left unset, which is worked out from
    // the parts.
    figure.shadowRadius = 0.0f;
    EXPECT_EQ(figure.shadowSize(), 0.0f);
    // A clone compiles its own parts afresh.
    figure.parts.push_back(LookPart{"sphere", {0, 3, 0}, {1, 1, 1}, {}, {1, 1, 1, 1}, ""});
    EXPECT_EQ(figure.compiled().pieces.size(), 2u);
    // The figure is already compiled with two pieces here. If the copy took those along, it would
    // still report two after losing a part.
    Look copy(figure);
    copy.parts.pop_back();
    EXPECT_EQ(copy.compiled().pieces.size(), 1u);
    EXPECT_EQ(figure.compiled().pieces.size(), 2u);
}

}  // namespace
}  // namespace lh::test
