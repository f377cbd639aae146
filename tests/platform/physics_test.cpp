// Trigger contacts, switch-on reports, destroyed bodies and ray casts, stepped frame by frame.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/random/random.h"

using namespace lh;

namespace {

constexpr double kDt = 1.0 / 60.0;

// Records the contacts its object hears; `onEnter` lets a test act from inside a callback.
class ContactLog : public Component {
    LH_COMPONENT(ContactLog)
public:
    std::vector<std::string> enters;
    std::function<void(GameObject&)> onEnter;
    void OnTriggerEnter(GameObject& other) override {
        enters.push_back(other.name);
        if (onEnter) onEnter(other);
    }
};

std::vector<std::string> enters(GameObject& o) {
    return o.GetComponent<ContactLog>()->enters;
}

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { physics.attach(world); }

    GameObject& object(const std::string& name, glm::vec3 pos, GameObject* parent = nullptr) {
        GameObject& o = world.createObject(name, parent);
        o.transform().localPosition = pos;
        o.AddComponent<ContactLog>();
        return o;
    }
    SphereVolume& sphere(GameObject& o, float radius, bool trigger, int layer = kLayerDefault) {
        auto* v = o.AddComponent<SphereVolume>();
        v->radius = radius;
        v->isTrigger = trigger;
        v->layer = layer;
        return *v;
    }
    BoxVolume& box(GameObject& o, glm::vec3 size, bool trigger, int layer = kLayerDefault) {
        auto* v = o.AddComponent<BoxVolume>();
        v->size = size;
        v->isTrigger = trigger;
        v->layer = layer;
        return *v;
    }
    void frame(int n = 1) {
        world.awakePending();
        for (int i = 0; i < n; ++i) world.step(kDt);
    }

    World world;
    Physics physics;
};

using Names = std::vector<std::string>;

// ---------------------------------------------------------------- enters

TEST_F(PhysicsTest, EnterGoesOncePerOverlapToBothObjects) {
    GameObject& gate = object("gate", {0, 0, 0});
    sphere(gate, 1.0f, true);
    GameObject& walker = object("walker", {5, 0, 0});
    box(walker, glm::vec3(1.0f), false);
    auto* deaf = walker.AddComponent<ContactLog>();
    deaf->SetEnabled(false);  // disabled components hear nothing
    frame();
    EXPECT_TRUE(enters(gate).empty());

    // Walk through the gate and out the far side: many frames inside, one report.
    for (int i = 0; i < 40; ++i) {
        walker.transform().localPosition.x -= 0.25f;
        frame();
    }
    EXPECT_EQ(enters(gate), Names{"walker"});
    EXPECT_EQ(enters(walker), Names{"gate"});
    EXPECT_EQ(physics.stats().overlaps, 0u);

    // Coming back is a new overlap.
    for (int i = 0; i < 40; ++i) {
        walker.transform().localPosition.x += 0.25f;
        frame();
    }
    EXPECT_EQ(enters(gate), (Names{"walker", "walker"}));
    EXPECT_EQ(enters(walker), (Names{"gate", "gate"}));
    EXPECT_TRUE(deaf->enters.empty());
}

// Shapes are recomputed only for volumes whose transform chain or own fields changed since the last step:
// every way a volume can move without its own transform being written must still be seen.
TEST_F(PhysicsTest, AVolumeMovedOnlyThroughItsAncestorsOrItsFieldsIsStillSeen) {
    GameObject& gate = object("gate", {0, 0, 0});
    sphere(gate, 0.5f, true);
    GameObject& far = object("far", {20, 0, 0});
    GameObject& holder = object("holder", {10, 0, 0}, &far);  // at x = 30
    GameObject& rider = object("rider", {0, 0, 0}, &holder);
    BoxVolume& body = box(rider, glm::vec3(1.0f), false);
    frame(2);
    ASSERT_TRUE(enters(gate).empty());

    // The grandparent moves: the rider, two levels down, comes to the gate.
    far.transform().localPosition.x = -10.0f;
    frame();
    EXPECT_EQ(enters(gate), Names{"rider"});

    // Away through a turn of the parent, back through its scale: neither writes the rider's own fields.
    holder.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    rider.transform().localPosition = {0, 0, 5};  // after the turn that is x = +5 from the holder
    frame();
    holder.transform().localScale = glm::vec3(0.0f);  // everything below shrinks to the holder's origin
    frame();
    EXPECT_EQ(enters(gate), (Names{"rider", "rider"}));

    // A new parent far away, then the box's own size reaching back to the gate.
    holder.transform().localScale = glm::vec3(1.0f);
    world.setParent(rider, nullptr);
    rider.transform().localPosition = {6, 0, 0};
    frame();
    body.size = glm::vec3(12.0f);
    frame();
    EXPECT_EQ(enters(gate), (Names{"rider", "rider", "rider"}));

    // A write of the same values is no move; a write away and back within a frame is none either.
    body.size = glm::vec3(1.0f);
    frame();
    rider.transform().localPosition = {0, 0, 0};
    rider.transform().localPosition = {6, 0, 0};
    frame();
    EXPECT_EQ(physics.stats().overlaps, 0u);
    EXPECT_EQ(enters(gate).size(), 3u);
}

