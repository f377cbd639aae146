/*
 * Turns anchor-based layouts into rectangles, first in reference pixels on a scaled canvas, then
 * in screen pixels. A rectangle is laid out by recursion from its topmost ancestor down, ignoring
 * any shrinking; CanvasRect then applies the fitting panels from the object upwards, and
 * ScreenRect multiplies the result by the canvas scale. Nothing is cached, so each query walks the
 * parent chain again and sees the current fields. The only state shared here is a process-wide
 * counter that moves when tallied components are made, copied or freed.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {
// Starts at 1, so a remembered 0 never matches a real generation.
uint64_t widgetGeneration = 1;
}  // namespace

WidgetTally::WidgetTally() {
    ++widgetGeneration;
}
// A copy is one more widget, so it counts like a new one; assignment creates none and leaves the
// counter alone.
WidgetTally::WidgetTally(const WidgetTally&) {
    ++widgetGeneration;
}
WidgetTally::~WidgetTally() {
    ++widgetGeneration;
}
uint64_t WidgetTally::Generation() {
    return widgetGeneration;
}

float CanvasScaler::scaleFactor(glm::vec2 screenSize) const {
    glm::vec2 ref = referenceResolution;
    // Written as a negated test so that a NaN side also ends up at scale 1.
    if (!(ref.x > 0 && ref.y > 0 && screenSize.x > 0 && screenSize.y > 0)) return 1.0f;
    // A 1080x2340 reference on a 2340x1080 screen becomes 2340x1080 and gives scale 1. A square
    // counts as portrait on both sides of the comparison.
    if (turnWithScreen && (screenSize.x > screenSize.y) != (ref.x > ref.y)) std::swap(ref.x, ref.y);
    if (expand) {
        float s = std::min(screenSize.x / ref.x, screenSize.y / ref.y);
        return std::isfinite(s) && s > 0 ? s : 1.0f;
    }
    // std::clamp would let a NaN through, so it is replaced by 0, the width match, first.
    float match = std::isnan(matchWidthOrHeight) ? 0.0f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logW = std::log2(screenSize.x / ref.x);
    float logH = std::log2(screenSize.y / ref.y);
    // For a 2160x1170 screen and a 1080x2340 reference the logs are 1 and -1; match 0.5 blends
    // them to 0, which is scale 1.
    float s = std::exp2(logW + (logH - logW) * match);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

glm::vec2 CanvasScaler::canvasSize(glm::vec2 screenSize) const {
    glm::vec2 s = glm::max(screenSize, glm::vec2(0.0f));
    return s / scaleFactor(screenSize);
}

bool RectContains(const glm::vec4& rect, glm::vec2 point) {
    // The right and bottom edges are excluded, so a point on the border of two adjoining
    // rectangles belongs to just one.
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.z && point.y < rect.y + rect.w;
}

glm::vec2 RectCentre(const glm::vec4& rect) {
    return glm::vec2(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
}

void RectTransform::Describe(Visitor& v) {
    v.field("anchorMin", anchorMin);
    v.field("anchorMax", anchorMax);
    v.field("pivot", pivot);
    v.field("anchoredPosition", anchoredPosition);
    v.field("sizeDelta", sizeDelta);
}

void LandscapeRect::Describe(Visitor& v) {
    v.field("anchorMin", placement.anchorMin);
    v.field("anchorMax", placement.anchorMax);
    v.field("pivot", placement.pivot);
    v.field("anchoredPosition", placement.anchoredPosition);
    v.field("sizeDelta", placement.sizeDelta);
}

void UiScaler::Describe(Visitor& v) {
    v.field("referenceResolution", referenceResolution);
    v.field("matchWidthOrHeight", matchWidthOrHeight);
    v.field("expand", expand);
    v.field("turnWithScreen", turnWithScreen);
}

CanvasScaler UiScaler::scaler() const {
    CanvasScaler s;
    s.referenceResolution = glm::vec2(referenceResolution);
    s.matchWidthOrHeight = matchWidthOrHeight;
    s.expand = expand;
    s.turnWithScreen = turnWithScreen;
    return s;
}

void UiScaler::OnEnable() {
    // The service gets a copy, so a field changed afterwards has no effect on it until this runs
    // again.
    if (Ui* ui = world().service<Ui>()) ui->scaler = scaler();
}

void UiScaler::OnDisable() {
    // Restores the defaults, not whatever scaler was set before OnEnable.
    if (Ui* ui = world().service<Ui>()) ui->scaler = CanvasScaler{};
}

RectPlacement RectTransform::placementFor(glm::vec2 canvasSize) const {
    // A square canvas uses the portrait placement, as does an object whose LandscapeRect is
    // disabled.
    if (canvasSize.x > canvasSize.y)
        if (const LandscapeRect* l = gameObject().GetComponent<LandscapeRect>(); l && l->enabled())
            return l->placement;
    return RectPlacement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
}

RectTransform* RectTransform::parentRect() const {
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* r = o->GetComponent<RectTransform>()) return r;
    return nullptr;
}

void FitOnScreen::Describe(Visitor& v) {
    v.field("margin", margin);
}

float FitOnScreen::factorFor(const glm::vec4& rect, glm::vec2 canvasSize) const {
    // Shrinking about the centre, each half of the panel must stay within the margin of its side.
    float m = std::isfinite(margin) ? std::max(margin, 0.0f) : 0.0f;
    glm::vec2 c = RectCentre(rect);
    // Distance from the centre to the nearer margin line on each axis. A panel 1500 high centred
    // on a 1080 high canvas with margin 24 has room 516 against a half of 750, so the factor is
    // 0.688.
    glm::vec2 room = glm::min(c - glm::vec2(m), canvasSize - glm::vec2(m) - c);
    glm::vec2 half = glm::vec2(rect.z, rect.w) * 0.5f;
    if (!(room.x > 0.0f && room.y > 0.0f))
        return 1.0f;  // its centre is off the canvas: nothing sensible to do
    float f = 1.0f;
    if (half.x > room.x) f = std::min(f, room.x / half.x);
    if (half.y > room.y) f = std::min(f, room.y / half.y);
    return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

glm::vec4 FitOnScreen::shrink(const glm::vec4& r, const glm::vec4& box, glm::vec2 canvasSize) const {
    const float f = factorFor(box, canvasSize);
    if (f >= 1.0f) return r;
    const glm::vec2 c = RectCentre(box);
    return glm::vec4(c + (glm::vec2(r.x, r.y) - c) * f, r.z * f, r.w * f);
}

glm::vec4 RectTransform::CanvasRect(glm::vec2 canvasSize) const {
    glm::vec4 r = layoutRect(canvasSize);
    // Each fitting panel on the way up shrinks this rectangle about the panel's own centre, innermost first.
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        const FitOnScreen* fit = o->GetComponent<FitOnScreen>();
        const RectTransform* rt = fit && fit->enabled() ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        // The panel's box is its unshrunk layout, because outer panels have not been applied to r
        // yet at this point; they follow in later turns.
        r = fit->shrink(r, rt->layoutRect(canvasSize), canvasSize);
    }
    return r;
}

// Must pick the same panels as CanvasRect, so that this product equals the shrink its rectangle
// received.
float RectTransform::FitScale(glm::vec2 canvasSize) const {
    float s = 1.0f;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        const FitOnScreen* fit = o->GetComponent<FitOnScreen>();
        const RectTransform* rt = fit && fit->enabled() ? o->GetComponent<RectTransform>() : nullptr;
        if (rt) s *= fit->factorFor(rt->layoutRect(canvasSize), canvasSize);
    }
    return s;
}

glm::vec4 RectTransform::layoutRect(glm::vec2 canvasSize) const {
    glm::vec4 parent = glm::vec4(0.0f, 0.0f, canvasSize.x, canvasSize.y);
    if (RectTransform* p = parentRect()) parent = p->layoutRect(canvasSize);
    return LayoutWithin(parent, canvasSize);
}

glm::vec4 RectTransform::LayoutWithin(const glm::vec4& parent, glm::vec2 canvasSize) const {
    const RectPlacement p = placementFor(canvasSize);
    glm::vec2 origin(parent.x, parent.y);
    glm::vec2 span(parent.z, parent.w);
    glm::vec2 aMin = origin + glm::vec2(p.anchorMin) * span;
    glm::vec2 aMax = origin + glm::vec2(p.anchorMax) * span;
    // With anchors 0 to 1 across a 1080 wide parent and sizeDelta -40 the width is 1040; with
    // pivot 0.5 and no offset the left edge lands at 20.
    glm::vec2 size = glm::max(aMax - aMin + glm::vec2(p.sizeDelta), glm::vec2(0.0f));
    glm::vec2 pv(p.pivot);
    glm::vec2 pivotPoint = aMin + (aMax - aMin) * pv + glm::vec2(p.anchoredPosition);
    glm::vec2 topLeft = pivotPoint - size * pv;
    return glm::vec4(topLeft, size);
}

glm::vec4 RectTransform::ScreenRect(glm::vec2 screenSize, const CanvasScaler& scaler) const {
    float s = scaler.scaleFactor(screenSize);
    // Position and size both scale, since the canvas and the screen share the top-left origin.
    return CanvasRect(scaler.canvasSize(screenSize)) * s;
}

glm::vec2 RectTransform::Size() const {
    glm::vec2 screen = Screen::DefaultSize();
    CanvasScaler scaler;
    if (World* w = World::current()) {
        if (Screen* sc = w->service<Screen>()) screen = sc->size();
        if (Ui* ui = w->service<Ui>()) scaler = ui->scaler;
    }
    glm::vec4 r = CanvasRect(scaler.canvasSize(screen));
    return glm::vec2(r.z, r.w);
}

}  // namespace lh
