#include "platform/ui/ui.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

Log& logOf(const World* w) {
    Log* log = w ? w->service<Log>() : nullptr;
    return log ? *log : defaultLog();
}

// Widgets that catch a tap at their rectangle; whether they act on it is decided by their control.
bool takesTaps(const Component& c) {
    if (!c.isActiveAndEnabled()) return false;
    if (dynamic_cast<const Button*>(&c) || dynamic_cast<const Toggle*>(&c)) return true;
    if (auto* img = dynamic_cast<const Image*>(&c)) return img->raycastTarget;
    if (auto* txt = dynamic_cast<const Text*>(&c)) return txt->raycastTarget;
    return false;
}

Component* enabledControlOn(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get())) return c.get();
    }
    return nullptr;
}

bool interactable(const Component& c) {
    if (auto* b = dynamic_cast<const Button*>(&c)) return b->interactable;
    if (auto* t = dynamic_cast<const Toggle*>(&c)) return t->interactable;
    return false;
}

void collect(GameObject& o, bool includeInactive, std::vector<GameObject*>& out) {
    if (o.isDestroyed() || (!includeInactive && !o.activeSelf())) return;
    out.push_back(&o);
    for (size_t i = 0; i < o.children().size(); ++i)
        if (GameObject* c = o.child(i)) collect(*c, includeInactive, out);
}

glm::vec4 grown(const glm::vec4& r, float minSide) {
    float w = std::max(r.z, minSide), h = std::max(r.w, minSide);
    return glm::vec4(r.x - (w - r.z) * 0.5f, r.y - (h - r.w) * 0.5f, w, h);
}

// Half a pixel inside the rectangle, so the point hit-tests as the rectangle's own.
glm::vec2 clampInto(glm::vec2 p, const glm::vec4& r) {
    return glm::clamp(p, glm::vec2(r.x, r.y) + 0.5f, glm::vec2(r.x + r.z, r.y + r.w) - 0.5f);
}

}  // namespace

void Ui::attach(World& world) {
    world_ = &world;
    world.setService<Ui>(this);
    world.addSystem(this);
}

void Ui::detach(World& world) {
    if (world.service<Ui>() == this) world.setService<Ui>(nullptr);
    world.removeSystem(this);
    if (world_ == &world) world_ = nullptr;
}

std::vector<Button*> Ui::AllButtons() {
    World* w = World::current();
    return w ? w->FindObjectsOfType<Button>(true) : std::vector<Button*>{};
}

std::vector<GameObject*> Ui::drawOrder(const World& world, bool includeInactive) {
    std::vector<GameObject*> out;
    for (GameObject* o : world.objects())
        if (!o->parent()) collect(*o, includeInactive, out);
    return out;
}

glm::vec2 Ui::screenSize() const {
    const World* w = world_ ? world_ : World::current();
    if (w)
        if (Screen* s = w->service<Screen>()) return s->size();
    return Screen::DefaultSize();
}

float Ui::screenDp() const {
    const World* w = world_ ? world_ : World::current();
    if (w)
        if (Screen* s = w->service<Screen>()) return s->dp();
    return Screen::kDefaultDp;
}

std::optional<glm::vec4> Ui::screenRectOf(const GameObject& obj) const {
    auto* rt = obj.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    return rt->ScreenRect(screenSize(), scaler);
}

std::optional<glm::vec2> Ui::centreOf(const GameObject& obj) const {
    auto r = screenRectOf(obj);
    if (!r) return std::nullopt;
    return RectCentre(*r);
}

Component* Ui::hitTest(glm::vec2 point) const {
    const World* w = world_ ? world_ : World::current();
    if (!w) return nullptr;
    glm::vec2 screen = screenSize();
    GameObject* top = nullptr;
    for (GameObject* o : drawOrder(*w)) {
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt || !RectContains(rt->ScreenRect(screen, scaler), point)) continue;
        for (const auto& c : o->components())
            if (takesTaps(*c)) {
                top = o;
                break;
            }
    }
    if (!top) return nullptr;
    // The tap goes to the nearest enabled control from the widget up; a disabled one is passed over,
    // a non-interactable one swallows the tap.
    for (GameObject* o = top; o; o = o->parent())
        if (Component* c = enabledControlOn(*o)) return interactable(*c) ? c : nullptr;
    return nullptr;
}