// A volume whose chain only moved keeps the extent made last time and shifts its bounds: after every kind of
// change, what the rays meet must be the bounds a fresh shape has, for a box and for a sphere.
TEST_F(PhysicsTest, BoundsKeptThroughWalksFollowEveryTurnScaleAndParent) {
    GameObject& top = object("top", {0, 0, 0});
    GameObject& holder = object("holder", {10, 0, 0}, &top);
    GameObject& post = object("post", {-20, 0, 5});
    post.transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    GameObject& rider = object("rider", {0, 0, 0}, &holder);
    BoxVolume& body = box(rider, {4, 1, 2}, false);
    GameObject& ball = object("ball", {0, 10, 30}, &holder);  // above the rider's rays
    SphereVolume& orb = sphere(ball, 1.0f, false);
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Step> steps = {
        {"as placed", [] {}},
        {"a walk", [&] { rider.transform().localPosition += glm::vec3(0.5f, 0, 0.25f); }},
        {"the holder turns as the rider walks",
         [&] {
             holder.transform().localRotation = quarter;
             rider.transform().localPosition.x += 1.0f;
             ball.transform().localPosition.x += 1.0f;
         }},
        {"another walk", [&] { rider.transform().localPosition.z -= 0.75f; }},
        {"the holder scales",
         [&] {
             holder.transform().localScale = {2, 1, 0.5f};
         }},
        {"the rider turns itself",
         [&] { rider.transform().localRotation = glm::angleAxis(0.6f, glm::vec3(0, 1, 0)); }},
        {"a walk of both",
         [&] {
             rider.transform().localPosition.x -= 2.0f;
             ball.transform().localPosition.z -= 3.0f;
         }},
        {"the top turns", [&] { top.transform().localRotation = glm::angleAxis(-0.4f, glm::vec3(0, 1, 0)); }},
        {"the top moves",
         [&] {
             top.transform().localPosition = {3, 0, -2};
         }},
        {"a new parent, turned otherwise", [&] { world.setParent(rider, &post); }},
        {"a walk under it", [&] { rider.transform().localPosition.x += 0.5f; }},
        {"the volumes' own fields",
         [&] {
             body.size = {1, 1, 6};
             orb.radius = 2.5f;
         }},
        {"a last walk",
         [&] {
             rider.transform().localPosition.z += 1.0f;
             ball.transform().localPosition.x += 1.0f;
         }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.apply();
        frame();
        for (const Volume* v : {static_cast<const Volume*>(&body), static_cast<const Volume*>(&orb)}) {
            const WorldShape fresh = v->worldShape();
            ASSERT_TRUE(fresh.valid);
            for (int axis : {0, 2}) {
                glm::vec3 dir(0.0f);
                dir[axis] = 1.0f;
                // From either side along the axis through the center: the hit lies on the bounds.
                for (float side : {-1.0f, 1.0f}) {
                    const glm::vec3 from = fresh.center + dir * (50.0f * side);
                    auto hit = physics.Raycast(from, -side * dir, 100.0f);
                    ASSERT_TRUE(hit) << v->gameObject().name << " axis " << axis << " side " << side;
                    EXPECT_EQ(hit->object, &v->gameObject());
                    const float bound = side > 0 ? fresh.max[axis] : fresh.min[axis];
                    EXPECT_FLOAT_EQ(hit->distance, std::abs(from[axis] - bound))
                        << v->gameObject().name << " axis " << axis << " side " << side;
                }
            }
        }
    }
}

// A mover's tell right after its write, as navigation makes it.
void carry(Volume& v, const glm::vec3& to, const glm::quat* turn = nullptr) {
    Transform& t = v.gameObject().transform();
    t.localPosition = to;
    if (turn) t.localRotation = *turn;
    v.carriedTo(turn != nullptr);
}

void expectSameShape(const WorldShape& kept, const WorldShape& fresh) {
    ASSERT_EQ(kept.valid, fresh.valid);
    if (!fresh.valid) return;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(kept.min[axis], fresh.min[axis]) << "axis " << axis;
        EXPECT_EQ(kept.max[axis], fresh.max[axis]) << "axis " << axis;
        EXPECT_EQ(kept.center[axis], fresh.center[axis]) << "axis " << axis;
    }
}

TEST_F(PhysicsTest, ACarriedVolumeKeepsTheFullShapeThroughItsMoverAndEveryOtherWriter) {
    GameObject& post = object("post", {-20, 0, 5});
    post.transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    GameObject& walker = object("walker", {0, 0, 0});
    walker.transform().localScale = {1.5f, 1, 0.75f};
    BoxVolume& body = box(walker, {0.56f, 1.2f, 0.4f}, false);
    body.center = {0.1f, 0.6f, -0.2f};
    const auto yaw = [](float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); };
    glm::quat turn;

    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Step> steps = {
        {"a told walk",
         [&] {
             carry(body, {0.5f, 0, 0.25f});
         }},
        {"a told walk and turn about the vertical",
         [&] {
             carry(body, {0.7f, 0, 0.1f}, &(turn = yaw(37.0f)));
         }},
        {"standing", [] {}},
        {"a told turn alone",
         [&] {
             carry(body, {0.7f, 0, 0.1f}, &(turn = yaw(-121.0f)));
         }},
        {"a told tilt, not about the vertical",
         [&] {
             carry(body, {0.9f, 0, 0.1f}, &(turn = glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 1, 0)))));
         }},
        {"back to a told yaw",
         [&] {
             carry(body, {1.0f, 0, 0.0f}, &(turn = yaw(10.0f)));
         }},
        {"another writer after the tell",
         [&] {
             carry(body, {1.2f, 0, 0.0f});
             walker.transform().localPosition = {4, 0, -3};
         }},
        {"another writer turns it after the mover's walk",
         [&] {
             carry(body, {4.2f, 0, -3.0f});
             walker.transform().localRotation = yaw(80.0f);
         }},
        {"a move nobody told", [&] { walker.transform().localPosition.x += 1.0f; }},
        {"a tell, then a write back to where it stood",
         [&] {
             const glm::vec3 was = walker.transform().localPosition;
             carry(body, was + glm::vec3(2, 0, 0));
             walker.transform().localPosition = was;
         }},
        {"its scale",
         [&] {
             walker.transform().localScale = {2, 1, 2};
         }},
        {"its own fields",
         [&] {
             body.size = {1, 1, 3};
             body.center = {0, 0, 1};
             carry(body, walker.transform().localPosition + glm::vec3(0.1f, 0, 0));
         }},
        {"a parent", [&] { world.setParent(walker, &post); }},
        {"told while it has a parent",
         [&] {
             carry(body, {1, 0, 1}, &(turn = yaw(45.0f)));
         }},
        {"the parent moves", [&] { post.transform().localPosition.x += 3.0f; }},
        {"a root again, told",
         [&] {
             world.setParent(walker, nullptr);
             carry(body, {2, 0, 2}, &(turn = yaw(200.0f)));
         }},
        {"a told walk after it all",
         [&] {
             carry(body, {2.25f, 0, 1.5f});
         }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.apply();
        frame();
        auto kept = physics.shapeOf(body);
        ASSERT_TRUE(kept);
        expectSameShape(*kept, body.worldShape());
    }
}

