// Screen points to rays and back, the screen's orientation, the renderer's matrices, the main camera,
// and a tap that finds a body through the camera.
#include "platform/camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/physics/physics.h"

using namespace lh;

namespace {

// Checks the camera's conversions between pixels and world against each other, against geometry
// worked out by hand and against the renderer's matrices, then the choice of the main camera and a
// tap through physics. Pixels count from the top left with y down, and the screen size is an
// argument of each conversion. Conversions work on a camera that was just created, while tests
// that expect a result from Camera::main() wake the world first. The tall screen used here makes
// swapped width and height show up as wrong positions.
const glm::vec2 kScreen{540.0f, 1170.0f};

// The position is set before LookAt, because the direction runs from the object to the target;
// moving it afterwards would leave it aimed past the target. The returned camera belongs to the
// world's object.
Camera& makeCamera(World& w, const char* name, glm::vec3 pos, glm::vec3 lookAt) {
    GameObject& o = w.createObject(name);
    o.transform().localPosition = pos;
    o.transform().LookAt(lookAt);
    return *o.AddComponent<Camera>();
}

TEST(Camera, ScreenPointsRoundTripThroughTheWorld) {
    struct Setup {
        const char* what;
        glm::vec3 pos, target;
        bool ortho;
        float fov;
    };
    const Setup setups[] = {
        {"battle view", {0, 30, -25}, {0, 0, 5}, false, 50.0f},
        {"wide, from the side", {-40, 5, 3}, {10, 0, 0}, false, 100.0f},
        {"orthographic, from above", {3, 50, 1}, {3, 0, 2}, true, 60.0f},
    };
    // Two opposite corners, the centre and two uneven points, so that a flipped axis can't hide
    // behind symmetry.
    const glm::vec2 points[] = {{0, 0}, {540, 1170}, {270, 585}, {13, 1100}, {500, 40}};
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        World w;
        Camera& cam = makeCamera(w, "cam", s.pos, s.target);
        cam.orthographic = s.ortho;
        // Matters only for the orthographic setup, as fieldOfView does only for the perspective
        // ones; both are set to keep the loop uniform.
        cam.orthoSize = 12.0f;
        cam.fieldOfView = s.fov;
        for (glm::vec2 px : points) {
            Ray ray = cam.ScreenPointToRay(px, kScreen);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // A pixel's whole ray must project back to that pixel. Several distances catch a wrong
            // origin or direction that happens to fit at one depth.
            for (float d : {1.0f, 37.0f, 400.0f}) {
                ScreenPoint sp = cam.WorldToScreenPoint(ray.pointAt(d), kScreen);
                EXPECT_TRUE(sp.inFront);
                EXPECT_NEAR(sp.position.x, px.x, 0.05f) << "d=" << d;
                EXPECT_NEAR(sp.position.y, px.y, 0.05f) << "d=" << d;
            }
        }
    }
}

