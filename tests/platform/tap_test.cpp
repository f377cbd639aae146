// Taps on 3D objects: the first volume under a new finger gets OnTap, once, through the main camera.
#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/screen/screen.h"
#include "platform/tap/tap_dispatch.h"

using namespace lh;

namespace {

class TapCounter : public Component {
    LH_COMPONENT(TapCounter)
public:
    int taps = 0;
    void OnTap() override { ++taps; }
};

class TapTest : public ::testing::Test {
protected:
    void SetUp() override {
        input.attach(w);
        physics.attach(w);
        tap.attach(w);
        screen.attach(w);
        GameObject& cam = w.createObject("Camera");
        cam.transform().localPosition = {0, 10, -10};
        cam.AddComponent<Camera>();
        cam.transform().LookAt({0, 0, 0});
    }
    TapCounter& box(const char* name, glm::vec3 pos, int layer = 0) {
        GameObject& o = w.createObject(name);
        o.transform().localPosition = pos;
        o.AddComponent<BoxVolume>()->layer = layer;
        return *o.AddComponent<TapCounter>();
    }
    glm::vec2 screenOf(glm::vec3 p) { return Camera::main()->WorldToScreenPoint(p, screen.size()).position; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    World w;
    Input input;
    Physics physics;
    TapDispatch tap;
    Screen screen;
};

TEST_F(TapTest, ANewFingerTapsTheFirstVolumeUnderItOnce) {
    TapCounter& near = box("near", {0, 0, -2});
    TapCounter& far = box("far", {0, 0, 2});
    w.awakePending();
    frames(1);
    input.fingerDown(0, screenOf({0, 0, -2}));
    frames(5);  // held: only the frame it went down counts
    input.fingerUp(0);
    frames(1);
    EXPECT_EQ(near.taps, 1);
    EXPECT_EQ(far.taps, 0);
}

TEST_F(TapTest, IgnoreRayVolumesAndEmptyGroundTakeNoTap) {
    TapCounter& reach = box("reach", {0, 0, 0}, kLayerIgnoreRaycast);
    TapCounter& behind = box("behind", {0, -2, 2});  // on the same ray, further on
    w.awakePending();
    frames(1);
    input.fingerDown(0, screenOf({0, 0, 0}));
    frames(1);
    input.fingerUp(0);
    input.fingerDown(1, screenOf({30, 0, 0}));
    frames(2);
    EXPECT_EQ(reach.taps, 0);
    EXPECT_EQ(behind.taps, 1);  // the reach volume does not shield what lies behind it
}

}  // namespace
