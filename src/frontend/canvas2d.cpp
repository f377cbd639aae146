/*
 * Turns shapes into triangles appended to one shared vertex list. Filled shapes and lines reduce
 * to an outline handed to fillConvex, which adds the soft edge, while arcs and glyph quads build
 * their own triangles. Both routes end in emit, where each triangle is cut against the clip
 * regions set beforehand. Solids and text share one vertex format because vertex() points solids
 * at a filled texel and glyph() then replaces the texture coordinates and threshold. RadialRegions
 * builds pie-shaped clip regions with the same edge clipper that emit uses.
 */
#include "frontend/canvas2d.h"

#include <algorithm>
#include <cmath>

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979f;

float cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum, halved. With y down, a positive result means the points run clockwise on screen:
// (0,0), (1,0), (1,1), (0,1) gives +1.
float signedArea(std::span<const glm::vec2> p) {
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) a += cross2(p[i], p[(i + 1) % p.size()]);
    return 0.5f * a;
}

uint8_t byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A cut made by clipping needs every attribute blended, not just the position, or a soft edge
// would change its fade and a glyph its texels along the cut.
UiVertex lerp(const UiVertex& a, const UiVertex& b, float t) {
    UiVertex v;
    v.pos = a.pos + (b.pos - a.pos) * t;
    v.uv = a.uv + (b.uv - a.uv) * t;
    for (int i = 0; i < 4; ++i)
        v.rgba[i] =
            static_cast<uint8_t>(std::lround(a.rgba[i] + (static_cast<float>(b.rgba[i]) - a.rgba[i]) * t));
    v.edge = a.edge + (b.edge - a.edge) * t;
    return v;
}

// Keeps the part of `poly` on the inner side of the edge p0->p1 of a region wound with sign `orient`.
void clipEdge(std::vector<UiVertex>& poly, glm::vec2 p0, glm::vec2 p1, float orient) {
    std::vector<UiVertex> out;
    out.reserve(poly.size() + 2);
    // Positive on the inner side whichever way the region is wound, since orient flips the sign
    // for a negative area.
    auto side = [&](glm::vec2 q) { return cross2(p1 - p0, q - p0) * orient; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const UiVertex& a = poly[i];
        const UiVertex& b = poly[(i + 1) % poly.size()];
        float sa = side(a.pos), sb = side(b.pos);
        // A point exactly on the edge counts as inside, so shapes that only touch the border keep
        // their corners.
        if (sa >= 0) out.push_back(a);
        // One end is inside and the other strictly outside here, so sa - sb cannot be zero. With
        // sa = 3 and sb = -1 the cut lies at t = 0.75 of the way from a to b.
        if ((sa >= 0) != (sb >= 0)) out.push_back(lerp(a, b, sa / (sa - sb)));
    }
    poly.swap(out);
}

// The count grows with the square root of the radius, which keeps the gap between chord and true
// arc about constant. A full circle of radius 16 gets ceil(6.283 * 4 * 0.9) = 23 segments.
int arcSegments(float radius, float sweep) {
    return std::clamp(
        static_cast<int>(std::ceil(std::fabs(sweep) * std::sqrt(std::max(radius, 1.0f)) * 0.9f)), 2, 64);
}

}  // namespace

UiVertex Canvas2D::vertex(glm::vec2 p, const glm::vec4& color, float alphaScale) const {
    UiVertex v;
    v.pos = p;
    v.uv = solid_;
    v.rgba[0] = byte(color.r);
    v.rgba[1] = byte(color.g);
    v.rgba[2] = byte(color.b);
    v.rgba[3] = byte(color.a * alphaScale);
    v.edge = 0.5f;
    return v;
}

void Canvas2D::emit(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    if (clip_.empty()) {
        out_.insert(out_.end(), {a, b, c});
        return;
    }
    // The triangle is cut afresh for each region and the pieces are added up, so regions should
    // not overlap: their common part would be emitted twice.
    for (const ConvexRegion& r : clip_) {
        // A degenerate region contributes nothing, so a clip list holding only such regions hides
        // the shape instead of turning clipping off.
        if (r.size() < 3) continue;
        std::vector<UiVertex> poly{a, b, c};
        float orient = signedArea(r) >= 0 ? 1.0f : -1.0f;
        for (size_t i = 0; i < r.size() && poly.size() >= 3; ++i)
            clipEdge(poly, r[i], r[(i + 1) % r.size()], orient);
        // A triangle cut by convex edges stays convex, so a fan from its first point covers it.
        for (size_t i = 1; i + 1 < poly.size(); ++i) out_.insert(out_.end(), {poly[0], poly[i], poly[i + 1]});
    }
}