// A mover keeps a volume's slot to tell physics without touching the volume; a slot that has since gone to
// another volume refuses the tell, so the mover looks the slot up again.
TEST_F(PhysicsTest, ATellThroughAnOutdatedSlotIsRefused) {
    GameObject& a = object("a", {0, 0, 0});
    BoxVolume& va = box(a, glm::vec3(1.0f), false);
    GameObject& b = object("b", {10, 0, 0});
    BoxVolume& vb = box(b, glm::vec3(1.0f), false);
    frame();
    const uint32_t slot = va.physicsSlot();
    ASSERT_EQ(va.physicsService(), &physics);
    EXPECT_TRUE(physics.carry(slot, va, false));
    EXPECT_FALSE(physics.carry(slot, vb, false));
    EXPECT_FALSE(physics.carry(1u << 30, va, false));
    va.SetEnabled(false);
    EXPECT_EQ(va.physicsService(), nullptr);
    EXPECT_FALSE(physics.carry(slot, va, false));
    va.SetEnabled(true);
    carry(vb, {12, 0, 0});
    a.transform().localPosition = {3, 0, 0};
    EXPECT_TRUE(physics.carry(va.physicsSlot(), va, false));
    frame();
    for (const BoxVolume* v : {&va, &vb}) {
        SCOPED_TRACE(v->gameObject().name);
        auto kept = physics.shapeOf(*v);
        ASSERT_TRUE(kept);
        expectSameShape(*kept, v->worldShape());
    }
}