glm::vec2 Ui::landFinger(int fingerId, glm::vec2 point, float dp) {
    reaches_.erase(fingerId);
    const World* w = world_ ? world_ : World::current();
    if (!w || hitTest(point)) return point;
    const float minSide = kMinTargetDp * dp;
    float best = std::numeric_limits<float>::infinity();
    std::optional<Reach> led;
    auto consider = [&](Component& c) {
        if (!c.isActiveAndEnabled()) return;
        auto r = screenRectOf(c.gameObject());
        if (!r || r->z <= 0 || r->w <= 0) return;
        glm::vec4 area = grown(*r, minSide);
        if (!RectContains(area, point)) return;
        glm::vec2 onIt = clampInto(point, *r);
        float d = glm::distance(point, onIt);
        // Covered controls (by a panel, another control, or a widget of their own that blocks) are skipped:
        // the landing point must press this very control.
        if (d >= best || hitTest(onIt) != &c) return;
        best = d;
        led = Reach{*r, area};
    };
    for (Button* b : w->FindObjectsOfType<Button>()) consider(*b);
    for (Toggle* t : w->FindObjectsOfType<Toggle>()) consider(*t);
    if (!led) return point;
    reaches_[fingerId] = *led;
    return clampInto(point, led->target);
}

glm::vec2 Ui::placeFinger(int fingerId, glm::vec2 point) const {
    auto it = reaches_.find(fingerId);
    if (it != reaches_.end() && RectContains(it->second.area, point)) return clampInto(point, it->second.target);
    return point;
}

glm::vec2 Ui::liftFinger(int fingerId, glm::vec2 point) {
    glm::vec2 at = placeFinger(fingerId, point);
    reaches_.erase(fingerId);
    return at;
}

bool Ui::activate(Component& control) {
    if (!control.isActiveAndEnabled() || !interactable(control)) return false;
    ++presses_;
    if (auto* b = dynamic_cast<Button*>(&control)) {
        b->Press();
        return true;
    }
    if (auto* t = dynamic_cast<Toggle*>(&control)) {
        t->SetIsOn(!t->isOn());
        return true;
    }
    --presses_;
    return false;
}

void Ui::reportBadBinding(const GameObject& owner, const Binding& b) {
    if (!reported_.insert(b.call).second) return;
    logOf(world_ ? world_ : World::current()).warn("UI '" + owner.name + "': nothing answers the call " + b.call);
}

void Ui::onPhase(Phase phase, World& world) {
    if (phase != Phase::Input) return;
    world_ = &world;
    Input* input = world.service<Input>();
    if (!input) return;
    if (input->appliedFrame() != world.time().frameCount && !warnedOrder_) {
        warnedOrder_ = true;
        logOf(&world).warn("Ui reads input before the Input system has run this frame; add Input first");
    }
    // A tap presses the control it went down on, if it is also the one under the finger when it lifts.
    for (const Touch& t : input->endedTouches()) {
        auto it = pressedBy_.find(t.fingerId);
        if (it == pressedBy_.end()) continue;
        RefBase ref = it->second;
        pressedBy_.erase(it);
        if (ref.isNull()) continue;
        Component* control = resolveComponent(ref.id, ref.slot);
        if (control && hitTest(t.position) == control) activate(*control);
    }
    for (const Touch& t : input->touches()) {
        if (t.phase != TouchPhase::Began) continue;
        Component* c = hitTest(t.startPosition);  // where it went down, even if it moved within the frame
        pressedBy_[t.fingerId] = c ? c->selfRef() : RefBase{};
    }
}

void registerUiClasses(ClassRegistry& r) {
    r.add<RectTransform>();
    r.add<LandscapeRect>();
    r.add<UiScaler>();
    r.add<FitOnScreen>();
    r.add<Text>();
    r.add<Image>();
    r.add<ProgressBar>();
    r.add<Toggle>();
    r.add<Button>();
}

}  // namespace lh
