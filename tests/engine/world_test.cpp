// The runtime's lifecycle, handles, routines, cloning and scene reloads, driven frame by frame.
#include "engine/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace lh;

namespace {

std::vector<std::string> g_log;

// Records every step it receives, tagged with its name.
class Probe : public Component {
    LH_COMPONENT(Probe)
public:
    std::string tag = "probe";
    void Describe(Visitor& v) override { v.field("tag", tag); }
    void OnCreate() override { g_log.push_back(tag + ":create"); }
    void OnEnable() override { g_log.push_back(tag + ":enable"); }
    void OnStart() override { g_log.push_back(tag + ":start"); }
    void OnUpdate() override { g_log.push_back(tag + ":update"); }
    void OnDisable() override { g_log.push_back(tag + ":disable"); }
    void OnDestroy() override { g_log.push_back(tag + ":destroy"); }
};

class Early : public Probe {
    LH_COMPONENT(Early)
};

// Holds references for the cloning tests.
class Holder : public Component {
    LH_COMPONENT(Holder)
public:
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    Ref<Probe> probe;
    std::vector<Ref<GameObject>> list;
    void Describe(Visitor& v) override {
        v.field("inside", inside);
        v.field("outside", outside);
        v.field("probe", probe);
        v.field("list", list);
    }
};

// Counts routine wake-ups in game time.
class Ticker : public Component {
    LH_COMPONENT(Ticker)
public:
    int ticks = 0;
    double seconds = 1.0;
    Routine Tick() {
        for (;;) {
            co_await WaitSeconds(seconds);
            ++ticks;
        }
    }
    int calls = 0;
    void Ping() { ++calls; }
    int level = -1;
    float rate = -1;
    bool loud = false;
    std::string tag = "-";
    void Set(int l, float r, bool on, const std::string& t) { level = l, rate = r, loud = on, tag = t; }
    void Describe(Visitor& v) override {
        v.op("Ping", &Ticker::Ping);
        v.op("Set", &Ticker::Set);
    }
};

// A survivor of scene loads in the singleton form: a newcomer removes itself when an instance exists.
class Keeper : public Component {
    LH_COMPONENT(Keeper)
public:
    static Keeper* instance;
    static void ResetStatics() { instance = nullptr; }
    void OnCreate() override {
        if (instance && instance != this) {
            world().Destroy(gameObject());
        } else {
            instance = this;
        }
        world().DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
Keeper* Keeper::instance = nullptr;

constexpr double kStep = 1.0 / 60.0;

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        Keeper::ResetStatics();
        ClassRegistry::instance().setOrder<Early>(-10);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kStep);
    }
    Probe& probe(const std::string& name, const std::string& tag, bool early = false) {
        GameObject& o = w.createObject(name);
        Probe* p = early ? o.AddComponent<Early>() : o.AddComponent<Probe>();
        p->tag = tag;
        return *p;
    }
    World w;
};

TEST_F(WorldTest, SceneLoadRunsCreationThenEnableThenStartThenFrames) {
    probe("a", "a");
    probe("b", "b", /*early=*/true);
    w.awakePending();
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:create", "a:create", "b:enable", "a:enable"}));
    g_log.clear();
    frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:start", "a:start", "b:update", "a:update", "b:update",
                                               "a:update"}));
}

TEST_F(WorldTest, HiddenObjectIsCreatedOnItsFirstActivationOnly) {
    Probe& p = probe("hidden", "h");
    p.gameObject().SetActive(false);
    w.awakePending();
    frames(1);
    EXPECT_TRUE(g_log.empty());
    p.gameObject().SetActive(true);
    frames(1);
    p.gameObject().SetActive(false);
    p.gameObject().SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"h:create", "h:enable", "h:start", "h:update", "h:disable",
                                               "h:enable"}));
}

