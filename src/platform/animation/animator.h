// Animation controllers and renderers as the game drives them: named triggers, flags, integers and floats
// on an Animator, and the material a Renderer shows. There is no state machine here: the controller keeps
// what was fired and when, and the renderer turns that into a walk cycle, a swing or a fall.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace lh {

struct AnimatorBool {
    std::string name;
    bool value = false;
    void Describe(Visitor& v) {
        v.field("name", name, {.required = true});
        v.field("value", value);
    }
};

struct AnimatorInt {
    std::string name;
    int value = 0;
    void Describe(Visitor& v) {
        v.field("name", name, {.required = true});
        v.field("value", value);
    }
};

struct AnimatorFloat {
    std::string name;
    float value = 0.0f;
    void Describe(Visitor& v) {
        v.field("name", name, {.required = true});
        v.field("value", value);
    }
};

struct AnimatorTriggerCount {
    std::string name;
    int count = 0;
    void Describe(Visitor& v) {
        v.field("name", name);
        v.field("count", count);
    }
};

// Triggers are remembered by frame number: "this frame" is the world frame in progress (or the one just
// completed, between steps), "last frame" the one before it. This needs no per-frame sweep, so the record
// reads the same whether it is looked at during a step or after it.
// Parameters change also while the component is disabled; the renderer only animates an enabled one.
class Animator : public Component {
    LH_COMPONENT(Animator)
public:
    std::string controller;  // the animation set the renderer plays, e.g. "enemy"; scene data
    std::vector<AnimatorBool> bools;
    std::vector<AnimatorInt> integers;
    std::vector<AnimatorFloat> floats;

    Animator() = default;
    // A clone starts with the parameters of its original and an empty record.
    Animator(const Animator& o)
        : Component(o), controller(o.controller), bools(o.bools), integers(o.integers), floats(o.floats) {}

    void Describe(Visitor& v) override;

    void SetTrigger(const std::string& name);
    // Cancels a trigger fired in this frame; it stays counted.
    void ResetTrigger(const std::string& name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // false when never set
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;  // 0 when never set
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // 0 when never set

    // ---- the record of what was fired ----
    std::vector<std::string> firedThisFrame() const;
    std::vector<std::string> firedLastFrame() const;
    bool firedThisFrame(std::string_view name) const;
    int triggerCount(std::string_view name) const;
    int totalTriggers() const;
    const std::string& lastTrigger() const { return lastTrigger_; }
    // Game seconds since the last trigger fired; infinity when none has.
    double timeSinceLastTrigger() const;

private:
    void rollTo(long long frame);
    long long nowFrame() const;

    std::vector<AnimatorTriggerCount> counts_;
    std::string lastTrigger_;
    double lastTriggerTime_ = -std::numeric_limits<double>::infinity();
    std::vector<std::string> current_;   // fired in frame currentFrame_
    std::vector<std::string> previous_;  // fired in frame currentFrame_ - 1
    long long currentFrame_ = std::numeric_limits<long long>::min();
};

// Which material a mesh shows. `materials` names the renderer's own set; `material` is the one shown and
// may be any name, as game code hands over materials from its own lists (an enemy's hit flash).
class Renderer : public Component {
    LH_COMPONENT(Renderer)
public:
    std::vector<std::string> materials;
    std::string material;
    glm::vec4 color{1.0f};

    Renderer() = default;
    Renderer(const Renderer& o)
        : Component(o), materials(o.materials), material(o.material), color(o.color) {}

    void Describe(Visitor& v) override;
    void OnCreate() override;

    void SetMaterial(const std::string& name);
    // Picks from `materials`; an index outside the list changes nothing and returns false.
    bool SetMaterialIndex(int index);
    // Index of the shown material in `materials`, -1 when it is not one of them.
    int materialIndex() const;
    int materialSwaps() const { return swaps_; }

private:
    int swaps_ = 0;
};

class ClassRegistry;
// Registers Animator and Renderer with the class registry. Safe to call more than once.
void registerAnimationClasses(ClassRegistry& r);

}  // namespace lh