// Turns about the vertical as navigation writes them, with scales, centers and sizes of every sign: the told
// bounds are the full shape's to the last bit.
TEST_F(PhysicsTest, ToldTurnsGiveTheFullShapeBitForBit) {
    Random random(5);
    GameObject& walker = object("walker", {0, 0, 0});
    BoxVolume& body = box(walker, glm::vec3(1.0f), true);
    carry(body, {0, 0, 0});
    frame();
    for (int i = 0; i < 2000; ++i) {
        const float a = random.range(-3.2f, 3.2f);
        // yawTo's form: w from the cosine, y carrying the side's sign; some exactly a quarter or half turn.
        glm::quat q(std::cos(a * 0.5f), 0.0f, std::sin(a * 0.5f), 0.0f);
        if (i % 50 == 0) q = glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
        if (i % 50 == 1) q = glm::quat(std::sqrt(0.5f), 0.0f, -std::sqrt(0.5f), 0.0f);
        walker.transform().localScale = {random.range(-3.0f, 3.0f), random.range(-3.0f, 3.0f),
                                         random.range(-3.0f, 3.0f)};
        body.size = {random.range(-2.0f, 2.0f), random.range(0.0f, 2.0f), random.range(-2.0f, 2.0f)};
        body.center = {random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
        frame();  // the new fields: a full shape, which the next tell starts from
        carry(body, {random.range(-50.0f, 50.0f), random.range(-1.0f, 1.0f), random.range(-50.0f, 50.0f)},
              &q);
        frame();
        SCOPED_TRACE(i);
        auto kept = physics.shapeOf(body);
        ASSERT_TRUE(kept);
        expectSameShape(*kept, body.worldShape());
        if (testing::Test::HasFailure()) return;
    }
}

TEST(TransformChange, AStampSeesEveryLevelAndEveryCacheAlike) {
    World world;
    GameObject& top = world.createObject("top");
    GameObject& mid = world.createObject("mid", &top);
    GameObject& low = world.createObject("low", &mid);
    low.transform().changedSince(0);
    const uint64_t first = Transform::ChangeStamp(), second = Transform::ChangeStamp();
    EXPECT_FALSE(low.transform().changedSince(first));
    top.transform().localPosition.y = 1.0f;
    // Two caches that took their stamps at different times both see the one change, whichever looks first.
    EXPECT_TRUE(mid.transform().changedSince(second));
    EXPECT_TRUE(low.transform().changedSince(first));
    EXPECT_TRUE(low.transform().changedSince(second));
    const uint64_t after = Transform::ChangeStamp();
    EXPECT_FALSE(low.transform().changedSince(after));
    EXPECT_FALSE(top.transform().changedSince(after));
    // A NaN never equals what was seen: such a transform counts as changed at every look.
    low.transform().localPosition.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(low.transform().changedSince(Transform::ChangeStamp()));
    EXPECT_TRUE(low.transform().changedSince(Transform::ChangeStamp()));
    EXPECT_FALSE(mid.transform().changedSince(after));
}

// The remembered world frame against the 4x4 product, after every kind of change above or at a transform,
// seen from inside a look (as physics sees it) and outside one (as the game's own queries do); and a
// world-space write and read after each change, through the parents' remembered matrices.
TEST(TransformChange, TheWorldFrameFollowsEveryChangeInItsChain) {
    struct Change {
        const char* what;
        std::function<void(World&, GameObject& top, GameObject& mid, GameObject& low)> apply;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Change> changes = {
        {"nothing yet", [](World&, GameObject&, GameObject&, GameObject&) {}},
        {"the top moves",
         [](World&, GameObject& t, GameObject&, GameObject&) {
             t.transform().localPosition = {-3, 1, 7};
         }},
        {"the top turns",
         [](World&, GameObject& t, GameObject&, GameObject&) {
             t.transform().localRotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
         }},
        {"the middle scales",
         [](World&, GameObject&, GameObject& m, GameObject&) {
             m.transform().localScale = {2, 0.5f, 3};
         }},
        {"the low one turns",
         [](World&, GameObject&, GameObject&, GameObject& l) {
             l.transform().localRotation = glm::angleAxis(-1.1f, glm::vec3(0, 1, 0));
         }},
        {"a write and its undoing",
         [](World&, GameObject& t, GameObject&, GameObject&) {
             const glm::vec3 was = t.transform().localPosition;
             t.transform().localPosition = {100, 100, 100};
             t.transform().localPosition = was;
         }},
        {"the low one moves to the top",
         [](World& w, GameObject& t, GameObject&, GameObject& l) { w.setParent(l, &t); }},
        {"the low one back under the middle",
         [](World& w, GameObject&, GameObject& m, GameObject& l) { w.setParent(l, &m); }},
        {"the middle becomes a root",
         [](World& w, GameObject&, GameObject& m, GameObject&) { w.setParent(m, nullptr); }},
        {"the middle goes under the top again",
         [](World& w, GameObject& t, GameObject& m, GameObject&) { w.setParent(m, &t); }},
        {"the top's position is not a number",
         [nan](World&, GameObject& t, GameObject&, GameObject&) { t.transform().localPosition.x = nan; }},
        {"and a number again",
         [](World&, GameObject& t, GameObject&, GameObject&) { t.transform().localPosition.x = 4; }},
    };
    for (bool inLook : {false, true}) {
        World world;
        GameObject& top = world.createObject("top");
        GameObject& mid = world.createObject("mid", &top);
        GameObject& low = world.createObject("low", &mid);
        mid.transform().localPosition = {1, 2, 3};
        mid.transform().localRotation = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
        low.transform().localPosition = {0.5f, -2, 4};
        low.transform().localScale = {1.5f, 1.5f, 1.5f};
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.what) + (inLook ? ", in a look" : ", outside a look"));
            c.apply(world, top, mid, low);
            if (inLook) Transform::BeginLook();
            for (GameObject* o : {&low, &mid, &top}) {
                const Transform::WorldFrame& f = o->transform().worldFrame();
                const glm::mat4 m = o->transform().localToWorld();
                // Where the 4x4 product is finite the values are the same; where it is not, the frame is
                // not finite either (the volume's shape is then invalid both ways).
                bool finite = true, frameFinite = true;
                for (int col = 0; col < 4; ++col)
                    for (int row = 0; row < 3; ++row) {
                        const float mine = col < 3 ? f.linear[col][row] : f.origin[row];
                        finite = finite && std::isfinite(m[col][row]);
                        frameFinite = frameFinite && std::isfinite(mine);
                    }
                if (!finite) {
                    EXPECT_FALSE(frameFinite) << o->name;
                    continue;
                }
                for (int col = 0; col < 3; ++col)
                    for (int row = 0; row < 3; ++row)
                        EXPECT_EQ(f.linear[col][row], m[col][row]) << o->name << " " << col << "," << row;
                for (int row = 0; row < 3; ++row)
                    EXPECT_EQ(f.origin[row], m[3][row]) << o->name << " " << row;
            }
            if (inLook) Transform::EndLook();
            // World-space writes and reads go through the parent's remembered matrix and its inverse.
            if (!std::isfinite(top.transform().localPosition.x)) continue;
            const glm::vec3 target(2.0f, -1.0f, 5.0f);
            low.transform().setPosition(target);
            const glm::vec3 placed = low.transform().worldFrame().origin, read = low.transform().position();
            for (int row = 0; row < 3; ++row) {
                EXPECT_NEAR(placed[row], target[row], 1e-4f) << "placed " << row;
                EXPECT_NEAR(read[row], target[row], 1e-4f) << "read " << row;
            }
        }
    }
}