TEST_F(WorldTest, HandleReadsAbsentAfterDestroyAtEndOfFrame) {
    Probe& p = probe("x", "x");
    w.awakePending();
    Ref<GameObject> obj = &p.gameObject();
    Ref<Probe> comp = &p;
    w.Destroy(p.gameObject());
    EXPECT_TRUE(obj);  // still there until the frame ends
    frames(1);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    // A new object in the same slot is not reached through the old handle.
    GameObject& fresh = w.createObject("y");
    EXPECT_EQ(fresh.id().index, obj.id.index);
    EXPECT_FALSE(obj);
}

// Handles read the current world's slot list without a call: the list they read must follow it as it grows
// (and moves) and as another world becomes current and goes.
TEST_F(WorldTest, HandlesFollowTheSlotListAsItGrowsAndAsWorldsComeAndGo) {
    GameObject& first = w.createObject("first");
    Ref<GameObject> firstRef = &first;
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < 1000; ++i) refs.push_back(&w.createObject("o" + std::to_string(i)));
    EXPECT_EQ(firstRef.get(), &first);
    Probe* last = refs.back()->AddComponent<Probe>();
    Ref<Probe> lastProbe = last;
    EXPECT_EQ(lastProbe.get(), last);
    EXPECT_EQ(resolveComponent(refs.back().id, 1), nullptr) << "past the object's components";
    EXPECT_EQ(resolveComponent(refs.back().id, -1), nullptr);
    GameObject* lastObject = refs.back().get();
    {
        World other;
        GameObject& stranger = other.createObject("stranger");
        EXPECT_FALSE(refs.back()) << "past the end of the other world's slots";
        EXPECT_FALSE(lastProbe);
        EXPECT_EQ(Ref<GameObject>(&stranger).get(), &stranger);
    }
    EXPECT_EQ(refs.back().get(), lastObject);
    EXPECT_EQ(lastProbe.get(), last);
    w.Destroy(*refs.back());
    frames(1);
    EXPECT_FALSE(lastProbe);
    GameObject& reused = w.createObject("reused");
    EXPECT_EQ(reused.id().index, lastProbe.id.index);
    EXPECT_FALSE(lastProbe) << "a new object in the slot is not the old handle's";
}

TEST_F(WorldTest, DelayedDestroyWaitsGameTime) {
    Probe& p = probe("x", "x");
    w.awakePending();
    Ref<GameObject> obj = &p.gameObject();
    w.Destroy(p.gameObject(), 2.0f);
    frames(119);
    EXPECT_TRUE(obj);
    frames(1);
    EXPECT_FALSE(obj);
}

TEST_F(WorldTest, DestroyRunsDisableAndDestroyOnChildrenToo) {
    Probe& parent = probe("parent", "p");
    GameObject& child = w.createObject("child", &parent.gameObject());
    child.AddComponent<Probe>()->tag = "c";
    w.awakePending();
    frames(1);
    g_log.clear();
    Ref<GameObject> childRef = &child;
    w.Destroy(parent.gameObject());
    frames(1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:update", "c:update", "p:disable", "c:disable", "p:destroy",
                                               "c:destroy"}));
}

struct RoutineCase {
    float timeScale;
    int framesRun;
    int expectedTicks;
};

class RoutineScale : public WorldTest, public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(RoutineScale, WaitsCountGameSeconds) {
    GameObject& o = w.createObject("t");
    Ticker* t = o.AddComponent<Ticker>();
    w.awakePending();
    w.time().timeScale = GetParam().timeScale;
    t->StartRoutine(t->Tick());
    frames(GetParam().framesRun);
    EXPECT_EQ(t->ticks, GetParam().expectedTicks);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScale,
                         ::testing::Values(RoutineCase{1.0f, 59, 0}, RoutineCase{1.0f, 60, 1},
                                           RoutineCase{1.0f, 600, 10}, RoutineCase{2.0f, 30, 1},
                                           RoutineCase{2.0f, 300, 10}, RoutineCase{0.0f, 600, 0}));

// One wait of each kind; `done` turns true when the routine is past it.
class Waiter : public Component {
    LH_COMPONENT(Waiter)
public:
    bool done = false;
    bool open = false;  // the condition of the Until wait
    Routine Wait(WaitKind kind, double amount) {
        switch (kind) {
            case WaitKind::GameSeconds:
                co_await WaitSeconds(amount);
                break;
            case WaitKind::RealSeconds:
                co_await WaitRealSeconds(amount);
                break;
            case WaitKind::Frames:
                co_await NextFrame{static_cast<int>(amount)};
                break;
            default:
                co_await WaitUntil{[this] { return open; }};
                break;
        }
        done = true;
    }
};

