// The look of a scene object: a figure composed of primitive parts (box, sphere, cylinder, cone, capsule),
// each with an offset, a size, a rotation and a colour, in the object's own frame. Scene data, read from the
// scene file like any component; the window's renderer builds its meshes from these and animates limbs.
// Headless runs keep the component and draw nothing.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace lh {

enum class LookShape { Box, Sphere, Cylinder, Cone, Capsule };
// "box", "sphere", "cylinder", "cone", "capsule" (case-insensitive).
bool ParseLookShape(std::string_view text, LookShape& out);

// The bone a part hangs from. Limbs swing about their pivot: the top centre of the first part of that limb.
// A weapon held in the right hand is a part of "rightArm", so it swings with the arm.
enum class LookLimb { Body, Head, LeftLeg, RightLeg, LeftArm, RightArm };
constexpr int kLookLimbCount = 6;
// "", "body", "head", "leftLeg", "rightLeg", "leftArm", "rightArm" (case-insensitive); "" is the body.
bool ParseLookLimb(std::string_view text, LookLimb& out);

struct LookPart {
    std::string shape = "box";
    glm::vec3 offset{0.0f};    // centre of the part in the object's frame
    glm::vec3 size{1.0f};      // full extents: width (x), height (y), depth (z)
    glm::vec3 rotation{0.0f};  // euler degrees, the scene file's order: roll z, pitch x, yaw y
    glm::vec4 color{1.0f};     // RGBA 0..1
    std::string limb;          // see LookLimb

    void Describe(Visitor& v);
};

// A material name the Renderer may show (a hit flash) and the tint it multiplies the look's colours by.
struct LookTint {
    std::string material;
    glm::vec4 color{1.0f};

    void Describe(Visitor& v);
};

// A part ready to draw: one mesh, its matrix in the object's frame (unit mesh -> part), colour and limb.
// A capsule becomes three pieces: a cylinder and two spheres.
struct LookPiece {
    LookShape mesh = LookShape::Box;  // never Capsule
    glm::mat4 local{1.0f};
    glm::vec4 color{1.0f};
    LookLimb limb = LookLimb::Body;
};

struct CompiledLook {
    std::vector<LookPiece> pieces;
    std::array<glm::vec3, kLookLimbCount> pivots{};  // in the object's frame
    std::array<bool, kLookLimbCount> hasLimb{};
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

class Look : public Component {
    LH_COMPONENT(Look)
public:
    std::vector<LookPart> parts;
    // Radius of the blob shadow on the ground; negative: from the figure's footprint (none for a flat look,
    // such as the ground itself); 0: no shadow.
    float shadowRadius = -1.0f;
    std::vector<LookTint> tints;

    Look() = default;
    // A clone rebuilds its compiled form on first use.
    Look(const Look& o) : Component(o), parts(o.parts), shadowRadius(o.shadowRadius), tints(o.tints) {}

    void Describe(Visitor& v) override;
    // "" when every part names a known shape and limb, else what is wrong.
    static std::string ValidateScene(const Look& look);

    // Compiled from `parts` on first use. An unknown shape draws as a box, an unknown limb as the body.
    // After changing `parts` at run time, call Changed().
    const CompiledLook& compiled() const;
    void Changed() { cache_.valid = false; }

    // The tint for a material name: the `tints` entry, else a red flash for names that say "hit", "flash"
    // or "damage", else white. Colours may exceed 1 to brighten.
    glm::vec4 tintFor(std::string_view material) const;
    // The blob shadow's radius in the object's frame (before the object's scale); 0 for none.
    float shadowSize() const;

private:
    struct Cache {
        CompiledLook look;
        size_t partCount = 0;
        bool valid = false;
    };
    mutable NotCopied<Cache> cache_;
};

// Builds the compiled form (exposed for tests and tools).
CompiledLook CompileLook(const std::vector<LookPart>& parts);

class ClassRegistry;
// Registers Look with the class registry, with its load check of shape and limb names. Safe to call
// more than once.
void registerLookClasses(ClassRegistry& r);

}  // namespace lh
