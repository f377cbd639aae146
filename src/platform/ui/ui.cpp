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

void hashTexts(const GameObject& o, size_t& h) {
    if (o.isDestroyed() || !o.activeSelf()) return;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->enabled())
            h = h * 1099511628211ull ^ std::hash<std::string>{}(t->text);
    for (size_t i = 0; i < o.children().size(); ++i)
        if (const GameObject* c = o.child(i)) hashTexts(*c, h);
}

// Two controls in the same place: each one's centre on the other. A window's button that shows over a
// HUD control, or a screen that follows another, is not one control taking another's place.
bool samePlace(const glm::vec4& a, const glm::vec4& b) {
    return RectContains(a, RectCentre(b)) && RectContains(b, RectCentre(a));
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

bool Ui::addWidgets(GameObject& o, int up, int rectUp, size_t childIndex) const {
    const int at = static_cast<int>(widgets_.size());
    Widget wd;
    wd.obj = &o;
    wd.id = o.id();
    wd.up = up;
    wd.rectUp = rectUp;
    wd.childIndex = childIndex;
    wd.rect = o.GetComponent<RectTransform>();
    wd.fit = o.GetComponent<FitOnScreen>();
    widgets_.push_back(wd);
    bool keep = wd.rect != nullptr;
    const int below = wd.rect ? at : rectUp;
    for (size_t i = 0; i < o.children().size(); ++i)
        if (GameObject* c = o.child(i)) keep = addWidgets(*c, at, below, i) || keep;
    if (!keep) widgets_.resize(static_cast<size_t>(at));  // nothing below draws: drop the whole branch
    return keep;
}

bool Ui::widgetsIntact(const World& world) const {
    // Entries come parents first, so each parent is known to be alive and in place when its children are
    // looked at. A live object's children are live (a freed child leaves its parent's list), and an object
    // is in exactly one parent's list: finding the id at its old place proves it alive, the same object
    // (ids carry a generation) and still under that parent in the same order among the listed siblings.
    for (const Widget& wd : widgets_) {
        if (wd.up < 0) {
            if (world.get(wd.id) != wd.obj || wd.obj->parent()) return false;
            continue;
        }
        const auto& siblings = widgets_[static_cast<size_t>(wd.up)].obj->children();
        if (wd.childIndex >= siblings.size() || siblings[wd.childIndex] != wd.id) return false;
    }
    return true;
}

const std::vector<Ui::Widget>& Ui::widgets(const World& world) const {
    if (widgetsWorld_ == &world && widgetsGeneration_ == WidgetTally::Generation() && widgetsIntact(world))
        return widgets_;
    widgets_.clear();
    for (GameObject* o : world.objects())
        if (!o->parent()) addWidgets(*o, -1, -1, 0);
    bySerial_.clear();
    for (size_t i = 0; i < widgets_.size(); ++i)
        if (widgets_[i].rect) bySerial_.push_back(static_cast<int>(i));
    std::stable_sort(bySerial_.begin(), bySerial_.end(),
                     [this](int a, int b) { return widgets_[a].obj->serial() < widgets_[b].obj->serial(); });
    widgetsWorld_ = &world;
    widgetsGeneration_ = WidgetTally::Generation();
    return widgets_;
}

void Ui::layoutWidgets() const {
    const glm::vec2 screen = screenSize();
    const float s = scaler.scaleFactor(screen);
    const glm::vec2 canvas = scaler.canvasSize(screen);
    const glm::vec4 whole(0.0f, 0.0f, canvas.x, canvas.y);
    const size_t n = widgets_.size();
    shown_.assign(n, 0);
    layout_.resize(n);
    screen_.resize(n);
    // Entries come parents first, so a shown entry finds its parent's answers (and every ancestor is shown)
    // already worked out. The arithmetic is RectTransform::ScreenRect's, step for step.
    for (size_t i = 0; i < n; ++i) {
        const Widget& wd = widgets_[i];
        const GameObject& o = *wd.obj;
        shown_[i] = !o.isDestroyed() && o.activeSelf() && (wd.up < 0 || shown_[static_cast<size_t>(wd.up)]);
        if (!shown_[i] || !wd.rect) continue;
        layout_[i] =
            wd.rect->LayoutWithin(wd.rectUp < 0 ? whole : layout_[static_cast<size_t>(wd.rectUp)], canvas);
        glm::vec4 r = layout_[i];
        for (int j = static_cast<int>(i); j >= 0; j = widgets_[static_cast<size_t>(j)].up) {
            const Widget& a = widgets_[static_cast<size_t>(j)];
            if (!a.fit || !a.fit->enabled() || !a.rect) continue;
            r = a.fit->shrink(r, layout_[static_cast<size_t>(j)], canvas);
        }
        screen_[i] = r * s;
    }
}

Component* Ui::hitTest(glm::vec2 point) const {
    const World* w = world_ ? world_ : World::current();
    if (!w) return nullptr;
    widgets(*w);
    layoutWidgets();
    GameObject* top = nullptr;
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (!shown_[i] || !widgets_[i].rect || !RectContains(screen_[i], point)) continue;
        for (const auto& c : widgets_[i].obj->components())
            if (takesTaps(*c)) {
                top = widgets_[i].obj;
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
    // Every control in creation order, buttons before toggles, as the world lists them. One without a
    // RectTransform has no rectangle to reach, so the widgets' list holds every candidate.
    widgets(*w);
    std::vector<Button*> buttons;
    std::vector<Toggle*> toggles;
    for (int i : bySerial_) {
        const GameObject& o = *widgets_[static_cast<size_t>(i)].obj;
        if (o.isTemplate() || o.isDestroyed() || !o.activeInHierarchy()) continue;
        for (const auto& c : o.components()) {
            if (auto* b = dynamic_cast<Button*>(c.get())) buttons.push_back(b);
            if (auto* t = dynamic_cast<Toggle*>(c.get())) toggles.push_back(t);
        }
    }
    for (Button* b : buttons) consider(*b);
    for (Toggle* t : toggles) consider(*t);
    if (!led) return point;
    reaches_[fingerId] = *led;
    return clampInto(point, led->target);
}

glm::vec2 Ui::placeFinger(int fingerId, glm::vec2 point) const {
    auto it = reaches_.find(fingerId);
    if (it != reaches_.end() && RectContains(it->second.area, point))
        return clampInto(point, it->second.target);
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
    lastPressed_ = control.selfRef();
    lastPressedFace_ = faceOf(control);
    lastPressedRect_ = screenRectOf(control.gameObject()).value_or(glm::vec4(0.0f));
    lastPressAt_ = now_;
    // What already stood in its place (under a window's button, say) has not changed when the press uncovers
    // it.
    besidePressed_.clear();
    if (const World* w = world_ ? world_ : World::current()) {
        widgets(*w);
        layoutWidgets();
        for (size_t i = 0; i < widgets_.size(); ++i) {
            if (!shown_[i] || !widgets_[i].rect || widgets_[i].obj == &control.gameObject()) continue;
            if (Component* c = enabledControlOn(*widgets_[i].obj);
                c && samePlace(screen_[i], lastPressedRect_))
                besidePressed_.push_back(c->selfRef());
        }
    }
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

size_t Ui::faceOf(const Component& control) {
    size_t h = 0;
    hashTexts(control.gameObject(), h);
    return h;
}

bool Ui::settling(const Component& control) const {
    if (now_ - lastPressAt_ >= kSettleSeconds || lastPressed_.isNull()) return false;
    const Component* pressed = resolveComponent(lastPressed_.id, lastPressed_.slot);
    if (!pressed) return false;  // freed (a scene load is no change under a finger)
    if (pressed == &control) return faceOf(control) != lastPressedFace_;
    if (pressed->gameObject().activeInHierarchy()) return false;
    for (const RefBase& r : besidePressed_)
        if (r.id == control.selfRef().id) return false;
    auto r = screenRectOf(control.gameObject());
    return r && samePlace(*r, lastPressedRect_);
}

float Ui::settled(const Component& control) const {
    if (!settling(control)) return 1.0f;
    return static_cast<float>(std::clamp((now_ - lastPressAt_) / kSettleSeconds, 0.0, 1.0));
}

void Ui::reportBadBinding(const GameObject& owner, const Binding& b) {
    if (!reported_.insert(b.call).second) return;
    logOf(world_ ? world_ : World::current())
        .warn("UI '" + owner.name + "': nothing answers the call " + b.call);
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
    now_ = world.time().unscaledTime;
    // A tap presses the control it went down on, if it is also the one under the finger when it lifts and
    // it still says what it said when the finger went down.
    for (const Touch& t : input->endedTouches()) {
        auto it = pressedBy_.find(t.fingerId);
        if (it == pressedBy_.end()) continue;
        Held held = it->second;
        pressedBy_.erase(it);
        if (held.control.isNull()) continue;
        Component* control = resolveComponent(held.control.id, held.control.slot);
        if (control && hitTest(t.position) == control && faceOf(*control) == held.texts) activate(*control);
    }
    for (const Touch& t : input->touches()) {
        if (t.phase != TouchPhase::Began) continue;
        Component* c = hitTest(t.startPosition);  // where it went down, even if it moved within the frame
        pressedBy_[t.fingerId] = c && !settling(*c) ? Held{c->selfRef(), faceOf(*c)} : Held{};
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