struct WaitCase {
    WaitKind kind;
    double amount;
    float timeScale;
    int framesToEnd;  // the frame in which the routine goes past its wait (counted from its start)
};

class RoutineWaits : public WorldTest, public ::testing::WithParamInterface<WaitCase> {};

// Each kind of wait runs on its own clock: game seconds stand still at time scale 0, real seconds and
// frames do not, a condition is asked every frame.
TEST_P(RoutineWaits, EachWaitEndsOnItsOwnClock) {
    const WaitCase& c = GetParam();
    Waiter* wt = w.createObject("w").AddComponent<Waiter>();
    w.awakePending();
    w.time().timeScale = c.timeScale;
    wt->StartRoutine(wt->Wait(c.kind, c.amount));
    for (int frame = 1; frame <= c.framesToEnd; ++frame) {
        if (c.kind == WaitKind::Until && frame == c.framesToEnd) wt->open = true;
        EXPECT_FALSE(wt->done) << "before frame " << frame;
        frames(1);
    }
    EXPECT_TRUE(wt->done);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RoutineWaits,
                         ::testing::Values(WaitCase{WaitKind::GameSeconds, 1.0, 0.5f, 120},
                                           WaitCase{WaitKind::RealSeconds, 1.0, 0.0f, 60},
                                           WaitCase{WaitKind::RealSeconds, 0.5, 3.0f, 30},
                                           WaitCase{WaitKind::Frames, 3, 0.0f, 3},
                                           WaitCase{WaitKind::Until, 0, 0.0f, 5}));

TEST_F(WorldTest, RoutinesEndWithDeactivationAndStop) {
    GameObject& o = w.createObject("t");
    Ticker* t = o.AddComponent<Ticker>();
    w.awakePending();
    t->StartRoutine(t->Tick());
    frames(60);
    EXPECT_EQ(t->ticks, 1);
    o.SetActive(false);
    o.SetActive(true);
    frames(120);
    EXPECT_EQ(t->ticks, 1);
    t->StartRoutine(t->Tick());
    t->StopAllRoutines();
    frames(120);
    EXPECT_EQ(t->ticks, 1);
}

// Which steps and routines ran, in order.
std::vector<int> g_ran;

// A per-frame step that says which one ran; an armed one destroys its victim and runs a whole frame from
// inside its own step.
class Stepper : public Component {
    LH_COMPONENT(Stepper)
public:
    int id = 0;
    GameObject* victim = nullptr;
    void OnUpdate() override {
        g_ran.push_back(id);
        if (victim) {
            world().Destroy(*std::exchange(victim, nullptr));
            world().step(kStep);
        }
    }
};
class EarlyStepper : public Stepper {
    LH_COMPONENT(EarlyStepper)
};