// A strip to fit widens the view only on screens too narrow for it, and taps, drawing and projection agree.
TEST(Camera, AFitWidthWidensTheViewOnNarrowScreensOnly) {
    World w;
    Camera& cam = makeCamera(w, "cam", {0, 0, 0}, {0, 0, 1});
    cam.fieldOfView = 60.0f;
    // A strip 20 wide at distance 10 reaches 10 to each side, so its right edge is the point (10,
    // 0, 10) tested below.
    cam.fitWidth = 20.0f;
    cam.fitDistance = 10.0f;
    struct Case {
        glm::vec2 screen;
        bool widened;
    };
    // At 60 degrees the view is 10 * tan(30) = 5.77 high on each side of the centre at distance
    // 10. Times the aspect this gives half-widths of about 2.7, 2.5, 12.5 and 4.3; only the third
    // exceeds the 10 needed, so only that screen keeps its angle.
    for (const Case& c : {Case{{540, 1170}, true}, Case{{1080, 2520}, true}, Case{{1170, 540}, false},
                          Case{{768, 1024}, true}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        ScreenPoint edge = cam.WorldToScreenPoint({10, 0, 10}, c.screen);
        // This point lies on the top edge of an unwidened 60-degree view, so it shows whether the
        // angle changed. On 540x1170 the half-height grows to 10 / 0.4615 = 21.7, which moves the
        // point down to about y = 429.
        ScreenPoint top = cam.WorldToScreenPoint({0, 10.0f * std::tan(glm::radians(30.0f)), 10}, c.screen);
        if (c.widened) {
            EXPECT_NEAR(edge.position.x, c.screen.x, 0.05f);  // the strip's edge sits on the screen's edge
            EXPECT_GT(top.position.y, 1.0f);                  // and the old top edge moved inside
        } else {
            EXPECT_LT(edge.position.x, c.screen.x);  // wide enough already: the angle stays 60 degrees
            EXPECT_NEAR(top.position.y, 0.0f, 0.05f);
        }
        Ray ray = cam.ScreenPointToRay(edge.position, c.screen);
        EXPECT_NEAR(glm::distance(ray.direction, glm::normalize(glm::vec3(10, 0, 10))), 0.0f,
                    1e-4f);  // a tap there hits it
        // The renderer passes only an aspect ratio, so the matrix has to apply the same widening
        // by itself; otherwise things would be drawn in one place and tapped in another.
        glm::vec4 clip =
            cam.projectionMatrix(c.screen.x / c.screen.y) * cam.viewMatrix() * glm::vec4(10, 0, 10, 1);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * c.screen.x, edge.position.x, 0.05f);
    }
    // Nonsense values leave the angle alone.
    cam.fitWidth = std::numeric_limits<float>::quiet_NaN();
    // kScreen is narrow enough to be widened by valid settings, so a top edge still at y = 0 shows
    // that the fit was ignored.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 10.0f * std::tan(glm::radians(30.0f)), 10}, kScreen).position.y,
                0.0f, 0.05f);
    // The width is made valid again so that the negative distance is the only bad value.
    cam.fitWidth = 20.0f;
    cam.fitDistance = -1.0f;
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 10.0f * std::tan(glm::radians(30.0f)), 10}, kScreen).position.y,
                0.0f, 0.05f);
}

TEST(Camera, TheScreenOriginIsTopLeftWithYDown) {
    World w;
    Camera& cam = makeCamera(w, "cam", {0, 0, 0}, {0, 0, 1});  // looking along +z
    cam.fieldOfView = 90.0f;
    const glm::vec2 square{600, 600};

    EXPECT_NEAR(glm::distance(cam.ScreenPointToRay({300, 300}, square).direction, glm::vec3(0, 0, 1)), 0.0f,
                1e-6f);
    // 45 degrees up is the top edge, 45 degrees right the right edge.
    ScreenPoint up = cam.WorldToScreenPoint({0, 10, 10}, square);
    EXPECT_NEAR(up.position.x, 300.0f, 1e-3f);
    EXPECT_NEAR(up.position.y, 0.0f, 1e-3f);
    ScreenPoint right = cam.WorldToScreenPoint({10, 0, 10}, square);
    EXPECT_NEAR(right.position.x, 600.0f, 1e-3f);
    EXPECT_NEAR(right.position.y, 300.0f, 1e-3f);
    // Depth is measured along the view direction: this point is about 14.1 away in a straight
    // line, but its depth is 10.
    EXPECT_FLOAT_EQ(right.depth, 10.0f);

    Ray corner = cam.ScreenPointToRay({0, 0}, square);
    EXPECT_LT(corner.direction.x, 0.0f);
    EXPECT_GT(corner.direction.y, 0.0f);
    // The near plane is flat, so even a corner ray starts at z = nearClip and not at that distance
    // along the ray.
    EXPECT_NEAR(corner.origin.z, cam.nearClip, 1e-6f) << "rays start on the near plane";

    // Callers have to check inFront before they use the position of a point that may lie behind
    // the camera.
    EXPECT_FALSE(cam.WorldToScreenPoint({0, 0, -5}, square).inFront);
}

TEST(Camera, MatricesForTheRendererAgreeWithTheConversions) {
    World w;
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera& cam = makeCamera(w, "cam", {4, 20, -18}, {0, 0, 3});
        cam.orthographic = ortho;
        glm::mat4 clip = cam.projectionMatrix(kScreen.x / kScreen.y) * cam.viewMatrix();
        for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(5, 1, 8), glm::vec3(-3, 0, 12)}) {
            glm::vec4 c = clip * glm::vec4(p, 1.0f);
            glm::vec2 ndc = glm::vec2(c) / c.w;
            // Clip space has y up and runs from -1 to 1, pixels have y down, hence 1 - y. For
            // example, y = 1 becomes pixel 0, the top edge.
            glm::vec2 px((ndc.x + 1) * 0.5f * kScreen.x, (1 - ndc.y) * 0.5f * kScreen.y);
            ScreenPoint sp = cam.WorldToScreenPoint(p, kScreen);
            EXPECT_NEAR(px.x, sp.position.x, 0.05f);
            EXPECT_NEAR(px.y, sp.position.y, 0.05f);
            EXPECT_GT(c.w, 0.0f);
            float z = c.z / c.w;
            // Both projections must use the -1 to 1 depth range of OpenGL.
            EXPECT_TRUE(z > -1.0f && z < 1.0f) << "inside the depth range";
        }
    }
}