void Canvas2D::fillConvex(std::span<const glm::vec2> input, const glm::vec4& color) {
    if (color.a <= 0.0f) return;
    std::vector<glm::vec2> p;
    p.reserve(input.size());
    for (glm::vec2 q : input) {
        // One NaN or infinite point drops the whole shape, before it can spread into its
        // neighbours' normals.
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
        // Nearly coincident neighbours are merged because normalizing a zero-length edge below
        // would divide by zero. The loop that follows does the same for closing points that repeat
        // the first.
        if (p.empty() || glm::distance(p.back(), q) > 1e-3f) p.push_back(q);
    }
    while (p.size() > 1 && glm::distance(p.front(), p.back()) <= 1e-3f) p.pop_back();
    if (p.size() < 3) return;
    float area = signedArea(p);
    if (std::fabs(area) < 1e-4f) return;
    // The outward normals below assume a positive area, so the other winding is reversed first.
    if (area < 0) std::reverse(p.begin(), p.end());
    // With y down and a positive area, the outside of edge e lies at (e.y, -e.x).
    const size_t n = p.size();
    std::vector<glm::vec2> inner(n), outer(n);
    const float h = kFeather * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 e0 = p[i] - p[(i + n - 1) % n], e1 = p[(i + 1) % n] - p[i];
        glm::vec2 n0 = glm::normalize(glm::vec2(e0.y, -e0.x)), n1 = glm::normalize(glm::vec2(e1.y, -e1.x));
        glm::vec2 m = n0 + n1;
        float len = glm::length(m);
        // Normals that point in opposite directions cancel out and leave no bisector; the normal
        // of the outgoing edge stands in.
        m = len > 1e-4f ? m / len : n1;
        // Lengthens the corner offset so that both edges move by h. At a square corner the dot
        // product is 0.707 and the miter 1.414, which shifts the corner half a pixel on each axis.
        // The floor of 0.5 limits sharp tips to twice h.
        float miter = 1.0f / std::max(glm::dot(m, n1), 0.5f);
        inner[i] = p[i] - m * (h * miter);
        outer[i] = p[i] + m * (h * miter);
    }
    // Shapes thinner than the feather keep their centre line: the inset may fold, the fan still covers it.
    for (size_t i = 1; i + 1 < n; ++i)
        emit(vertex(inner[0], color), vertex(inner[i], color), vertex(inner[i + 1], color));
    // A skirt of quads fades from full alpha on the inner outline to zero on the outer one. The
    // two straddle the true outline, so the fade is centred on it.
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        UiVertex a = vertex(inner[i], color), b = vertex(inner[j], color);
        UiVertex c = vertex(outer[j], color, 0.0f), d = vertex(outer[i], color, 0.0f);
        emit(a, b, c);
        emit(a, c, d);
    }
}

void Canvas2D::fillRect(const glm::vec4& r, const glm::vec4& color) {
    const glm::vec2 pts[4] = {{r.x, r.y}, {r.x + r.z, r.y}, {r.x + r.z, r.y + r.w}, {r.x, r.y + r.w}};
    fillConvex(pts, color);
}

void Canvas2D::fillRoundRect(const glm::vec4& r, float radius, const glm::vec4& color) {
    if (r.z <= 0 || r.w <= 0) return;
    // Limiting the radius to half the shorter side keeps the corner centres from crossing; at that
    // limit a bar becomes a capsule, and fillConvex merges the points where two arcs meet.
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(r.z, r.w));
    if (radius < 0.5f) return fillRect(r, color);
    int seg = std::clamp(static_cast<int>(radius / 2.5f), 2, 10);
    std::vector<glm::vec2> pts;
    pts.reserve(static_cast<size_t>(4 * (seg + 1)));
    const glm::vec2 centres[4] = {{r.x + r.z - radius, r.y + radius},
                                  {r.x + r.z - radius, r.y + r.w - radius},
                                  {r.x + radius, r.y + r.w - radius},
                                  {r.x + radius, r.y + radius}};
    for (int c = 0; c < 4; ++c) {
        // Corners run clockwise from the top right, each starting a quarter turn after the last,
        // so the arcs join into one convex outline.
        float start = -0.5f * kPi + 0.5f * kPi * static_cast<float>(c);
        for (int i = 0; i <= seg; ++i) {
            float a = start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(seg);
            pts.push_back(centres[c] + glm::vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
    fillConvex(pts, color);
}

void Canvas2D::fillCircle(glm::vec2 c, float radius, const glm::vec4& color) {
    // Written as a negation so that a NaN radius is rejected too.
    if (!(radius > 0)) return;
    int seg = arcSegments(radius, 2.0f * kPi);
    std::vector<glm::vec2> pts(static_cast<size_t>(seg));
    for (int i = 0; i < seg; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(seg);
        pts[static_cast<size_t>(i)] = c + glm::vec2(std::cos(a), std::sin(a)) * radius;
    }
    fillConvex(pts, color);
}

void Canvas2D::strokeArc(glm::vec2 c, float radius, float a0, float a1, float width, const glm::vec4& color) {
    if (!(radius > 0) || !(width > 0) || color.a <= 0) return;
    int seg = arcSegments(radius + width, a1 - a0);
    const float h = kFeather * 0.5f;
    // Four radii bound three rings: a fade in, the solid band and a fade out. Radius 10 and width
    // 4 give 7.5, 8.5, 11.5 and 12.5. Only the two curved sides are softened; the ends of the arc
    // are cut straight.
    const float radii[4] = {radius - width * 0.5f - h, radius - width * 0.5f + h, radius + width * 0.5f - h,
                            radius + width * 0.5f + h};
    const float alpha[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < seg; ++i) {
        float t0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(seg);
        float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(seg);
        glm::vec2 d0(std::cos(t0), std::sin(t0)), d1(std::cos(t1), std::sin(t1));
        for (int k = 0; k < 3; ++k) {
            // A stroke wider than its radius allows would give negative radii, which would come
            // out on the far side of the centre.
            float ri = std::max(radii[k], 0.0f), ro = std::max(radii[k + 1], 0.0f);
            UiVertex a = vertex(c + d0 * ri, color, alpha[k]), b = vertex(c + d1 * ri, color, alpha[k]);
            UiVertex e = vertex(c + d1 * ro, color, alpha[k + 1]),
                     f = vertex(c + d0 * ro, color, alpha[k + 1]);
            emit(a, b, e);
            emit(a, e, f);
        }
    }
}

void Canvas2D::strokeLine(glm::vec2 a, glm::vec2 b, float width, const glm::vec4& color) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    // Also guards the division by len in the next step.
    if (len < 1e-4f || !(width > 0)) return;
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    const glm::vec2 pts[4] = {a + n, b + n, b - n, a - n};
    fillConvex(pts, color);
}

void Canvas2D::fillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& color) {
    const glm::vec2 pts[3] = {a, b, c};
    fillConvex(pts, color);
}