// Components come, go, are switched off and on and their objects hidden and shown, in a seeded mix: each
// frame the steps that run are exactly those of the active and enabled ones, in execution order, then in
// creation order; a component whose destroy was asked still steps in that frame.
TEST_F(WorldTest, PerFrameStepsFollowCreationDestroysAndSwitchesInExecutionOrder) {
    ClassRegistry::instance().setOrder<EarlyStepper>(-5);
    struct Made {
        Stepper* c;
        int id;
        bool early;
        bool live = true;
    };
    std::vector<Made> made;
    std::mt19937 rng(7);
    int nextId = 0;
    auto make = [&] {
        const bool early = rng() % 3 == 0;
        GameObject& o = w.createObject("s");
        Stepper* c = early ? o.AddComponent<EarlyStepper>() : o.AddComponent<Stepper>();
        c->id = nextId;
        made.push_back({c, nextId++, early});
    };
    for (int i = 0; i < 20; ++i) make();
    w.awakePending();
    for (int round = 0; round < 300; ++round) {
        std::vector<Made*> live;
        for (Made& m : made)
            if (m.live) live.push_back(&m);
        const unsigned op = rng() % 10;
        Made* destroyed = nullptr;
        if (op < 3 || live.size() < 4) {
            for (unsigned n = 1 + rng() % 3; n > 0; --n) make();
            w.awakePending();
        } else if (op < 6) {
            destroyed = live[rng() % live.size()];
            w.Destroy(destroyed->c->gameObject());
        } else if (op < 8) {
            Stepper* c = live[rng() % live.size()]->c;
            c->SetEnabled(!c->enabled());
        } else {
            GameObject& o = live[rng() % live.size()]->c->gameObject();
            o.SetActive(!o.activeSelf());
        }
        std::vector<const Made*> order;
        for (const Made& m : made)
            if (m.live && m.c->enabled() && m.c->gameObject().activeSelf()) order.push_back(&m);
        std::stable_sort(order.begin(), order.end(),
                         [](const Made* a, const Made* b) { return a->early && !b->early; });
        std::vector<int> expected;
        for (const Made* m : order) expected.push_back(m->id);
        g_ran.clear();
        frames(1);
        ASSERT_EQ(g_ran, expected) << "round " << round;
        if (destroyed) destroyed->live = false;
    }
}

// A frame run from inside a step frees an object the outer frame's walk still lists: the outer walk must pass
// over it rather than step a freed component.
TEST_F(WorldTest, AFrameInsideAStepFreesWhatTheOuterFrameHasNotReachedYet) {
    ClassRegistry::instance().setOrder<EarlyStepper>(-5);
    Stepper* a = w.createObject("a").AddComponent<EarlyStepper>();
    Stepper* b = w.createObject("b").AddComponent<Stepper>();
    a->id = 1;
    b->id = 2;
    w.awakePending();
    frames(1);
    Ref<Stepper> bRef = b;
    a->victim = &b->gameObject();
    g_ran.clear();
    frames(1);
    EXPECT_EQ(g_ran, (std::vector<int>{1, 1, 2})) << "the outer frame, the inner one, and no more of b";
    EXPECT_FALSE(bRef);
    g_ran.clear();
    frames(1);
    EXPECT_EQ(g_ran, (std::vector<int>{1}));
}

// Routines that say which one ran, each frame (Loop), once (Once), or once and then stop every routine of
// their owner, themselves included (Stopper: the -1 must never show).
class Looper : public Component {
    LH_COMPONENT(Looper)
public:
    Routine Loop(int id) {
        for (;;) {
            co_await NextFrame();
            g_ran.push_back(id);
        }
    }
    Routine Once(int id) {
        co_await NextFrame();
        g_ran.push_back(id);
    }
    Routine Stopper(int id) {
        co_await NextFrame();
        g_ran.push_back(id);
        StopAllRoutines();
        co_await NextFrame();
        g_ran.push_back(-1);
    }
};

