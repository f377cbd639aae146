// The looks and the screen layout of the committed scenes: everything the window animates or flashes is
// drawn, the figures can swing or recoil, enemies flash red and grow with their level, the two squad lines
// wear different colours, and on the screens nothing of a run shows on the menu, windows cover the game
// screen's controls, and no caption is written in its own button's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/battle/enemy.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "platform/animation/animator.h"
#include "platform/look/look.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

using namespace lh;

namespace {

std::filesystem::path sceneFile(const std::string& file) {
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src)
        return std::filesystem::path(src) / "assets" / file;
    return FindDefaultScene().parent_path() / file;
}

// A committed scene built into a world (objects and templates), without running a step.
class SceneLooks : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        RegisterGameClasses();
        auto parsed = SceneFile::ParseFile(sceneFile(GetParam()));
        ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
        Build(world, std::get<SceneFile>(parsed));
    }
    GameObject* at(const std::string& path) const { return FindObjectByPath(world, path); }
    const Look* lookAt(const std::string& path) const {
        const GameObject* o = at(path);
        return o ? o->GetComponent<Look>() : nullptr;
    }

    World world;
};

bool isUi(const GameObject& o) {
    return o.GetComponent<RectTransform>() != nullptr;
}
bool hasLimb(const CompiledLook& c, LookLimb l) {
    return c.hasLimb[static_cast<size_t>(l)];
}

TEST_P(SceneLooks, EverythingAnimatedOrFlashedCarriesItsLookOnTheSameObject) {
    int drawn = 0;
    for (GameObject* o : world.objects(true)) {
        if (isUi(*o)) continue;
        if (!o->GetComponent<Animator>() && !o->GetComponent<Renderer>()) continue;
        const Look* lk = o->GetComponent<Look>();
        ASSERT_NE(lk, nullptr) << o->name << (o->parent() ? " under " + o->parent()->name : "");
        ++drawn;
    }
    EXPECT_GT(drawn, 40);
    for (GameObject* o : world.objects(true))
        if (const Look* lk = o->GetComponent<Look>()) {
            EXPECT_EQ(Look::ValidateScene(*lk), "") << o->name;
            EXPECT_FALSE(lk->compiled().pieces.empty()) << o->name;
        }
}

TEST_P(SceneLooks, TheBattlefieldLiesFlatAndItsDefencesStandOnIt) {
    for (const char* flat :
         {"Ground", "Lanes/Lane0", "Lanes/Lane1", "Lanes/SpawnCrossing", "Lanes/BaseCrossing"}) {
        SCOPED_TRACE(flat);
        const Look* lk = lookAt(flat);
        ASSERT_NE(lk, nullptr);
        EXPECT_EQ(lk->shadowSize(), 0.0f);
        const CompiledLook& c = lk->compiled();
        // Its top is at the ground, not above what walks on it nor under the ground plate.
        EXPECT_LT(c.boundsMax.y - c.boundsMin.y, 0.15f);
        EXPECT_LE(c.boundsMax.y, 0.03f);
        EXPECT_GE(c.boundsMax.y, -0.001f);
    }
    for (const char* standing : {"SpawnPoints/Point0", "Defenders/Towers/Tower0", "Defenders/Guns/Gun0",
                                 "Defenders/CloseDefence/Flamethrower0", "Defenders/CloseDefence/Bayonet0"}) {
        SCOPED_TRACE(standing);
        const Look* lk = lookAt(standing);
        ASSERT_NE(lk, nullptr);
        const CompiledLook& c = lk->compiled();
        const float ground = -at(standing)->transform().position().y;  // the ground in the object's frame
        EXPECT_NEAR(c.boundsMin.y, ground, 0.05f);
        EXPECT_GT(c.boundsMax.y - c.boundsMin.y, 0.5f);
    }
}

TEST_P(SceneLooks, WarriorsSwingWithArmsAndWeaponsWhileGunsAndMortarsRecoil) {
    for (int line = 0; line < 2; ++line)
        for (int unit = 0; unit < 3; ++unit) {
            const std::string body = "Defenders/SquadLine" + std::to_string(line) + "/Group0/Unit" +
                                     std::to_string(unit) + "/Body";
            SCOPED_TRACE(body);
            const Look* lk = lookAt(body);
            ASSERT_NE(lk, nullptr);
            const CompiledLook& c = lk->compiled();
            for (LookLimb l : {LookLimb::Head, LookLimb::LeftLeg, LookLimb::RightLeg, LookLimb::LeftArm,
                               LookLimb::RightArm})
                EXPECT_TRUE(hasLimb(c, l)) << static_cast<int>(l);
            // The weapon swings with the right arm: the arm holds more than its sleeve and hand.
            int rightArm = 0;
            for (const LookPiece& p : c.pieces) rightArm += p.limb == LookLimb::RightArm;
            EXPECT_GE(rightArm, 3);
        }
    // Without arms, an "attack" kicks the whole figure back.
    for (const char* path : {"Defenders/Guns/Gun0", "Defenders/Guns/Gun0/Tower", "Defenders/Towers/Tower0"}) {
        const Look* lk = lookAt(path);
        ASSERT_NE(lk, nullptr) << path;
        EXPECT_FALSE(hasLimb(lk->compiled(), LookLimb::RightArm)) << path;
    }
}

// The colours of a look's pieces that hang from no limb (the torso and what it carries).
std::set<std::vector<float>> bodyColours(const CompiledLook& c) {
    std::set<std::vector<float>> out;
    for (const LookPiece& p : c.pieces)
        if (p.limb == LookLimb::Body) out.insert({p.color.r, p.color.g, p.color.b});
    return out;
}