void Canvas2D::glyph(const glm::vec4& r, const glm::vec4& uv, const glm::vec4& color, float edge,
                     float shear) {
    auto v = [&](glm::vec2 p, glm::vec2 t) {
        UiVertex out = vertex(p, color);
        out.uv = t;
        out.edge = edge;
        return out;
    };
    // The slant is proportional to the height and moves only the top corners, so the baseline side
    // stays put: shear 0.2 on a 20 pixel quad shifts the top by 4.
    float s = shear * r.w;
    UiVertex tl = v({r.x + s, r.y}, {uv.x, uv.y}), tr = v({r.x + r.z + s, r.y}, {uv.z, uv.y});
    UiVertex br = v({r.x + r.z, r.y + r.w}, {uv.z, uv.w}), bl = v({r.x, r.y + r.w}, {uv.x, uv.w});
    emit(tl, tr, br);
    emit(tl, br, bl);
}

ConvexRegion RectRegion(const glm::vec4& r) {
    return {{r.x, r.y}, {r.x + r.z, r.y}, {r.x + r.z, r.y + r.w}, {r.x, r.y + r.w}};
}

std::vector<ConvexRegion> RadialRegions(const glm::vec4& r, float fraction) {
    std::vector<ConvexRegion> out;
    // No regions come back for zero, negative or NaN fractions. Given to setClip, an empty list
    // means no clipping, so a caller that wants nothing shown must skip the drawing itself.
    if (!(fraction > 0)) return out;
    if (fraction >= 1.0f) return {RectRegion(r)};
    glm::vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    // Far longer than the half diagonal, so the outer edges of a wedge lie beyond the rectangle
    // and only its two straight sides cut it.
    float reach = 2.0f * (r.z + r.w);
    // Clockwise on screen from 12 o'clock: angle 0 points up, y grows down.
    auto dir = [](float a) { return glm::vec2(std::sin(a), -std::cos(a)); };
    float end = fraction * 2.0f * kPi;
    // One wedge per quarter turn keeps each region convex even when the sweep passes half a turn.
    // A fraction of 0.3 gives a full quarter and a remainder of 0.05 of a turn; the small
    // tolerance avoids a sliver when rounding leaves end just past a quarter.
    for (float a = 0.0f; a < end - 1e-5f; a += 0.5f * kPi) {
        float b = std::min(a + 0.5f * kPi, end);
        ConvexRegion wedge{c, c + dir(a) * reach, c + dir(0.5f * (a + b)) * reach * 1.5f, c + dir(b) * reach};
        // Intersect with the rectangle so that each region stays small and convex.
        std::vector<UiVertex> poly;
        for (glm::vec2 p : wedge) {
            UiVertex v{};
            v.pos = p;
            poly.push_back(v);
        }
        ConvexRegion rect = RectRegion(r);
        float orient = signedArea(rect) >= 0 ? 1.0f : -1.0f;
        for (size_t i = 0; i < rect.size() && poly.size() >= 3; ++i)
            clipEdge(poly, rect[i], rect[(i + 1) % 4], orient);
        ConvexRegion clipped;
        for (const UiVertex& v : poly) clipped.push_back(v.pos);
        if (clipped.size() >= 3) out.push_back(std::move(clipped));
    }
    return out;
}

}  // namespace lh