// Many owners start, finish and stop routines in a seeded mix, and some owners are deactivated or destroyed
// and replaced: each frame the routines still running must run in the order they were started, and a stop
// must end exactly its owner's routines, also those started long before (entries are compacted meanwhile).
TEST_F(WorldTest, StoppingRoutinesEndsExactlyTheOwnersAndKeepsTheOrderOfTheRest) {
    enum Kind { kLoop, kOnce, kStopper };
    struct Started {
        int owner, id;
        Kind kind;
        bool live = true;
    };
    constexpr int kOwners = 12;
    std::vector<Looper*> owners;
    for (int k = 0; k < kOwners; ++k) owners.push_back(w.createObject("owner").AddComponent<Looper>());
    w.awakePending();
    std::vector<Started> model;
    auto stopOwner = [&](int k) {
        for (Started& s : model)
            if (s.owner == k) s.live = false;
    };
    std::mt19937 rng(20);
    int nextId = 0;
    for (int round = 0; round < 400; ++round) {
        const int k = static_cast<int>(rng() % kOwners);
        const unsigned op = rng() % 20;
        Looper& o = *owners[k];
        bool destroyed = false;
        if (op < 6) {
            o.StartRoutine(o.Loop(nextId));
            model.push_back({k, nextId++, kLoop});
        } else if (op < 12) {
            o.StartRoutine(o.Once(nextId));
            model.push_back({k, nextId++, kOnce});
        } else if (op < 14) {
            o.StartRoutine(o.Stopper(nextId));
            model.push_back({k, nextId++, kStopper});
        } else if (op < 17) {
            o.StopAllRoutines();
            stopOwner(k);
        } else if (op < 19) {
            o.gameObject().SetActive(false);
            o.gameObject().SetActive(true);
            stopOwner(k);
        } else {
            w.Destroy(o.gameObject());  // its routines run once more: the object goes at the frame's end
            destroyed = true;
        }

        std::vector<int> expected;
        for (Started& s : model) {
            if (!s.live) continue;
            expected.push_back(s.id);
            if (s.kind == kOnce) s.live = false;
            if (s.kind == kStopper) stopOwner(s.owner);
        }
        g_ran.clear();
        frames(1);
        ASSERT_EQ(g_ran, expected) << "round " << round;
        if (destroyed) {
            stopOwner(k);
            owners[k] = w.createObject("owner").AddComponent<Looper>();
            w.awakePending();
        }
    }
}

TEST_F(WorldTest, InvokeCallsAnOperationByNameAfterGameDelay) {
    GameObject& o = w.createObject("t");
    Ticker* t = o.AddComponent<Ticker>();
    w.awakePending();
    t->Invoke("Ping", 0.5f);
    frames(29);
    EXPECT_EQ(t->calls, 0);
    frames(1);
    EXPECT_EQ(t->calls, 1);
    EXPECT_TRUE(World::callOp(*t, "Ping"));
    EXPECT_FALSE(World::callOp(*t, "NoSuchOperation"));
    EXPECT_EQ(t->calls, 2);
}

TEST_F(WorldTest, AnOperationOfSeveralArgumentsTakesThemInOrderAndDefaultsWhatIsMissing) {
    GameObject& o = w.createObject("t");
    Ticker* t = o.AddComponent<Ticker>();
    auto set = World::findOp(*t, "Set");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->args,
              (std::vector<ArgKind>{ArgKind::Int, ArgKind::Float, ArgKind::Bool, ArgKind::String}));
    EXPECT_EQ(set->arg, ArgKind::None);  // no binding can pass all four
    set->call(*t, {OpArg{3}, OpArg{2}, OpArg{true}, OpArg{std::string("x")}});  // an int passes as a float
    EXPECT_EQ(t->level, 3);
    EXPECT_EQ(t->rate, 2.0f);
    EXPECT_TRUE(t->loud);
    EXPECT_EQ(t->tag, "x");
    // What a delayed call or a one-argument caller gives: the first, the rest at their defaults.
    EXPECT_TRUE(World::callOp(*t, "Set", OpArg{7}));
    EXPECT_EQ(t->level, 7);
    EXPECT_EQ(t->rate, 0.0f);
    EXPECT_FALSE(t->loud);
    EXPECT_EQ(t->tag, "");
    auto ping = World::findOp(*t, "Ping");
    ASSERT_TRUE(ping);
    EXPECT_TRUE(ping->args.empty());
}