TEST_F(PhysicsTest, BodiesInsideEnterAgainWhenAVolumeSwitchesBackOn) {
    struct Case {
        const char* what;
        std::function<void(GameObject& post, GameObject& gate, GameObject& body, bool on)> toggle;
    };
    const std::vector<Case> cases = {
        {"trigger component", [](GameObject&, GameObject& g, GameObject&,
                                 bool on) { g.GetComponent<SphereVolume>()->SetEnabled(on); }},
        {"trigger object", [](GameObject&, GameObject& g, GameObject&, bool on) { g.SetActive(on); }},
        {"trigger's parent", [](GameObject& p, GameObject&, GameObject&, bool on) { p.SetActive(on); }},
        {"body's volume", [](GameObject&, GameObject&, GameObject& b,
                             bool on) { b.GetComponent<BoxVolume>()->SetEnabled(on); }},
        {"body object", [](GameObject&, GameObject&, GameObject& b, bool on) { b.SetActive(on); }},
    };
    for (const Case& c : cases) {
        for (bool sameFrame : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sameFrame ? ", off and on in one frame" : ", a frame off"));
            World w;
            Physics p;
            p.attach(w);
            GameObject& post = w.createObject("post");
            post.transform().localPosition = {10, 0, 0};
            GameObject& gate = w.createObject("gate", &post);
            gate.AddComponent<SphereVolume>()->isTrigger = true;
            gate.GetComponent<SphereVolume>()->radius = 2.0f;
            gate.AddComponent<ContactLog>();
            GameObject& body = w.createObject("body");
            body.transform().localPosition = {10.5f, 0, 0};
            body.AddComponent<BoxVolume>();
            body.AddComponent<ContactLog>();
            w.awakePending();
            w.step(kDt);
            w.step(kDt);
            ASSERT_EQ(enters(gate), Names{"body"});

            c.toggle(post, gate, body, false);
            if (!sameFrame) {
                w.step(kDt);
                EXPECT_EQ(enters(gate).size(), 1u) << "nothing is reported while off";
            }
            c.toggle(post, gate, body, true);
            w.step(kDt);
            w.step(kDt);
            EXPECT_EQ(enters(gate), (Names{"body", "body"}));
            EXPECT_EQ(enters(body), (Names{"gate", "gate"}));
        }
    }
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerOutsideOneFigureAreReported) {
    GameObject& a = object("a", {0, 0, 0});
    box(a, glm::vec3(2.0f), false);
    GameObject& b = object("b", {0.5f, 0, 0});
    box(b, glm::vec3(2.0f), false);  // two solids: never a contact

    GameObject& self = object("self", {20, 0, 0});
    sphere(self, 1.0f, true);
    box(self, glm::vec3(1.0f), false);  // one object's own volumes

    GameObject& rider = object("rider", {40, 0, 0});
    sphere(rider, 1.0f, true);
    GameObject& saddle = object("saddle", {0, 0, 0}, &rider);
    box(saddle, glm::vec3(1.0f), false);  // child inside its parent's trigger
    GameObject& hand = object("hand", {0, 0, 0}, &saddle);
    box(hand, glm::vec3(1.0f), false);  // grandchild too

    GameObject& left = object("left", {-1.5f, 0, 0}, &b);
    sphere(left, 1.0f, true);
    GameObject& right = object("right", {-0.5f, 0, 0}, &b);
    sphere(right, 1.0f, true);  // siblings are separate bodies; two triggers pair once

    frame(3);
    EXPECT_TRUE(enters(self).empty());
    EXPECT_TRUE(enters(rider).empty());
    EXPECT_TRUE(enters(saddle).empty());
    EXPECT_TRUE(enters(hand).empty());
    // "left" spans x -2..0, so it also meets a's box; "b", its parent, is not reported.
    EXPECT_EQ(enters(left), (Names{"a", "right"}));
    EXPECT_EQ(enters(right), (Names{"left", "a"}));
    EXPECT_EQ(enters(a), (Names{"left", "right"}));
    EXPECT_TRUE(enters(b).empty());
}

TEST_F(PhysicsTest, ShapesTouchByTheirTrueOutline) {
    // A sphere near a box corner: the bounds overlap, the shapes do not, until it moves in.
    GameObject& crate = object("crate", {0, 0, 0});
    box(crate, glm::vec3(2.0f), true);
    GameObject& ball = object("ball", {1.8f, 0, 1.8f});
    sphere(ball, 1.0f, false);
    // Scale counts: a sphere of radius 0.5 scaled by 4 reaches 2 units.
    GameObject& far = object("far", {0, 0, 2.9f});
    sphere(far, 0.5f, false);
    frame();
    EXPECT_TRUE(enters(crate).empty());

    // The same with the sphere as the trigger.
    GameObject& lamp = object("lamp", {20, 0, 0});
    sphere(lamp, 1.0f, true);
    GameObject& post = object("post", {21.8f, 0, 1.8f});
    box(post, glm::vec3(2.0f), false);
    frame();
    EXPECT_TRUE(enters(lamp).empty());

    ball.transform().localPosition = {1.6f, 0, 1.6f};  // corner distance 0.85 < 1
    post.transform().localPosition = {21.6f, 0, 1.6f};
    frame();
    EXPECT_EQ(enters(crate), Names{"ball"});
    EXPECT_EQ(enters(lamp), Names{"post"});

    far.transform().localScale = glm::vec3(4.0f);
    frame();
    EXPECT_EQ(enters(crate), (Names{"ball", "far"}));

    // A box turned by 45 degrees takes the bounds of the turned box: about 1.41 from its centre.
    GameObject& turned = object("turned", {-2.35f, 0, 0});
    box(turned, glm::vec3(2.0f), false);
    frame();
    EXPECT_EQ(enters(crate).size(), 2u);
    turned.transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    frame();
    EXPECT_EQ(enters(crate), (Names{"ball", "far", "turned"}));
}

// ---------------------------------------------------------------- destroyed objects

TEST_F(PhysicsTest, ADestroyedObjectNeverReachesACallback) {
    GameObject& gate = object("gate", {0, 0, 0});
    sphere(gate, 3.0f, true);
    GameObject& doomed = object("doomed", {20, 0, 0});
    box(doomed, glm::vec3(1.0f), false);
    GameObject& first = object("first", {30, 0, 0});
    box(first, glm::vec3(1.0f), false);
    GameObject& second = object("second", {40, 0, 0});
    box(second, glm::vec3(1.0f), false);
    frame();

    // Destroyed before the step in which it arrives.
    doomed.transform().localPosition = {0, 0, 0};
    world.Destroy(doomed);
    frame();
    EXPECT_TRUE(enters(gate).empty());

    // The first arrival's callback destroys the second arrival of the same step.
    gate.GetComponent<ContactLog>()->onEnter = [&](GameObject& o) {
        if (o.name == "first") world.Destroy(second);
    };
    bool secondHeard = false;  // its log goes with it at the end of the frame
    second.GetComponent<ContactLog>()->onEnter = [&](GameObject&) { secondHeard = true; };
    first.transform().localPosition = {1, 0, 0};
    second.transform().localPosition = {-1, 0, 0};
    frame();
    EXPECT_EQ(enters(gate), Names{"first"});
    EXPECT_EQ(enters(first), Names{"gate"});
    EXPECT_FALSE(secondHeard);
    frame(2);
    EXPECT_EQ(enters(gate), Names{"first"});
}

