// Offscreen renders of a small scene, checked by probing pixels where things stand.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "frontend/gl.h"
#include "frontend_fixture.h"
#include "platform/animation/animator.h"
#include "platform/particles/particle_effect.h"

namespace lh::test {
namespace {

bool reddish(Rgba c) {
    return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool greenish(Rgba c) {
    return c.g > 90 && c.g > c.r + 20 && c.g > c.b + 20;
}

class RenderTest : public FrontendTest {};

TEST_F(RenderTest, ObjectsShowTheirColourWhereTheyStand) {
    open();
    load("small.json");
    frames(2);
    render();
    EXPECT_EQ(size, glm::ivec2(540, 1170));
    // The red block stands at the origin, one unit high; the ground is green around it.
    Rgba block = pixel(screenOf(glm::vec3(0, 1, 0)));
    EXPECT_TRUE(reddish(block)) << block.r << "," << block.g << "," << block.b;
    Rgba ground = pixel(screenOf(glm::vec3(3, 0, -2)));
    EXPECT_TRUE(greenish(ground)) << ground.r << "," << ground.g << "," << ground.b;
    // Lit from above: the block's top is brighter than the face turned to the camera.
    Rgba top = pixel(screenOf(glm::vec3(0, 2, 0.5f)));
    Rgba front = pixel(screenOf(glm::vec3(0, 0.6f, -1)));
    EXPECT_TRUE(reddish(top) && reddish(front));
    EXPECT_GT(top.r, front.r);
}

TEST_F(RenderTest, ScreenshotsAreThePixelsOfTheFrameTopRowFirst) {
    open();
    load("small.json");
    frames(1);
    render();
    auto path =
        std::filesystem::temp_directory_path() / ("lanehold_shot_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(fe->writePng(path.string(), error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, size.y);
    for (glm::vec2 p : {screenOf(glm::vec3(0, 1, 0)), glm::vec2(20, 20), glm::vec2(500, 1100)}) {
        Rgba a = pixel(p);
        const unsigned char* b =
            png + (static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)) * 4;
        EXPECT_EQ(a.r, b[0]);
        EXPECT_EQ(a.g, b[1]);
        EXPECT_EQ(a.b, b[2]);
        EXPECT_EQ(b[3], 255);
    }
    // The top bar is dark, the field below it is not: the image is not upside down.
    const unsigned char* top = png + (static_cast<size_t>(30) * static_cast<size_t>(w) + 270) * 4;
    EXPECT_LT(top[0] + top[1] + top[2], 200);
    stbi_image_free(png);
    std::filesystem::remove(path);
    EXPECT_FALSE(fe->writePng("/no/such/folder/shot.png", error));
}

TEST_F(RenderTest, TheDesktopCoreContextDrawsTheSameScene) {
    for (GlFlavour flavour : {GlFlavour::Es, GlFlavour::Core}) {
        open({}, flavour);
        EXPECT_EQ(fe->window().isEs(), flavour == GlFlavour::Es);
        load("small.json");
        frames(1);
        render();
        EXPECT_TRUE(reddish(pixel(screenOf(glm::vec3(0, 1, 0))))) << fe->window().description();
        run.reset();
        fe.reset();
    }
}

TEST_F(RenderTest, LabelsDrawTextOverTheirPanel) {
    open();
    load("small.json");
    frames(1);
    render();
    // The label holds "1250 +50" with the gain in green: count pixels far from the bar's dark panel colour.
    glm::vec4 r = rectOf("Canvas/TopBar/Money");
    int bright = 0, green = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x) {
            Rgba c = pixel({x, y});
            if (c.r > 200 && c.g > 200 && c.b > 200) ++bright;
            if (c.g > 180 && c.r < 190 && c.b < 90) ++green;
        }
    EXPECT_GT(bright, 100);
    EXPECT_GT(green, 30);  // <color=#8FFF00>
    const FrameStats& s = fe->lastFrame();
    EXPECT_GE(s.labels, 1);
    EXPECT_GT(s.uiVertices, 0u);
}

TEST_F(RenderTest, PricesThatCannotBePaidAreDimmed) {
    open();
    load("small.json");
    frames(1);
    render();
    // Bomber's image has alpha 80/255, Slow's full alpha: the same plate, one of them seen through.
    glm::vec4 dim = rectOf("Canvas/Spells/Bomber"), full = rectOf("Canvas/Spells/Slow");
    auto plate = [&](const glm::vec4& r) { return pixel({r.x + r.z * 0.12f, r.y + r.w * 0.75f}); };
    Rgba a = plate(dim), b = plate(full);
    EXPECT_GT(std::abs(a.b - b.b) + std::abs(a.g - b.g), 25)
        << a.g << "," << a.b << " vs " << b.g << "," << b.b;
}

TEST_F(RenderTest, AWidgetAnimatedByItsFlagShowsOnlyWhileTheFlagIsSet) {
    open();
    load("small.json");
    frames(1);
    render();
    glm::vec4 r = rectOf("Canvas/Spells/Slow");
    glm::vec2 at{r.x + r.z * 0.12f, r.y + r.w * 0.75f};
    Rgba shown = pixel(at);
    // The upgrade badge's way: an animator whose controller names the flag that shows it.
    Animator* badge = object("Slow").AddComponent<Animator>();
    badge->controller = "notification";
    badge->bools.push_back({"notification", false});
    frames(1);
    render();
    Rgba hidden = pixel(at);
    EXPECT_GT(std::abs(hidden.r - shown.r) + std::abs(hidden.g - shown.g) + std::abs(hidden.b - shown.b), 25);
    badge->SetBool("notification", true);
    frames(1);
    render();
    Rgba back = pixel(at);
    EXPECT_EQ(back.r, shown.r);
    EXPECT_EQ(back.g, shown.g);
    EXPECT_EQ(back.b, shown.b);
}

TEST_F(RenderTest, TheHitFlashAndTheDeathFadeComeFromTheAnimationState) {
    open();
    load("small.json");
    GameObject& enemy = object("Enemy");
    frames(1);
    render();
    glm::vec2 body = screenOf(enemy.transform().position() + glm::vec3(0, 1.2f, 0));
    Rgba normal = pixel(body);
    enemy.GetComponent<Renderer>()->SetMaterial("EnemyHit");
    frames(1);
    render();
    Rgba flash = pixel(body);
    EXPECT_GT(flash.r, normal.r + 40) << "flash " << flash.r << " normal " << normal.r;

    enemy.GetComponent<Renderer>()->SetMaterial("EnemyNormal");
    enemy.GetComponent<Animator>()->SetTrigger("death");
    frames(12);  // 0.2 s: falling, not yet fading
    render();
    EXPECT_EQ(fe->lastScene().looks, 3);
    frames(30);  // past the fade: the body is gone, the ground shows
    render();
    EXPECT_EQ(fe->lastScene().looks, 2);
    EXPECT_TRUE(greenish(pixel(body)));
}

TEST_F(RenderTest, TheRenderResolutionSizesTheSceneNotTheWindow) {
    open();
    load("small.json");
    run->screen.SetResolution(270, 585);
    frames(1);
    render();
    EXPECT_EQ(fe->lastFrame().sceneSize, glm::ivec2(270, 585));
    EXPECT_EQ(fe->lastFrame().screenSize, glm::ivec2(540, 1170));
    EXPECT_EQ(size, glm::ivec2(540, 1170));
    EXPECT_TRUE(reddish(pixel(screenOf(glm::vec3(0, 1, 0)))));
}

TEST_F(RenderTest, ParticlesAreDrawnAsBillboards) {
    open();
    load("particles.json");
    frames(3);
    render();
    ASSERT_GT(fe->lastScene().particles.size(), 20u);
    // The spray is yellow over the green ground, where the emitter stands.
    Rgba c = pixel(screenOf(object("Sparks").transform().position()));
    EXPECT_GT(c.r, 180);
    EXPECT_GT(c.g, 160);
    EXPECT_LT(c.b, 120);
}

// Slow sparks are round dots; fast ones (rain, bursts) trail a streak back along the way they came.
TEST_F(RenderTest, FastParticlesTrailAStreakAndSlowOnesNone) {
    open();
    load("particles.json");
    frames(3);
    render();
    ASSERT_FALSE(fe->lastScene().particles.empty());
    for (const ParticleInstance& p : fe->lastScene().particles) EXPECT_EQ(p.trail, glm::vec4(0.0f));
    auto* fx = object("Sparks").GetComponent<ParticleEffect>();
    fx->speed = 30.0f;
    frames(3);
    render();
    size_t streaks = 0;
    for (const ParticleInstance& p : fe->lastScene().particles) {
        float len = glm::length(glm::vec3(p.trail));
        if (len == 0.0f) continue;
        ++streaks;
        EXPECT_LE(len, 1.6f + 1e-4f);
        EXPECT_LT(p.trail.y, 0.0f);  // sprayed upward: the tail hangs below
    }
    EXPECT_GT(streaks, 20u);
    EXPECT_LE(fe->lastFrame().drawCalls, 8);
}

// However many enemies stand on the field, the draw calls stay at one per mesh kind and pass.
TEST_F(RenderTest, DrawCallsDoNotGrowWithTheCrowd) {
    open();
    load("small.json");
    const GameObject& enemy = object("Enemy");
    frames(1);
    render();
    int few = fe->lastFrame().drawCalls;
    for (int i = 0; i < 300; ++i)
        world().Instantiate(enemy, glm::vec3(-6.0f + 0.4f * static_cast<float>(i % 30), 0.0f,
                                             2.0f + 0.5f * static_cast<float>(i / 30)));
    world().awakePending();
    frames(1);
    render();
    EXPECT_EQ(fe->lastScene().looks, 303);
    EXPECT_GT(fe->lastFrame().instances, 2400u);
    EXPECT_EQ(fe->lastFrame().drawCalls, few);
    EXPECT_LE(fe->lastFrame().drawCalls, 60);
}

}  // namespace
}  // namespace lh::test
