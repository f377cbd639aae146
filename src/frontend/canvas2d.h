// Flat 2D geometry for the UI pass: filled convex shapes, rounded rectangles, circles, arcs, lines and
// glyph quads, all as plain triangles of one vertex format, with a half-pixel soft edge so shapes need no
// multisampling. Everything may be clipped to a union of convex regions (the fill of an image).
// Coordinates are screen pixels, origin top-left, y down.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace lh {

struct UiVertex {
    glm::vec2 pos;
    glm::vec2 uv;
    uint8_t rgba[4];
    float edge;  // distance-field threshold: 0.5 regular text, lower for bold; solid shapes sample 1.0
};

// A convex polygon; points in either winding.
using ConvexRegion = std::vector<glm::vec2>;

class Canvas2D {
public:
    // `solidUv` is a texel of the atlas that reads fully inside (solid colour).
    Canvas2D(std::vector<UiVertex>& out, glm::vec2 solidUv) : out_(out), solid_(solidUv) {}

    // Following shapes are kept only where they fall inside one of the regions; empty: no clipping.
    void setClip(std::vector<ConvexRegion> regions) { clip_ = std::move(regions); }
    void clearClip() { clip_.clear(); }

    void fillConvex(std::span<const glm::vec2> points, const glm::vec4& color);
    void fillRect(const glm::vec4& rect, const glm::vec4& color);  // (x, y, w, h)
    void fillRoundRect(const glm::vec4& rect, float radius, const glm::vec4& color);
    void fillCircle(glm::vec2 centre, float radius, const glm::vec4& color);
    // Radians, 0 pointing right, growing clockwise on screen (y down).
    void strokeArc(glm::vec2 centre, float radius, float a0, float a1, float width, const glm::vec4& color);
    void strokeLine(glm::vec2 a, glm::vec2 b, float width, const glm::vec4& color);
    void fillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& color);
    // A textured quad: `rect` on screen, `uv` (u0, v0, u1, v1); `shear` slants the top to the right (italic).
    void glyph(const glm::vec4& rect, const glm::vec4& uv, const glm::vec4& color, float edge, float shear);

    std::vector<UiVertex>& vertices() { return out_; }
    glm::vec2 solidUv() const { return solid_; }

    // Width of the soft edge in pixels.
    static constexpr float kFeather = 1.0f;

private:
    UiVertex vertex(glm::vec2 p, const glm::vec4& color, float alphaScale = 1.0f) const;
    void emit(const UiVertex& a, const UiVertex& b, const UiVertex& c);

    std::vector<UiVertex>& out_;
    glm::vec2 solid_;
    std::vector<ConvexRegion> clip_;
};

// Rectangle helpers, (x, y, w, h).
ConvexRegion RectRegion(const glm::vec4& rect);
// The part of `rect` swept clockwise from 12 o'clock through `fraction` of a turn, as up to four convex
// wedges.
std::vector<ConvexRegion> RadialRegions(const glm::vec4& rect, float fraction);

}  // namespace lh