TEST_F(PhysicsTest, AnObjectThatDestroysItselfHearsNoMoreAndIsNotReportedToOthers) {
    Names heard;
    GameObject& mine = world.createObject("mine");
    sphere(mine, 2.0f, true);
    mine.AddComponent<ContactLog>()->onEnter = [&](GameObject& o) {
        heard.push_back("first:" + o.name);
        world.Destroy(mine);
    };
    mine.AddComponent<ContactLog>()->onEnter = [&](GameObject& o) { heard.push_back("second:" + o.name); };
    GameObject& boot = object("boot", {0, 0, 0.5f});
    box(boot, glm::vec3(1.0f), false);
    frame();
    EXPECT_EQ(heard, Names{"first:boot"});
    EXPECT_TRUE(enters(boot).empty());
    EXPECT_EQ(world.findByName("mine"), nullptr);
}

// ---------------------------------------------------------------- the grid against one big cell

// The same seeded scene in two worlds: one with a fine grid, tiny hash table and a low "large" threshold,
// one where every volume shares a single cell. Any bookkeeping slip in the fine grid shows as a difference.
struct Scene {
    World world;
    Physics physics;
    std::vector<GameObject*> movers;
    std::vector<glm::vec3> velocity;
    Names log;

    explicit Scene(PhysicsSettings s) : physics(s) { physics.attach(world); }
};

class Recorder : public Component {
    LH_COMPONENT(Recorder)
public:
    Names* log = nullptr;
    void OnTriggerEnter(GameObject& other) override { log->push_back(gameObject().name + ">" + other.name); }
};

void populate(Scene& s, uint64_t seed) {
    s.world.makeCurrent();
    Random rng(seed);
    auto add = [&](const std::string& name, glm::vec3 pos, GameObject* parent) -> GameObject& {
        GameObject& o = s.world.createObject(name, parent);
        o.transform().localPosition = pos;
        o.AddComponent<Recorder>()->log = &s.log;
        return o;
    };
    for (int i = 0; i < 40; ++i) {
        GameObject& t =
            add("t" + std::to_string(i), {rng.range(-60.f, 60.f), 0, rng.range(-60.f, 60.f)}, nullptr);
        if (i % 3 == 0) {
            auto* b = t.AddComponent<BoxVolume>();
            b->size = {rng.range(1.f, 9.f), 2, rng.range(1.f, 9.f)};
            b->isTrigger = true;
        } else {
            auto* v = t.AddComponent<SphereVolume>();
            v->radius = rng.range(0.5f, 6.f);
            v->isTrigger = true;
        }
    }
    // One trigger larger than the whole field, one on the negative side of every axis.
    add("huge", {0, 0, 0}, nullptr).AddComponent<BoxVolume>()->size = {300, 4, 8};
    s.world.findByName("huge")->GetComponent<BoxVolume>()->isTrigger = true;
    for (int i = 0; i < 200; ++i) {
        GameObject* parent = (i % 10 == 9) ? s.movers[static_cast<size_t>(i - 1)] : nullptr;
        glm::vec3 pos = parent
                            ? glm::vec3(rng.range(-2.f, 2.f), 0, 0)
                            : glm::vec3(rng.range(-70.f, 70.f), rng.range(-1.f, 1.f), rng.range(-70.f, 70.f));
        GameObject& m = add("m" + std::to_string(i), pos, parent);
        if (i % 2) {
            m.AddComponent<SphereVolume>()->radius = rng.range(0.2f, 1.5f);
        } else {
            m.AddComponent<BoxVolume>()->size = {rng.range(0.3f, 3.f), 1, rng.range(0.3f, 3.f)};
            m.transform().localRotation = glm::angleAxis(rng.range(0.f, 6.28f), glm::vec3(0, 1, 0));
        }
        if (i % 17 == 0) m.GetComponent<Volume>()->isTrigger = true;
        s.movers.push_back(&m);
        s.velocity.push_back({rng.range(-30.f, 30.f), 0, rng.range(-30.f, 30.f)});
    }
    s.world.awakePending();
}

void advance(Scene& s, Random& rng, int frame) {
    s.world.makeCurrent();
    for (size_t i = 0; i < s.movers.size(); ++i) {
        GameObject& m = *s.movers[i];
        if (m.parent()) continue;
        glm::vec3& p = m.transform().localPosition;
        p += s.velocity[i] * static_cast<float>(kDt);
        if (std::abs(p.x) > 75) s.velocity[i].x = -s.velocity[i].x;
        if (std::abs(p.z) > 75) s.velocity[i].z = -s.velocity[i].z;
        if (frame % 25 == 0 && i % 7 == 0)
            p = {rng.range(-70.f, 70.f), 0, rng.range(-70.f, 70.f)};  // teleport
        if (frame % 40 == 0 && i % 11 == 0) m.SetActive(!m.activeSelf());
    }
    s.world.step(kDt);
}