TEST_P(SceneLooks, TheTwoLinesWearDifferentColours) {
    for (int unit = 0; unit < 3; ++unit) {
        const std::string u = "/Group0/Unit" + std::to_string(unit) + "/Body";
        const Look* l = lookAt("Defenders/SquadLine0" + u);
        const Look* r = lookAt("Defenders/SquadLine1" + u);
        ASSERT_TRUE(l && r) << u;
        const auto left = bodyColours(l->compiled()), right = bodyColours(r->compiled());
        std::vector<std::vector<float>> shared;
        std::set_intersection(left.begin(), left.end(), right.begin(), right.end(),
                              std::back_inserter(shared));
        EXPECT_LT(shared.size(), left.size()) << "unit " << unit << " looks the same on both lines";
    }
}

TEST_P(SceneLooks, EnemiesFlashRedWhenHitAndGrowWithinTheirKind) {
    int enemies = 0;
    for (GameObject* t : world.objects(true)) {
        if (!t->isTemplate()) continue;
        const Enemy* e = t->GetComponent<Enemy>();
        if (!e || !e->_bodyRenderer.get()) continue;
        ++enemies;
        const Look* lk = e->_bodyRenderer->gameObject().GetComponent<Look>();
        ASSERT_NE(lk, nullptr) << t->name;
        ASSERT_EQ(e->_enemyMaterial.size(), 2u) << t->name;
        const glm::vec4 normal = lk->tintFor(e->_enemyMaterial[0]), hit = lk->tintFor(e->_enemyMaterial[1]);
        EXPECT_GT(hit.r, hit.g + 0.3f) << t->name << ": the hit material is no red flash";
        EXPECT_LT(normal.r - normal.g, 0.3f) << t->name << ": the plain material already looks hit";
    }
    EXPECT_GT(enemies, 0);
    // Levels 1 and 8 are one kind: the later is drawn larger, every enemy of its group alike (as a clone
    // brings them: the group's one member and its copies).
    auto bodies = [&](const char* level) {
        std::vector<const GameObject*> out;
        if (const GameObject* t = FindObjectByPath(world, level, true))
            for (const Enemy* e : EnemiesOf(world.Instantiate(*t, glm::vec3(0.0f))))
                out.push_back(&e->_bodyRenderer->gameObject());
        return out;
    };
    const auto first = bodies("Enemy01"), later = bodies("Enemy08");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_GT(later.size(), 1u);
    for (const GameObject* f : first) {
        for (const GameObject* l : later) {
            EXPECT_EQ(f->GetComponent<Renderer>()->material, l->GetComponent<Renderer>()->material);
            EXPECT_GT(l->transform().localScale.y, f->transform().localScale.y * 1.1f);
        }
    }
}

// ---------------------------------------------------------------- the screens' layout

bool isAtOrBelow(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

TEST_P(SceneLooks, OnTheMenuOnlyTheMenusControlsAreLive) {
    const GameObject* menu = at("Canvas/MenuScreen");
    ASSERT_NE(menu, nullptr);
    int live = 0;
    for (Button* b : world.FindObjectsOfType<Button>(false)) {
        EXPECT_TRUE(isAtOrBelow(&b->gameObject(), menu)) << b->gameObject().name << " shows on the menu";
        ++live;
    }
    EXPECT_GT(live, 0);
}

TEST_P(SceneLooks, TheGameScreensWindowsComeAfterItsControls) {
    ASSERT_NE(at("Canvas/GameScreen"), nullptr);
    const GameObject& game = *at("Canvas/GameScreen");
    size_t firstWindow = game.children().size();
    for (size_t i = 0; i < game.children().size(); ++i) {
        const std::string& n = game.child(i)->name;
        if (n.size() > 6 && n.compare(n.size() - 6, 6, "Window") == 0) {
            firstWindow = i;
            break;
        }
    }
    ASSERT_LT(firstWindow, game.children().size());
    for (const char* controls : {"BattleHud", "DefendersUI", "SpellBar", "TopBar"}) {
        bool found = false;
        for (size_t i = 0; i < game.children().size(); ++i)
            if (game.child(i)->name == controls) {
                found = true;
                EXPECT_LT(i, firstWindow) << controls << " draws over the windows";
            }
        EXPECT_TRUE(found) << controls;
    }
}

// Relative luminance of an sRGB colour, for the contrast of a caption on its plate.
double luminance(const glm::vec4& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(const glm::vec4& a, const glm::vec4& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void expectReadableCaptions(const GameObject& button, const glm::vec4& plate, const GameObject& o) {
    for (size_t i = 0; i < o.children().size(); ++i) {
        const GameObject& c = *o.child(i);
        if (c.GetComponent<Button>()) continue;  // a button of its own is checked on its own plate
        if (const Text* t = c.GetComponent<Text>()) {
            EXPECT_GE(contrast(t->color, plate), 1.5) << button.name << "/" << c.name << " is hard to read";
        }
        expectReadableCaptions(button, plate, c);
    }
}

TEST_P(SceneLooks, CaptionsStandOutFromTheirPlates) {
    int plates = 0;
    for (Button* b : world.FindObjectsOfType<Button>(true)) {
        const Image* img = b->gameObject().GetComponent<Image>();
        if (!img || img->sprite != "button") continue;  // icons and tabs draw their own faces
        ++plates;
        expectReadableCaptions(b->gameObject(), img->color, b->gameObject());
    }
    EXPECT_GT(plates, 5);
}

INSTANTIATE_TEST_SUITE_P(CommittedScenes, SceneLooks, ::testing::Values("scene.json", "scene-director.json"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param).find("director") != std::string::npos ? "Director"
                                                                                               : "Default";
                         });

}  // namespace