TEST(Camera, BadSettingsFallBackToDefaults) {
    World w;
    Camera& cam = makeCamera(w, "cam", {0, 0, 0}, {0, 0, 1});
    cam.fieldOfView = std::numeric_limits<float>::quiet_NaN();
    cam.nearClip = -1.0f;
    Ray centre = cam.ScreenPointToRay({10, 10}, {0, 0});
    EXPECT_EQ(centre.direction, glm::vec3(0, 0, 1)) << "a screen with no area gives the forward ray";
    // The middle of the left edge depends on the field of view, so a NaN that got through would
    // show in direction.x.
    Ray r = cam.ScreenPointToRay({0, 300}, {600, 600});
    // A default-made camera supplies the expected near distance, so the test holds if the default
    // changes.
    Camera reference;
    EXPECT_TRUE(std::isfinite(r.direction.x));
    EXPECT_NEAR(r.origin.z, reference.nearClip, 1e-6f);
}

TEST(Camera, MainIsTheFirstEnabledCameraInSceneOrder) {
    World w;
    // The last argument makes the object a template, whose camera main() must pass over.
    GameObject& tpl = w.createObject("template", nullptr, true);
    tpl.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr) << "templates do not count";
    Camera& a = makeCamera(w, "a", {0, 0, 0}, {0, 0, 1});
    Camera& b = makeCamera(w, "b", {0, 0, 0}, {0, 0, 1});
    w.awakePending();
    EXPECT_EQ(Camera::main(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &b);
    a.SetEnabled(true);
    // Scene order decides, not the order of enabling: a was enabled last and still comes before b.
    EXPECT_EQ(Camera::main(), &a);
    a.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &b);
    w.Destroy(b.gameObject());
    // The object is removed in a later step, but main() must already stop returning it right after
    // Destroy().
    EXPECT_EQ(Camera::main(), nullptr) << "a camera being destroyed is gone";
    w.step(1.0 / 60);
    EXPECT_EQ(Camera::main(), nullptr);
    a.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &a);
    {
        // main() takes no world, so it answers for the newest one while that exists and goes back
        // to the first when this scope ends.
        World other;
        EXPECT_EQ(Camera::main(), nullptr) << "each world has its own";
    }
    EXPECT_EQ(Camera::main(), &a);
}

TEST(Camera, ATapFindsTheBodyUnderTheFinger) {
    World w;
    Physics physics;
    physics.attach(w);
    Camera& cam = makeCamera(w, "cam", {0, 25, -20}, {0, 0, 10});
    GameObject& enemy = w.createObject("enemy");
    enemy.transform().localPosition = {6, 1, 14};
    enemy.AddComponent<BoxVolume>()->size = {1, 2, 1};
    GameObject& reach = w.createObject("reach");
    reach.transform().localPosition = {6, 0, 12};
    auto* shield = reach.AddComponent<SphereVolume>();
    // The enemy is about 2.2 from the centre of this sphere of radius 4, so it lies inside and a
    // ray from the camera meets the sphere first. Only the ignored layer lets the tap through;
    // being a trigger doesn't, as the second half shows.
    shield->radius = 4.0f;
    shield->isTrigger = true;
    shield->layer = kLayerIgnoreRaycast;
    w.awakePending();
    w.step(1.0 / 60);

    // The tap position is computed from the enemy's place, so it doesn't depend on the camera's
    // default angle.
    ScreenPoint sp = cam.WorldToScreenPoint(enemy.transform().position(), kScreen);
    ASSERT_TRUE(sp.inFront);
    auto hit = physics.Raycast(Camera::main()->ScreenPointToRay(sp.position, kScreen), 500.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &enemy);

    shield->layer = kLayerDefault;  // a reach volume on the default layer shields the enemy
    // A frame is stepped after the layer change, before the next query.
    w.step(1.0 / 60);
    hit = physics.Raycast(cam.ScreenPointToRay(sp.position, kScreen), 500.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &reach);
    EXPECT_FALSE(physics.Raycast(cam.ScreenPointToRay({5, 5}, kScreen), 500.0f)) << "sky";
}

}  // namespace