TEST(PhysicsGrid, FineGridReportsExactlyWhatOneCellReports) {
    PhysicsSettings fine;
    fine.cellSize = 1.5f;
    fine.maxCellsPerVolume = 6;
    fine.bucketCount = 16;
    PhysicsSettings single;
    single.cellSize = 1e6f;
    auto a = std::make_unique<Scene>(fine);
    auto b = std::make_unique<Scene>(single);
    populate(*a, 99);
    populate(*b, 99);
    Random ra(5), rb(5);
    size_t total = 0;
    for (int f = 1; f <= 240; ++f) {
        advance(*a, ra, f);
        advance(*b, rb, f);
        ASSERT_EQ(a->physics.stats().overlaps, b->physics.stats().overlaps) << "frame " << f;
        ASSERT_EQ(a->log, b->log) << "frame " << f;
        total = a->log.size();
    }
    EXPECT_GT(total, 500u);  // the scene really churns

    // Everything switched off leaves the grid empty: no entry leaks from all that re-bucketing.
    a->world.makeCurrent();
    EXPECT_GT(a->physics.stats().gridEntries, a->physics.stats().volumes);
    for (GameObject* o : a->world.objects())
        if (!o->parent()) o->SetActive(false);
    EXPECT_EQ(a->physics.stats().volumes, 0u);
    EXPECT_EQ(a->physics.stats().gridEntries, 0u);
    // Worlds go in the reverse order of their making, each while current.
    b->world.makeCurrent();
    b.reset();
    a.reset();
}

// ---------------------------------------------------------------- rays

TEST_F(PhysicsTest, RayReturnsTheNearestVolumeAndFrontVolumesShield) {
    GameObject& front = object("front", {0, 0, 10});
    BoxVolume& frontBox = box(front, glm::vec3(1.0f), true);  // triggers are hit too
    GameObject& back = object("back", {0, 0, 20});
    sphere(back, 1.0f, false);
    GameObject& aside = object("aside", {3, 0, 5});
    box(aside, glm::vec3(1.0f), false);
    frame();

    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 2}, 100.0f);  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &front);
    EXPECT_EQ(hit->volume, &frontBox);
    EXPECT_FLOAT_EQ(hit->distance, 9.5f);
    EXPECT_FLOAT_EQ(hit->point.z, 9.5f);
    EXPECT_EQ(hit->normal, glm::vec3(0, 0, -1));

    frontBox.SetEnabled(false);
    hit = physics.Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &back);
    EXPECT_FLOAT_EQ(hit->distance, 19.0f);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 18.9f)) << "beyond maxDistance";
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 19.0f)) << "a hit at exactly maxDistance counts";
}

TEST_F(PhysicsTest, RayCasesTable) {
    GameObject& reach = object("reach", {0, 0, 10});
    sphere(reach, 3.0f, true, kLayerIgnoreRaycast);
    GameObject& enemy = object("enemy", {0, 0, 12});
    box(enemy, glm::vec3(1.0f), false);
    GameObject& wall = object("wall", {0, 0, 30});
    box(wall, {10, 10, 1}, false, 5);
    GameObject& dying = object("dying", {0, 0, 40});
    box(dying, glm::vec3(1.0f), false);
    frame();
    world.Destroy(dying);

    struct Case {
        const char* what;
        glm::vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        const char* expect;  // nullptr: no hit
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"layer 2 does not shield", {0, 0, 0}, {0, 0, 1}, 500, kDefaultRaycastLayers, "enemy", 11.5f},
        {"layer 2 with every layer", {0, 0, 0}, {0, 0, 1}, 500, kAllLayers, "reach", 7.0f},
        {"layer 5 left out", {0, 0, 20}, {0, 0, 1}, 500, kDefaultRaycastLayers & ~(1u << 5), nullptr, 0},
        {"starting inside a volume ignores it",
         {0, 0, 12},
         {0, 0, 1},
         500,
         kDefaultRaycastLayers,
         "wall",
         17.5f},
        {"away from everything", {0, 0, 0}, {0, 0, -1}, 500, kAllLayers, nullptr, 0},
        {"being destroyed", {0, 0, 35}, {0, 0, 1}, 500, kAllLayers, nullptr, 0},
        {"from the side, long way", {-300, 0, 12}, {1, 0, 0}, 500, kDefaultRaycastLayers, "enemy", 299.5f},
        {"endless", {0, 0, 20}, {0, 0, 1}, inf, kAllLayers, "wall", 9.5f},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 500, kAllLayers, nullptr, 0},
        {"NaN origin", {nan, 0, 0}, {0, 0, 1}, 500, kAllLayers, nullptr, 0},
        {"NaN distance", {0, 0, 0}, {0, 0, 1}, nan, kAllLayers, nullptr, 0},
        {"negative distance", {0, 0, 0}, {0, 0, 1}, -5, kAllLayers, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = physics.Raycast(c.origin, c.dir, c.maxDistance, c.mask);
        if (!c.expect) {
            EXPECT_FALSE(hit) << (hit ? hit->object->name : "");
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name, c.expect);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    }
}

