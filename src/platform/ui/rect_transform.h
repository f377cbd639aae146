// Where a UI element sits on the screen. Layouts are written in reference pixels of a 1080x2340 portrait
// screen and scaled to the real one; every coordinate here has its origin at the top-left and y growing
// downward, like the touch positions: anchor (0,0) is a parent's top-left corner, (1,1) its bottom-right.
// Fields are glm::vec3 because scene values are; z is unused.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace lh {

class GameObject;

// How reference pixels map to screen pixels. The scale follows the width (match 0), the height (match 1),
// or a blend between them taken in log space, so that a screen twice as wide and half as tall keeps scale 1
// at match 0.5. Portrait phones differ mostly in height, so the default matches the width: a row of buttons
// that fits 1080 reference pixels fits every screen, and anchors take up the extra height.
struct CanvasScaler {
    glm::vec2 referenceResolution{1080.0f, 2340.0f};
    float matchWidthOrHeight = 0.0f;

    // Screen pixels per reference pixel; 1 for a degenerate screen or reference.
    float scaleFactor(glm::vec2 screenSize) const;
    // The screen measured in reference pixels.
    glm::vec2 canvasSize(glm::vec2 screenSize) const;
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
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};      // fraction of this rectangle that anchoredPosition places
    glm::vec3 anchoredPosition{0.0f};      // pivot offset from the anchors' reference point, reference px
    glm::vec3 sizeDelta{100.0f, 100.0f, 0.0f};  // size beyond the anchors' span, reference px

    void Describe(Visitor& v) override;

    // In screen pixels, for a screen of `screenSize`.
    glm::vec4 ScreenRect(glm::vec2 screenSize, const CanvasScaler& scaler = {}) const;
    // In reference pixels, inside a screen that measures `canvasSize` reference pixels.
    glm::vec4 CanvasRect(glm::vec2 canvasSize) const;
    // This rectangle's size in reference pixels, on the current world's screen with its Ui's scaler
    // (1080x2340 and the default scaler when the world has none).
    glm::vec2 Size() const;

    RectTransform* parentRect() const;
};

}  // namespace lh