TEST_F(WorldTest, CloneRemapsReferencesInsideTheTemplateAndKeepsOthers) {
    GameObject& target = w.createObject("target");
    GameObject& tpl = w.createObject("Enemy", nullptr, /*asTemplate=*/true);
    GameObject& part = w.createObject("part", &tpl);
    Probe* partProbe = part.AddComponent<Probe>();
    Holder* h = tpl.AddComponent<Holder>();
    h->inside = &part;
    h->outside = &target;
    h->probe = partProbe;
    h->list = {&part, &target};
    w.awakePending();

    EXPECT_EQ(w.FindObjectOfType<Holder>(true), nullptr);  // templates are not in the scene
    GameObject& clone = w.Instantiate(tpl, glm::vec3(1, 2, 3));
    EXPECT_EQ(clone.name, "Enemy(Clone)");
    Holder* ch = clone.GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    GameObject* clonePart = clone.child(0);
    ASSERT_NE(clonePart, nullptr);
    EXPECT_EQ(ch->inside.get(), clonePart);
    EXPECT_EQ(ch->outside.get(), &target);
    EXPECT_EQ(ch->probe.get(), clonePart->GetComponent<Probe>());
    EXPECT_EQ(ch->list[0].get(), clonePart);
    EXPECT_EQ(ch->list[1].get(), &target);
    EXPECT_EQ(clone.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(w.FindObjectOfType<Holder>(), ch);
    EXPECT_EQ(g_log, (std::vector<std::string>{"probe:create", "probe:enable"}));  // the clone's part woke
}

// A part known to its holder by an interface rather than by its class.
class Pingable {
public:
    static constexpr const char* kClassName = "Pingable";
    virtual ~Pingable() = default;
    virtual std::string name() const = 0;
};
class PingPart : public Probe, public Pingable {
    LH_COMPONENT(PingPart)
public:
    std::string name() const override { return gameObject().name; }
};
class PingHolder : public Component {
    LH_COMPONENT(PingHolder)
public:
    InterfaceRef<Pingable> part;
    void Describe(Visitor& v) override { v.field("part", part); }
};

// An interface handle remembers its cross-cast; a clone's copy, rewritten to the clone's own part, and a
// handle whose part is destroyed must not answer with the template's.
TEST_F(WorldTest, InterfaceHandlesFollowTheirCloneAndTheirPartsEnd) {
    GameObject& tpl = w.createObject("Holder", nullptr, /*asTemplate=*/true);
    GameObject& part = w.createObject("part", &tpl);
    PingPart* tplPart = part.AddComponent<PingPart>();
    PingHolder* h = tpl.AddComponent<PingHolder>();
    h->part = tplPart;
    w.awakePending();
    ASSERT_EQ(h->part.get(), static_cast<Pingable*>(tplPart));  // the template's cast is made and kept

    GameObject& clone = w.Instantiate(tpl, glm::vec3(0));
    PingHolder* ch = clone.GetComponent<PingHolder>();
    ASSERT_NE(ch, nullptr);
    PingPart* clonePart = clone.child(0)->GetComponent<PingPart>();
    EXPECT_EQ(ch->part.get(), static_cast<Pingable*>(clonePart));
    EXPECT_EQ(h->part.get(), static_cast<Pingable*>(tplPart));

    w.Destroy(*clone.child(0));
    frames(1);
    EXPECT_EQ(ch->part.get(), nullptr);
    EXPECT_FALSE(ch->part);
    EXPECT_EQ(h->part.get(), static_cast<Pingable*>(tplPart));
}

// activeInHierarchy is cached between changes: each way the answer can change must be seen right after it,
// even by an object that asked just before.
TEST_F(WorldTest, ActiveInHierarchyFollowsEveryChangeAboveAnObject) {
    GameObject& top = w.createObject("top");
    GameObject& mid = w.createObject("mid", &top);
    GameObject& low = w.createObject("low", &mid);
    GameObject& hidden = w.createObject("hidden");
    hidden.SetActive(false);
    w.awakePending();
    EXPECT_TRUE(low.activeInHierarchy());

    top.SetActive(false);
    EXPECT_FALSE(low.activeInHierarchy()) << "a grandparent switched off";
    top.SetActive(true);
    EXPECT_TRUE(low.activeInHierarchy());

    w.setParent(mid, &hidden);
    EXPECT_FALSE(low.activeInHierarchy()) << "moved under a hidden object";
    w.setParent(mid, nullptr);
    EXPECT_TRUE(low.activeInHierarchy());

    // A clone of a hidden template part starts hidden, its children with it.
    GameObject& tpl = w.createObject("tpl", nullptr, /*asTemplate=*/true);
    GameObject& part = w.createObject("part", &tpl);
    w.createObject("leaf", &part);
    part.SetActive(false);
    GameObject& clone = w.Instantiate(tpl, glm::vec3(0));
    ASSERT_NE(clone.child(0), nullptr);
    ASSERT_NE(clone.child(0)->child(0), nullptr);
    EXPECT_TRUE(clone.activeInHierarchy());
    EXPECT_FALSE(clone.child(0)->child(0)->activeInHierarchy());

    // The hidden parent goes: the child it held is destroyed with it, others keep their answer.
    GameObject& orphanParent = w.createObject("orphanParent");
    GameObject& kept = w.createObject("kept", &orphanParent);
    EXPECT_TRUE(kept.activeInHierarchy());
    orphanParent.SetActive(false);
    EXPECT_FALSE(kept.activeInHierarchy());
    w.Destroy(orphanParent);
    frames(1);
    EXPECT_TRUE(low.activeInHierarchy());

    // Another world's objects are not this one's: the answer is asked of the current world.
    {
        World other;
        GameObject& stranger = other.createObject("stranger");
        EXPECT_TRUE(stranger.activeInHierarchy());
    }
    w.makeCurrent();
    EXPECT_TRUE(low.activeInHierarchy());
    mid.SetActive(false);
    EXPECT_FALSE(low.activeInHierarchy());
}

TEST_F(WorldTest, ReloadKeepsTheSurvivorAndRemovesItsDuplicate) {
    int builds = 0;
    w.setSceneBuilder([&](World& world, int) {
        ++builds;
        world.createObject("wallet").AddComponent<Keeper>();
        world.createObject("level").AddComponent<Probe>()->tag = "scene";
    });
    w.loadSceneNow(0);
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    Ref<Probe> oldProbe = w.FindObjectOfType<Probe>();
    frames(1);
    w.LoadScene(0);
    frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(Keeper::instance, first);
    EXPECT_EQ(w.FindObjectsOfType<Keeper>(true).size(), 1u);
    EXPECT_FALSE(oldProbe);
    EXPECT_NE(w.FindObjectOfType<Probe>(), nullptr);
}

TEST_F(WorldTest, FindsWithAndWithoutInactiveObjects) {
    Probe& a = probe("a", "a");
    Probe& b = probe("b", "b");
    a.gameObject().SetActive(false);
    w.awakePending();
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &b);
    EXPECT_EQ(w.FindObjectOfType<Probe>(true), &a);
    EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(w.FindObjectsOfType<Probe>(true).size(), 2u);
}

