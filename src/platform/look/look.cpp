/*
 * Turns authored parts into drawable pieces with limb pivots and bounds, and derives tints and the
 * shadow radius. ValidateScene() is the strict side and describes the first bad part in words;
 * CompileLook() is the lenient side and substitutes defaults so that it can always produce a
 * result. compiled() caches that result, and shadowSize() measures the figure from the cached
 * bounds.
 */
#include "platform/look/look.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/registry.h"

namespace lh {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower() is undefined for negative values, which bytes above 0x7f are
    // where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The rightmost factor acts first. With (90, 0, 90) the roll takes up (0, 1, 0) to (-1, 0, 0) and
// the pitch about x leaves it there; pitching first would end at (0, 0, 1).
glm::quat eulerDegrees(const glm::vec3& e) {
    // Same order as object rotations in the scene file: roll about z, then pitch about x, then yaw about y.
    return glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Unit meshes span -0.5..0.5 on every axis; a piece's matrix places, turns and stretches one.
glm::mat4 pieceMatrix(const glm::vec3& centre, const glm::quat& rot, const glm::vec3& size) {
    // Scale acts first, so size is measured along the part's own axes, before it is turned.
    return glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(rot) * glm::scale(glm::mat4(1.0f), size);
}

void growBounds(CompiledLook& c, const glm::mat4& m, bool& first) {
    // The bits of i pick the corner: 5 is (0.5, -0.5, 0.5). Taking all eight keeps a turned piece
    // inside the bounds, though a round one may get a looser box than it fills.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
        // Starts from a real corner; growing from the default zeros would pull the origin into the
        // bounds of a figure that stands away from it.
        if (first) {
            c.boundsMin = c.boundsMax = p;
            first = false;
        } else {
            c.boundsMin = glm::min(c.boundsMin, p);
            c.boundsMax = glm::max(c.boundsMax, p);
        }
    }
}

}  // namespace

// On an unknown name `out` keeps its value, as in ParseLookLimb(). CompileLook() depends on this
// for its defaults.
bool ParseLookShape(std::string_view text, LookShape& out) {
    static constexpr std::pair<const char*, LookShape> kNames[] = {
        {"box", LookShape::Box},   {"sphere", LookShape::Sphere},   {"cylinder", LookShape::Cylinder},
        {"cone", LookShape::Cone}, {"capsule", LookShape::Capsule},
    };
    std::string l = lower(text);
    for (const auto& [name, shape] : kNames)
        if (l == name) {
            out = shape;
            return true;
        }
    return false;
}

bool ParseLookLimb(std::string_view text, LookLimb& out) {
    static constexpr std::pair<const char*, LookLimb> kNames[] = {
        {"", LookLimb::Body},
        {"body", LookLimb::Body},
        {"head", LookLimb::Head},
        {"leftleg", LookLimb::LeftLeg},
        {"rightleg", LookLimb::RightLeg},
        {"leftarm", LookLimb::LeftArm},
        {"rightarm", LookLimb::RightArm},
    };
    std::string l = lower(text);
    for (const auto& [name, limb] : kNames)
        if (l == name) {
            out = limb;
            return true;
        }
    return false;
}

void LookPart::Describe(Visitor& v) {
    v.field("shape", shape);
    v.field("offset", offset);
    v.field("size", size);
    v.field("rotation", rotation);
    v.field("color", color);
    v.field("limb", limb);
}

void LookTint::Describe(Visitor& v) {
    v.field("material", material, {.required = true});
    v.field("color", color);
}

void Look::Describe(Visitor& v) {
    v.field("parts", parts, {.required = true, .minSize = 1, .note = "a look needs at least one part"});
    v.field("shadowRadius", shadowRadius);
    v.field("tints", tints);
}

std::string Look::ValidateScene(const Look& look) {
    for (size_t i = 0; i < look.parts.size(); ++i) {
        const LookPart& p = look.parts[i];
        LookShape shape;
        LookLimb limb;
        if (!ParseLookShape(p.shape, shape))
            return "part " + std::to_string(i) + " has the shape '" + p.shape +
                   "'; shapes are box, sphere, cylinder, cone and capsule";
        if (!ParseLookLimb(p.limb, limb))
            return "part " + std::to_string(i) + " hangs from the limb '" + p.limb +
                   "'; limbs are body, head, leftLeg, rightLeg, leftArm and rightArm";
        // The finite test is needed because NaN passes every "less than zero" comparison as false.
        // Zero is accepted.
        if (!finite(p.size) || p.size.x < 0 || p.size.y < 0 || p.size.z < 0)
            return "part " + std::to_string(i) + " has a negative or non-finite size";
    }
    return "";
}

