// Animation controllers and renderers: the record of fired triggers across frames, parameters,
// clones starting with a clean record, calls by binding, and material swaps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/binding.h"
#include "engine/world.h"
#include "platform/animation/animator.h"

namespace lh {
namespace {

constexpr double kStep = 1.0 / 60.0;

using Names = std::vector<std::string>;

// Fires a trigger from its per-frame step on chosen frames, as an enemy swinging does.
class Swinger : public Component {
    LH_COMPONENT(Swinger)
public:
    Animator* anim = nullptr;
    // A frame listed twice fires twice: {1, 2, 2} gives one trigger in frame 1 and two in frame 2.
    // The first step of a new world is frame 1.
    std::vector<long long> onFrames;
    Names seenThisFrame;
    void OnUpdate() override {
        long long f = world().time().frameCount;
        for (long long x : onFrames)
            if (x == f) anim->SetTrigger("attack");
        // Copied after firing, so a test can compare what a component sees during the frame with
        // what is read between steps.
        seenThisFrame = anim->firedThisFrame();
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        GameObject& o = w.createObject("Enemy");
        anim = o.AddComponent<Animator>();
        swinger = o.AddComponent<Swinger>();
        // A plain pointer is enough because both components sit on the same object.
        swinger->anim = anim;
        // Wakes both components here, so each test starts with them awake even if it never steps
        // the world.
        w.awakePending();
    }
    World w;
    Animator* anim = nullptr;
    Swinger* swinger = nullptr;
};

// A trigger's record moves on with the frames: fired in frame 2, it reads as this frame's after
// step 2, as last frame's after step 3, and after step 4 only the count, the name and the elapsed
// time remain.
TEST_F(AnimatorTest, FiredTriggerIsThisFramesThenLastFramesThenOnlyCounted) {
    swinger->onFrames = {2};
    w.step(kStep);
    EXPECT_TRUE(anim->firedThisFrame().empty());
    w.step(kStep);  // frame 2 fires
    EXPECT_EQ(swinger->seenThisFrame, Names{"attack"});
    EXPECT_EQ(anim->firedThisFrame(), Names{"attack"});  // read between steps: the frame just run
    EXPECT_TRUE(anim->firedThisFrame("attack"));
    w.step(kStep);
    EXPECT_TRUE(anim->firedThisFrame().empty());
    EXPECT_FALSE(anim->firedThisFrame("attack"));
    EXPECT_EQ(anim->firedLastFrame(), Names{"attack"});
    w.step(kStep);
    EXPECT_TRUE(anim->firedLastFrame().empty());
    EXPECT_EQ(anim->triggerCount("attack"), 1);
    EXPECT_EQ(anim->lastTrigger(), "attack");
    // Fired in frame 2 and read after frame 4, so two steps have passed, about 0.033 seconds.
    EXPECT_NEAR(anim->timeSinceLastTrigger(), 2 * kStep, 1e-9);
}

TEST_F(AnimatorTest, BackToBackFramesKeepEachFramesOwnRecord) {
    swinger->onFrames = {1, 2, 2};
    w.step(kStep);
    anim->SetTrigger("death");  // between frames: counts with the frame just run
    EXPECT_EQ(anim->firedThisFrame(), (Names{"attack", "death"}));
    w.step(kStep);
    // The same trigger fired twice in a frame is listed twice, and the list keeps the order of
    // firing.
    EXPECT_EQ(anim->firedThisFrame(), (Names{"attack", "attack"}));
    EXPECT_EQ(anim->firedLastFrame(), (Names{"attack", "death"}));
    // Attack fired once in frame 1 and twice in frame 2, death once between them, which makes 3
    // and 1 and a total of 4.
    EXPECT_EQ(anim->triggerCount("attack"), 3);
    EXPECT_EQ(anim->triggerCount("death"), 1);
    EXPECT_EQ(anim->totalTriggers(), 4);
    EXPECT_EQ(anim->lastTrigger(), "attack");
}

TEST_F(AnimatorTest, ResetTriggerCancelsThisFramesTriggerButNotTheCount) {
    w.step(kStep);
    anim->SetTrigger("show");
    // Resetting removes the name from the frame's record only. The count is a history of calls to
    // SetTrigger and does not go back down.
    anim->ResetTrigger("show");
    EXPECT_TRUE(anim->firedThisFrame().empty());
    EXPECT_EQ(anim->triggerCount("show"), 1);
}

TEST_F(AnimatorTest, NeverFiredReadsEmpty) {
    w.step(kStep);
    EXPECT_TRUE(anim->lastTrigger().empty());
    // With no trigger yet the time is infinite rather than zero, so a test such as "longer ago
    // than a second" holds without a special case.
    EXPECT_TRUE(std::isinf(anim->timeSinceLastTrigger()));
    EXPECT_EQ(anim->triggerCount("attack"), 0);
}

TEST_F(AnimatorTest, ParametersDefaultAndKeepTheirValuesWhileDisabled) {
    EXPECT_FALSE(anim->GetBool("run"));
    EXPECT_EQ(anim->GetInteger("id"), 0);
    EXPECT_EQ(anim->GetFloat("speed"), 0.0f);
    anim->SetEnabled(false);  // an enemy's controller waits disabled for its start delay
    anim->SetBool("run", true);
    anim->SetInteger("id", 12);
    anim->SetInteger("id", 13);
    anim->SetFloat("speed", 1.5f);
    anim->SetBool("Run", false);  // names are exact
    EXPECT_TRUE(anim->GetBool("run"));
    EXPECT_FALSE(anim->GetBool("Run"));
    EXPECT_EQ(anim->GetInteger("id"), 13);
    EXPECT_EQ(anim->GetFloat("speed"), 1.5f);
    // Setting id twice replaced the value instead of adding a second entry.
    EXPECT_EQ(anim->integers.size(), 1u);
}

TEST_F(AnimatorTest, CloneKeepsParametersButStartsWithAnEmptyRecord) {
    anim->SetBool("run", true);
    // Fired before cloning on purpose: a clone that copied the record would show a count of 1,
    // while the parameter set just above must carry over.
    anim->SetTrigger("attack");
    GameObject& clone = w.Instantiate(anim->gameObject());
    auto* copy = clone.GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetBool("run"));
    EXPECT_EQ(copy->triggerCount("attack"), 0);
    EXPECT_TRUE(copy->firedThisFrame().empty());
    EXPECT_TRUE(copy->lastTrigger().empty());
}

TEST_F(AnimatorTest, BindingCanFireATrigger) {
    // The binding names a component type and a method but sets no target object, and the call
    // still reaches the fixture's Animator.
    Binding b;
    b.call = "Animator.SetTrigger";
    b.arg = std::string("show");
    EXPECT_TRUE(Invoke(b));
    EXPECT_EQ(anim->triggerCount("show"), 1);
}

TEST(RendererTest, MaterialSwapsByNameAndByIndex) {
    World w;
    auto* r = w.createObject("Body").AddComponent<Renderer>();
    // The list is filled before the renderer wakes; afterwards, with nothing chosen yet, the
    // material reads as the first entry.
    r->materials = {"enemy", "enemy_hit"};
    w.awakePending();
    EXPECT_EQ(r->material, "enemy");  // the first of its own set until told otherwise
    EXPECT_EQ(r->materialIndex(), 0);
    r->SetMaterial("enemy_hit");
    EXPECT_EQ(r->materialIndex(), 1);
    EXPECT_TRUE(r->SetMaterialIndex(0));
    EXPECT_EQ(r->material, "enemy");
    // Valid indexes here are 0 and 1. An index outside the list returns false and leaves the
    // current material as it was.
    EXPECT_FALSE(r->SetMaterialIndex(2));
    EXPECT_FALSE(r->SetMaterialIndex(-1));
    EXPECT_EQ(r->material, "enemy");
    r->SetMaterial("boss_hit");  // a material the renderer did not list
    // A name outside the list is still applied as the material, so -1 means "not one of its own",
    // not "no material".
    EXPECT_EQ(r->materialIndex(), -1);
    // The swaps are enemy_hit, index 0 and boss_hit. The starting material and the two refused
    // indexes do not count.
    EXPECT_EQ(r->materialSwaps(), 3);
}

}  // namespace
}  // namespace lh
