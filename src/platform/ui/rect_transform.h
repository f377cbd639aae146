// Where a UI element sits on the screen. Layouts are written in reference pixels of a 1080x2340 portrait
// screen and scaled to the real one; every coordinate here has its origin at the top-left and y growing
// downward, like the touch positions: anchor (0,0) is a parent's top-left corner, (1,1) its bottom-right.
// A landscape canvas may place an element elsewhere (LandscapeRect); the scene picks its scaling (UiScaler).
// Fields are glm::vec3 because scene values are; z is unused.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/component.h"

namespace lh {

class GameObject;

// Counts the making, copying and freeing of the components that decide where taps land (RectTransform,
// FitOnScreen), so that a list of the UI's widgets knows when it must be rebuilt. One member of each.
class WidgetTally {
public:
    WidgetTally();
    WidgetTally(const WidgetTally&);
    WidgetTally& operator=(const WidgetTally&) { return *this; }
    ~WidgetTally();
    // Grows on every such change; never the same value twice in a process. The engine runs on one thread.
    static uint64_t Generation();
};

// How reference pixels map to screen pixels. The scale follows the width (match 0), the height (match 1),
// or a blend between them taken in log space, so that a screen twice as wide and half as tall keeps scale 1
// at match 0.5. Portrait phones differ mostly in height, so the default matches the width: a row of buttons
// that fits 1080 reference pixels fits every screen, and anchors take up the extra height.
// With `expand` the scale is the smaller of the two sides' ratios instead, so the whole reference layout
// fits every screen (a 4:3 tablet gets a wider canvas, a 16:9 phone a slightly wider one). With
// `turnWithScreen` a portrait reference is turned for a landscape screen (and the reverse), so the short
// sides are compared with each other.
struct CanvasScaler {
    glm::vec2 referenceResolution{1080.0f, 2340.0f};
    float matchWidthOrHeight = 0.0f;
    bool expand = false;
    bool turnWithScreen = false;

    // Screen pixels per reference pixel; 1 for a degenerate screen or reference.
    float scaleFactor(glm::vec2 screenSize) const;
    // The screen measured in reference pixels.
    glm::vec2 canvasSize(glm::vec2 screenSize) const;
};

// The five placement fields of a rectangle.
struct RectPlacement {
    glm::vec3 anchorMin{0.5f, 0.5f, 0.0f};
    glm::vec3 anchorMax{0.5f, 0.5f, 0.0f};
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};
    glm::vec3 anchoredPosition{0.0f};
    glm::vec3 sizeDelta{100.0f, 100.0f, 0.0f};
};

// Rectangles are (x, y, width, height) with (x, y) the top-left corner.
bool RectContains(const glm::vec4& rect, glm::vec2 point);
glm::vec2 RectCentre(const glm::vec4& rect);

// The rectangle follows its nearest ancestor with a RectTransform (objects without one in between are
// skipped), or the whole screen. It is not moved by the object's Transform. A negative computed size
// reads as 0.
class RectTransform : public Component {
    LH_COMPONENT(RectTransform)
public:
    glm::vec3 anchorMin{0.5f, 0.5f, 0.0f};  // fractions of the parent, from its top-left
    glm::vec3 anchorMax{0.5f, 0.5f, 0.0f};
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};  // fraction of this rectangle that anchoredPosition places
    glm::vec3 anchoredPosition{0.0f};   // pivot offset from the anchors' reference point, reference px
    glm::vec3 sizeDelta{100.0f, 100.0f, 0.0f};  // size beyond the anchors' span, reference px

    void Describe(Visitor& v) override;

    // In screen pixels, for a screen of `screenSize`.
    glm::vec4 ScreenRect(glm::vec2 screenSize, const CanvasScaler& scaler = {}) const;
    // In reference pixels, inside a screen that measures `canvasSize` reference pixels.
    glm::vec4 CanvasRect(glm::vec2 canvasSize) const;
    // How much FitOnScreen panels on this object or above it shrink it (1: not at all), on that canvas.
    float FitScale(glm::vec2 canvasSize) const;
    // This rectangle's size in reference pixels, on the current world's screen with its Ui's scaler
    // (1080x2340 and the default scaler when the world has none).
    glm::vec2 Size() const;

    RectTransform* parentRect() const;
    // The rectangle as the anchors place it inside a parent laid out at `parentLayout` (the whole canvas for
    // none), before any FitOnScreen shrinks it: what the layout of this object is, given its parent's.
    glm::vec4 LayoutWithin(const glm::vec4& parentLayout, glm::vec2 canvasSize) const;

private:
    WidgetTally tally_;
    // This object's placement on a canvas of `canvasSize`: its LandscapeRect's on a landscape canvas.
    RectPlacement placementFor(glm::vec2 canvasSize) const;
    // The rectangle as the anchors place it, before any FitOnScreen shrinks it.
    glm::vec4 layoutRect(glm::vec2 canvasSize) const;
};

// Beside a window panel's RectTransform: a panel that reaches past the canvas less `margin` on a side (a tall
// window on a landscape screen) shrinks about its centre, with everything in it and its text, until it fits.
// Taps follow the shrunk rectangles.
class FitOnScreen : public Component {
    LH_COMPONENT(FitOnScreen)
public:
    float margin = 24.0f;  // reference px

    void Describe(Visitor& v) override;
    // The shrink for a panel laid out at `rect` on a canvas of `canvasSize`, at most 1.
    float factorFor(const glm::vec4& rect, glm::vec2 canvasSize) const;
    // `r` (a rectangle inside this panel) shrunk about the centre of the panel laid out at `box` by the
    // panel's factor; unchanged when the panel fits.
    glm::vec4 shrink(const glm::vec4& r, const glm::vec4& box, glm::vec2 canvasSize) const;

private:
    WidgetTally tally_;
};

// Beside a RectTransform: where the element sits instead while the canvas is wider than tall. Only the
// placement changes; the parent, the drawing order and everything the widget shows stay.
class LandscapeRect : public Component {
    LH_COMPONENT(LandscapeRect)
public:
    RectPlacement placement;

    void Describe(Visitor& v) override;
};

// On the canvas root: the scaling the scene's layouts are written for, given to the world's Ui service while
// enabled (the service's own default comes back when it is disabled).
class UiScaler : public Component {
    LH_COMPONENT(UiScaler)
public:
    glm::vec3 referenceResolution{1080.0f, 2340.0f, 0.0f};
    float matchWidthOrHeight = 0.0f;
    bool expand = false;
    bool turnWithScreen = false;

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    CanvasScaler scaler() const;
};

}  // namespace lh
