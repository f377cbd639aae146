/*
 * Keeps animation parameters, a record of fired triggers and the shown material as plain data.
 * Parameters sit in lists searched by name: the first set adds an entry, and reading an unknown
 * name gives false or zero. Triggers use two lists, one for the latest frame that set or reset a
 * trigger and one for the frame before it. The lists shift only on such a call, so the readers
 * compare the stored frame number with the world's before they use one.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "engine/registry.h"
#include "engine/world.h"

namespace lh {

namespace {

// The pointer goes into the vector and holds only until an entry is added.
template <class P>
P* findParam(std::vector<P>& params, std::string_view name) {
    for (P& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

template <class P>
const P* findParam(const std::vector<P>& params, std::string_view name) {
    for (const P& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

template <class P, class V>
void setParam(std::vector<P>& params, std::string_view name, V value) {
    if (P* p = findParam(params, name)) {
        p->value = value;
        return;
    }
    P p;
    p.name = std::string(name);
    p.value = value;
    params.push_back(std::move(p));
}

}  // namespace

// ---------------------------------------------------------------- Animator

void Animator::Describe(Visitor& v) {
    v.field("controller", controller);
    v.field("bools", bools);
    v.field("integers", integers);
    v.field("floats", floats);
    v.field("triggerCounts", counts_, {.hidden = true});
    v.field("lastTrigger", lastTrigger_, {.hidden = true});
    v.op("SetTrigger", &Animator::SetTrigger);
    v.op("ResetTrigger", &Animator::ResetTrigger);
}

long long Animator::nowFrame() const {
    World* w = World::current();
    // Without a world, every trigger falls in frame 0.
    return w ? w->time().frameCount : 0;
}

// Makes current_ belong to `frame`. Triggers of frame 7 become previous_ when frame 8 rolls in; if
// the next roll is frame 10 instead, they are too old for either list and are discarded.
void Animator::rollTo(long long frame) {
    if (currentFrame_ == frame) return;
    if (currentFrame_ == frame - 1)
        previous_ = std::move(current_);
    else
        previous_.clear();
    // Also brings the moved-from vector back to a known empty state.
    current_.clear();
    currentFrame_ = frame;
}

void Animator::SetTrigger(const std::string& name) {
    rollTo(nowFrame());
    // A name fired twice in one frame is listed twice and counted twice.
    current_.push_back(name);
    if (AnimatorTriggerCount* c = findParam(counts_, name)) {
        ++c->count;
    } else {
        counts_.push_back(AnimatorTriggerCount{name, 1});
    }
    lastTrigger_ = name;
    World* w = World::current();
    lastTriggerTime_ = w ? w->time().time : 0.0;
}

void Animator::ResetTrigger(const std::string& name) {
    // Rolling first protects the older record: a reset in frame 8 would otherwise erase the name
    // from frame 7's triggers. The last trigger's name and time stay as they were.
    rollTo(nowFrame());
    current_.erase(std::remove(current_.begin(), current_.end(), name), current_.end());
}

// Bindings name parameters by their exact text, as the controllers' assets do.
void Animator::SetBool(std::string_view name, bool value) {
    setParam(bools, name, value);
}
bool Animator::GetBool(std::string_view name) const {
    const AnimatorBool* p = findParam(bools, name);
    return p && p->value;
}

void Animator::SetInteger(std::string_view name, int value) {
    setParam(integers, name, value);
}
int Animator::GetInteger(std::string_view name) const {
    const AnimatorInt* p = findParam(integers, name);
    return p ? p->value : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    setParam(floats, name, value);
}
float Animator::GetFloat(std::string_view name) const {
    const AnimatorFloat* p = findParam(floats, name);
    return p ? p->value : 0.0f;
}

std::vector<std::string> Animator::firedThisFrame() const {
    return currentFrame_ == nowFrame() ? current_ : std::vector<std::string>{};
}

std::vector<std::string> Animator::firedLastFrame() const {
    long long now = nowFrame();
    if (currentFrame_ == now) return previous_;
    // Nothing was set or reset in this frame yet, so the lists have not shifted and current_ still
    // holds last frame's triggers.
    if (currentFrame_ == now - 1) return current_;
    return {};
}

bool Animator::firedThisFrame(std::string_view name) const {
    return currentFrame_ == nowFrame() && std::find(current_.begin(), current_.end(), name) != current_.end();
}

int Animator::triggerCount(std::string_view name) const {
    const AnimatorTriggerCount* c = findParam(counts_, name);
    return c ? c->count : 0;
}

int Animator::totalTriggers() const {
    int n = 0;
    for (const AnimatorTriggerCount& t : counts_) n += t.count;
    return n;
}

double Animator::timeSinceLastTrigger() const {
    if (lastTrigger_.empty()) return std::numeric_limits<double>::infinity();
    World* w = World::current();
    // A trigger at 12.5 read at 14.0 gives 1.5.
    return (w ? w->time().time : 0.0) - lastTriggerTime_;
}

// ---------------------------------------------------------------- Renderer

void Renderer::Describe(Visitor& v) {
    v.field("materials", materials);
    v.field("material", material);
    v.field("color", color);
    v.op("SetMaterial", &Renderer::SetMaterial);
    v.op("SetMaterialIndex", &Renderer::SetMaterialIndex);
}

void Renderer::OnCreate() {
    // A material that is already set wins over the first of the list.
    if (material.empty() && !materials.empty()) material = materials.front();
}

void Renderer::SetMaterial(const std::string& name) {
    // Showing the same material again is no swap.
    if (name != material) ++swaps_;
    material = name;
}

bool Renderer::SetMaterialIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= materials.size()) return false;
    SetMaterial(materials[static_cast<size_t>(index)]);
    return true;
}

// A name listed twice gives its first index: with {a, b, a}, picking index 2 reads back as 0.
int Renderer::materialIndex() const {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == material) return static_cast<int>(i);
    return -1;
}

void registerAnimationClasses(ClassRegistry& r) {
    r.add<Animator>();
    r.add<Renderer>();
}

}  // namespace lh
