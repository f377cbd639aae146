// Procedural animation from the animator's record: walk, swings, the fall and fade of a death.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "frontend/figure_pose.h"
#include "platform/animation/animator.h"

namespace lh {
namespace {

CompiledLook Figure(bool arms = true) {
    std::vector<LookPart> parts = {
        LookPart{"capsule", {0, 1.2f, 0}, {0.8f, 1.0f, 0.5f}, {}, {1, 1, 1, 1}, ""},
        LookPart{"cylinder", {-0.2f, 0.35f, 0}, {0.25f, 0.7f, 0.25f}, {}, {1, 1, 1, 1}, "leftLeg"},
        LookPart{"cylinder", {0.2f, 0.35f, 0}, {0.25f, 0.7f, 0.25f}, {}, {1, 1, 1, 1}, "rightLeg"},
    };
    if (arms)
        parts.push_back(
            LookPart{"cylinder", {0.5f, 1.25f, 0}, {0.2f, 0.7f, 0.2f}, {}, {1, 1, 1, 1}, "rightArm"});
    return CompileLook(parts);
}

// Where the foot of a limb (its part's bottom centre) ends up in the figure's frame.
glm::vec3 End(const FigurePose& pose, const CompiledLook& c, LookLimb limb, float length) {
    int i = static_cast<int>(limb);
    glm::vec3 tip = c.pivots[i] - glm::vec3(0, length, 0);
    return glm::vec3(pose.root * pose.limbs[i] * glm::vec4(tip, 1.0f));
}

AnimationInput In(bool running, const char* trigger, double since, double time = 0.3) {
    AnimationInput in;
    in.animate = true;
    in.running = running;
    in.lastTrigger = trigger;
    in.sinceTrigger = since;
    in.time = time;
    return in;
}

TEST(PoseTest, AWalkSwingsTheLegsInTurn) {
    CompiledLook c = Figure();
    FigurePose pose = PoseFigure(c, In(true, "", INFINITY, 0.125));  // a quarter cycle: legs apart
    float left = End(pose, c, LookLimb::LeftLeg, 0.7f).z, right = End(pose, c, LookLimb::RightLeg, 0.7f).z;
    EXPECT_GT(std::abs(left - right), 0.3f);
    EXPECT_LT(left * right, 0.0f);  // one forward, one back
    FigurePose still = PoseFigure(c, In(false, "", INFINITY, 0.125));
    EXPECT_NEAR(End(still, c, LookLimb::LeftLeg, 0.7f).z, 0.0f, 1e-5f);
    EXPECT_EQ(still.alpha, 1.0f);
}

TEST(PoseTest, SwingsMoveTheWeaponArmForTheirDurationOnly) {
    CompiledLook c = Figure();
    for (const char* trigger : {"attack", "attack1"}) {
        SCOPED_TRACE(trigger);
        glm::vec3 rest =
            End(PoseFigure(c, In(false, trigger, kSwingSeconds + 0.01)), c, LookLimb::RightArm, 0.7f);
        glm::vec3 mid =
            End(PoseFigure(c, In(false, trigger, kSwingSeconds * 0.45)), c, LookLimb::RightArm, 0.7f);
        EXPECT_GT(glm::distance(rest, mid), 0.4f);
        EXPECT_NEAR(rest.y, 0.9f, 1e-4f);  // hanging down again
        // The legs keep still.
        EXPECT_NEAR(End(PoseFigure(c, In(false, trigger, 0.2)), c, LookLimb::LeftLeg, 0.7f).z, 0.0f, 1e-5f);
    }
    // A trigger that is no swing leaves the figure alone.
    FigurePose show = PoseFigure(c, In(false, "show", 0.1));
    EXPECT_EQ(show.limbs[static_cast<int>(LookLimb::RightArm)], glm::mat4(1.0f));
    // A figure without arms kicks back instead.
    CompiledLook gun = Figure(false);
    FigurePose kick = PoseFigure(gun, In(false, "attack", kSwingSeconds * 0.5));
    EXPECT_LT(kick.root[3].z, -0.01f);
}

TEST(PoseTest, DeathFallsThenFadesOut) {
    CompiledLook c = Figure();
    FigurePose early = PoseFigure(c, In(true, "death", 0.1));
    FigurePose down = PoseFigure(c, In(true, "death", kFallSeconds));
    FigurePose gone = PoseFigure(c, In(true, "death", kFadeEnd));
    EXPECT_EQ(early.alpha, 1.0f);
    EXPECT_GT(down.alpha, 0.0f);
    EXPECT_LT(down.alpha, 1.0f);
    EXPECT_EQ(gone.alpha, 0.0f);
    // Lying on its back: the head end has come down close to the ground, behind the feet.
    glm::vec3 head = glm::vec3(down.root * glm::vec4(0, 1.7f, 0, 1));
    EXPECT_LT(head.y, 0.3f);
    EXPECT_LT(head.z, -1.2f);
}

TEST(PoseTest, OnlyAnEnabledAnimatorAnimates) {
    World world;
    GameObject& o = world.createObject("Enemy");
    Animator* anim = o.AddComponent<Animator>();
    world.awakePending();
    anim->SetBool("run", true);
    anim->SetTrigger("attack");
    world.step(1.0 / 60.0);
    AnimationInput in = AnimationInput::From(anim, world.time().time, 0.0f);
    EXPECT_TRUE(in.animate);
    EXPECT_TRUE(in.running);
    EXPECT_EQ(in.lastTrigger, "attack");
    EXPECT_NEAR(in.sinceTrigger, 1.0 / 60.0, 1e-6);
    anim->SetEnabled(false);
    EXPECT_FALSE(AnimationInput::From(anim, 0.0, 0.0f).animate);
    EXPECT_FALSE(AnimationInput::From(nullptr, 0.0, 0.0f).animate);
    FigurePose pose = PoseFigure(Figure(), AnimationInput::From(anim, 0.3, 0.0f));
    EXPECT_EQ(pose.root, glm::mat4(1.0f));
}

}  // namespace
}  // namespace lh