TEST_F(WorldTest, TimeTracksScaledAndUnscaledSteps) {
    w.time().timeScale = 2.0f;
    frames(60);
    EXPECT_NEAR(w.time().time, 2.0, 1e-9);
    EXPECT_NEAR(w.time().unscaledTime, 1.0, 1e-9);
    EXPECT_FLOAT_EQ(w.time().deltaTime, static_cast<float>(2.0 * kStep));
    EXPECT_EQ(w.time().frameCount, 60);
}

}  // namespace

// Services are looked up through a remembered answer: it must follow a replaced or removed service at once,
// and never carry over to another world, nor to a new world made where a destroyed one was.
TEST(WorldServices, EveryLookUpSeesTheCurrentServiceOfItsOwnWorld) {
    struct Clock {
        int id;
    };
    Clock a{1}, b{2};
    World second;
    auto first = std::make_unique<World>();  // made and dropped after `second`: worlds nest
    first->setService(&a);
    EXPECT_EQ(first->service<Clock>(), &a);
    EXPECT_EQ(second.service<Clock>(), nullptr);
    second.setService(&b);
    EXPECT_EQ(first->service<Clock>(), &a);
    EXPECT_EQ(second.service<Clock>(), &b);
    first->setService(&b);
    EXPECT_EQ(first->service<Clock>(), &b);
    first->setService<Clock>(nullptr);
    EXPECT_EQ(first->service<Clock>(), nullptr);
    first->setService(&a);
    EXPECT_EQ(first->service<Clock>(), &a);
    for (int i = 0; i < 4; ++i) {  // new worlds, likely at the address just freed
        first.reset();
        first = std::make_unique<World>();
        EXPECT_EQ(first->service<Clock>(), nullptr);
        first->setService(&a);
    }
}