CompiledLook CompileLook(const std::vector<LookPart>& parts) {
    CompiledLook c;
    bool first = true;
    for (const LookPart& p : parts) {
        LookShape shape = LookShape::Box;
        LookLimb limb = LookLimb::Body;
        ParseLookShape(p.shape, shape);
        ParseLookLimb(p.limb, limb);
        // One non-finite axis zeroes the whole size, while a negative axis is raised to zero by
        // itself.
        glm::vec3 size = finite(p.size) ? glm::max(p.size, glm::vec3(0.0f)) : glm::vec3(0.0f);
        glm::vec3 offset = finite(p.offset) ? p.offset : glm::vec3(0.0f);
        glm::quat rot = finite(p.rotation) ? eulerDegrees(p.rotation) : glm::quat(1, 0, 0, 0);
        int li = static_cast<int>(limb);
        // Only the first part of a limb sets its pivot, so reordering parts can move a joint. An
        // unturned leg at (0.2, 0.5, 0) with height 1 swings about (0.2, 1, 0); its rotation would
        // carry that point along.
        if (!c.hasLimb[li]) {
            c.hasLimb[li] = true;
            c.pivots[li] = offset + rot * glm::vec3(0.0f, size.y * 0.5f, 0.0f);
        }
        auto add = [&](LookShape mesh, const glm::mat4& m) {
            c.pieces.push_back(LookPiece{mesh, m, p.color, limb});
            growBounds(c, m, first);
        };
        if (shape != LookShape::Capsule) {
            add(shape, pieceMatrix(offset, rot, size));
            continue;
        }
        // Round end caps whatever the proportions: the caps' height is the smaller of the two widths.
        float cap = std::min(std::min(size.x, size.z), size.y);
        float middle = std::max(0.0f, size.y - cap);
        glm::vec3 up = rot * glm::vec3(0.0f, 1.0f, 0.0f);
        if (middle > 0.0f)
            add(LookShape::Cylinder, pieceMatrix(offset, rot, glm::vec3(size.x, middle, size.z)));
        // Full width and depth, so the caps meet the rim of the cylinder.
        glm::vec3 capSize(size.x, cap, size.z);
        add(LookShape::Sphere, pieceMatrix(offset + up * (middle * 0.5f), rot, capSize));
        add(LookShape::Sphere, pieceMatrix(offset - up * (middle * 0.5f), rot, capSize));
    }
    return c;
}

const CompiledLook& Look::compiled() const {
    // The count notices parts added or removed without a Changed() call, but not an edit in place.
    // The returned reference points into the cache, whose contents the next rebuild replaces.
    if (!cache_.valid || cache_.partCount != parts.size()) {
        cache_.look = CompileLook(parts);
        cache_.partCount = parts.size();
        cache_.valid = true;
    }
    return cache_.look;
}

glm::vec4 Look::tintFor(std::string_view material) const {
    if (material.empty()) return glm::vec4(1.0f);
    // Entries match by exact case and the first one wins; only the fallback words below ignore
    // case. An entry "Hit" is passed over for the material "hit", which then gets the red flash.
    for (const LookTint& t : tints)
        if (t.material == material) return t.color;
    std::string l = lower(material);
    for (const char* word : {"hit", "flash", "damage"})
        if (l.find(word) != std::string::npos) return glm::vec4(1.9f, 0.55f, 0.5f, 1.0f);
    return glm::vec4(1.0f);
}

float Look::shadowSize() const {
    // NaN is caught first because it would fail both comparisons and fall through to the automatic
    // size. Negative infinity does count as automatic, while positive infinity gives no shadow.
    if (std::isnan(shadowRadius) || shadowRadius == 0.0f) return 0.0f;
    if (shadowRadius > 0.0f) return std::isfinite(shadowRadius) ? shadowRadius : 0.0f;
    const CompiledLook& c = compiled();
    if (c.pieces.empty()) return 0.0f;
    glm::vec3 extent = c.boundsMax - c.boundsMin;
    // A flat look (a ground plate, a lane marking) lies on the ground and casts nothing.
    if (extent.y < 0.15f) return 0.0f;
    // Half the wider ground side plus a tenth: a footprint of 2 by 1 gives 0.5 * 2 * 1.1 = 1.1.
    return 0.5f * std::max(extent.x, extent.z) * 1.1f;
}

void registerLookClasses(ClassRegistry& r) {
    r.add<Look>();
}

}  // namespace lh
