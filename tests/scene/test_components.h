// Small components for the scene tests: one field of every kind the loader reads, a button that
// holds a binding, the operations a binding can reach, and a class with its own scene check.
#pragma once

#include <string>
#include <vector>

#include "engine/binding.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace scenetest {

using namespace lh;

enum class Mood { Calm, Angry, Gone };

// A plain table row.
struct Row {
    int level = 0;
    float price = 0;
    std::string label;
    void Describe(Visitor& v) {
        v.field("level", level, {.required = true});
        v.field("price", price);
        v.field("label", label);
    }
};

// The operations a binding can call, and what they were called with.
class Target : public Component {
    LH_COMPONENT(Target)
public:
    std::string label;
    int opened = -1;
    float speed = 0;
    bool flag = false;
    std::string said;
    int closes = 0;

    void Open(int tab) { opened = tab; }
    void SetSpeed(float s) { speed = s; }
    void Toggle(bool on) { flag = on; }
    void Say(std::string text) { said = std::move(text); }
    void Close() { ++closes; }
    void Place(int tab, float s) { opened = tab, speed = s; }

    void Describe(Visitor& v) override {
        v.field("label", label);
        v.field("opened", opened, {.hidden = true});
        v.field("speed", speed, {.hidden = true});
        v.op("Open", &Target::Open);
        v.op("SetSpeed", &Target::SetSpeed);
        v.op("Toggle", &Target::Toggle);
        v.op("Say", &Target::Say);
        v.op("Close", &Target::Close);
        v.op("Place", &Target::Place);
    }
};

// Every kind of field the loader reads, with the constraints it checks.
class Knobs : public Component {
    LH_COMPONENT(Knobs)
public:
    int need = 0;
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    glm::vec3 v3{0};
    glm::vec4 v4{0};
    Mood mood = Mood::Calm;
    OpArg arg;
    std::vector<int> ints;
    std::vector<Row> rows;
    Row row;
    Ref<GameObject> obj;
    Ref<Target> target;
    std::vector<Ref<GameObject>> points;
    int ticks = 0;  // runtime state

    void Describe(Visitor& v) override {
        v.field("need", need, {.required = true});
        v.field("b", b);
        v.field("i", i);
        v.field("f", f);
        v.field("d", d);
        v.field("s", s);
        v.field("v3", v3);
        v.field("v4", v4);
        v.field("mood", mood);
        v.field("arg", arg);
        v.field("ints", ints);
        v.field("rows", rows, {.minSize = 2, .note = "at least two rows"});
        v.field("row", row);
        v.field("obj", obj);
        v.field("target", target);
        v.field("points", points, {.minSize = 2, .note = "at least two spawn points"});
        v.field("ticks", ticks, {.hidden = true});
    }
};

// A button-like widget: pressing it invokes its binding.
class Press : public Component {
    LH_COMPONENT(Press)
public:
    Binding onClick;
    std::vector<Binding> more;
    void Describe(Visitor& v) override {
        v.field("onClick", onClick);
        v.field("more", more);
    }
};

// References for the cloning tests: one inside its own template, one out into the scene.
class Holder : public Component {
    LH_COMPONENT(Holder)
public:
    Ref<GameObject> inside;
    Ref<Target> outside;
    Ref<Holder> self;
    void Describe(Visitor& v) override {
        v.field("inside", inside);
        v.field("outside", outside);
        v.field("self", self);
    }
};

// A rule across two fields, checked by the class itself.
class Ranged : public Component {
    LH_COMPONENT(Ranged)
public:
    int low = 0;
    int high = 0;
    void Describe(Visitor& v) override {
        v.field("low", low);
        v.field("high", high);
    }
    static std::string ValidateScene(const Ranged& r) {
        return r.low <= r.high
                   ? ""
                   : "low (" + std::to_string(r.low) + ") is above high (" + std::to_string(r.high) + ")";
    }
};

// Class-wide values, as the game keeps across reloads.
class Tally : public Component {
    LH_COMPONENT(Tally)
public:
    static int wins;
    static float rate;
    static void DescribeStatics(Visitor& v) {
        v.field("wins", wins);
        v.field("rate", rate);
    }
    static void ResetStatics() {
        wins = 0;
        rate = 0.5f;
    }
};
inline int Tally::wins = 0;
inline float Tally::rate = 0.5f;

inline void RegisterTestClasses() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<Target>();
    r.add<Knobs>();
    r.add<Press>();
    r.add<Holder>();
    r.add<Ranged>();
    r.add<Tally>();
}

}  // namespace scenetest