TEST(PhysicsGrid, GridRaysAgreeWithTestingEveryVolume) {
    PhysicsSettings fine;
    fine.cellSize = 2.0f;
    fine.bucketCount = 64;
    PhysicsSettings single;
    single.cellSize = 1e6f;
    auto a = std::make_unique<Scene>(fine);
    auto b = std::make_unique<Scene>(single);
    populate(*a, 7);
    populate(*b, 7);
    a->world.makeCurrent();
    a->world.step(kDt);
    b->world.makeCurrent();
    b->world.step(kDt);

    Random rng(3);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        glm::vec3 o{rng.range(-90.f, 90.f), rng.range(-3.f, 30.f), rng.range(-90.f, 90.f)};
        glm::vec3 d{rng.range(-1.f, 1.f), rng.range(-1.f, 0.2f), rng.range(-1.f, 1.f)};
        if (i % 5 == 0) d = {0, -1, 0};  // straight down: one column
        float len = rng.range(1.f, 400.f);
        a->world.makeCurrent();
        auto ha = a->physics.Raycast(o, d, len, kAllLayers);
        std::string na = ha ? ha->object->name : "-";
        b->world.makeCurrent();
        auto hb = b->physics.Raycast(o, d, len, kAllLayers);
        std::string nb = hb ? hb->object->name : "-";
        ASSERT_EQ(na, nb) << "ray " << i;
        if (ha) {
            ASSERT_FLOAT_EQ(ha->distance, hb->distance) << "ray " << i;
            ++hits;
        }
    }
    EXPECT_GT(hits, 200);
    // Worlds go in the reverse order of their making, each while current.
    b->world.makeCurrent();
    b.reset();
    a.reset();
}

// ---------------------------------------------------------------- odd input and queries

TEST_F(PhysicsTest, BrokenTransformsAndSizesNeitherCrashNorReport) {
    GameObject& gate = object("gate", {0, 0, 0});
    sphere(gate, 2.0f, true);
    GameObject& lost = object("lost", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    box(lost, glm::vec3(1.0f), false);
    GameObject& giant = object("giant", {5e8f, 0, 0});
    box(giant, glm::vec3(2e9f), false);  // reaches the gate from far away, spans every cell
    GameObject& inverted = object("inverted", {0, 0, 2.5f});
    box(inverted, glm::vec3(-2.0f), false);  // negative size counts as its magnitude
    frame(2);
    EXPECT_EQ(enters(gate), (Names{"giant", "inverted"}));
    // The ray starts inside the giant, so the first surface it crosses is the gate's.
    auto hit = physics.Raycast({0, 10, 0}, {0, -1, 0}, 50.0f, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &gate);
    EXPECT_FLOAT_EQ(hit->distance, 8.0f);
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingVolumesInSlotOrder) {
    GameObject& a = object("a", {0, 0, 0});
    SphereVolume& va = sphere(a, 1.0f, false);
    GameObject& b = object("b", {3, 0, 0});
    BoxVolume& vb = box(b, glm::vec3(2.0f), true, kLayerIgnoreRaycast);
    GameObject& c = object("c", {10, 0, 0});
    sphere(c, 1.0f, false);
    frame();
    std::vector<Volume*> out;
    physics.OverlapSphere({1.5f, 0, 0}, 1.0f, out);
    EXPECT_EQ(out, (std::vector<Volume*>{&va, &vb}));
    physics.OverlapSphere({1.5f, 0, 0}, 1.0f, out, kDefaultRaycastLayers);
    EXPECT_EQ(out, (std::vector<Volume*>{&va}));
    physics.OverlapSphere({1.5f, 0, 0}, 1e9f, out);
    EXPECT_EQ(out.size(), 3u);
}

TEST(PhysicsLifetime, VolumesAndServiceMayGoInEitherOrder) {
    // Volumes freed with their world unlink themselves; a service freed first leaves them unlinked.
    {
        Physics p;
        World w;
        p.attach(w);
        w.createObject("a").AddComponent<SphereVolume>();
        w.awakePending();
        w.step(kDt);
        EXPECT_EQ(p.stats().volumes, 1u);
    }
    {
        World w;
        auto p = std::make_unique<Physics>();
        p->attach(w);
        auto* v = w.createObject("a").AddComponent<SphereVolume>();
        w.awakePending();
        EXPECT_TRUE(v->registered());
        p->detach(w);
        EXPECT_FALSE(v->registered());
        p.reset();
        v->SetEnabled(false);
        v->SetEnabled(true);
        w.step(kDt);
    }
}

TEST(PhysicsLifetime, VolumesSwitchedOnBeforeTheServiceAreTakenIn) {
    World w;
    GameObject& gate = w.createObject("gate");
    gate.AddComponent<SphereVolume>()->isTrigger = true;
    gate.AddComponent<ContactLog>();
    GameObject& body = w.createObject("body");
    body.AddComponent<SphereVolume>();
    GameObject& hidden = w.createObject("hidden");
    hidden.AddComponent<SphereVolume>();
    hidden.SetActive(false);
    w.awakePending();
    Physics p;
    w.addSystem(&p);  // the way an app may install it, without attach()
    w.setService<Physics>(&p);
    w.step(kDt);
    EXPECT_EQ(p.stats().volumes, 2u);
    EXPECT_EQ(enters(gate), Names{"body"});
    w.removeSystem(&p);
}

TEST(PhysicsLifetime, ClonesOfATemplateVolumeRegisterOnTheirOwn) {
    World w;
    Physics p;
    p.attach(w);
    GameObject& tpl = w.createObject("enemy", nullptr, true);
    tpl.AddComponent<BoxVolume>();
    GameObject& gate = w.createObject("gate");
    gate.AddComponent<SphereVolume>()->isTrigger = true;
    gate.GetComponent<SphereVolume>()->radius = 5.0f;
    gate.AddComponent<ContactLog>();
    w.awakePending();
    EXPECT_EQ(p.stats().volumes, 1u) << "templates are not in the world";
    w.Instantiate(tpl, {1, 0, 0});
    w.Instantiate(tpl, {2, 0, 0});
    w.step(kDt);
    EXPECT_EQ(p.stats().volumes, 3u);
    EXPECT_EQ(enters(gate), (Names{"enemy(Clone)", "enemy(Clone)"}));
}

}  // namespace
