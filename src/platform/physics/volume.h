// Hit volumes: the box and sphere components that the physics layer tests against each other,
// against rays and against particles. A volume counts while its component is enabled and its object
// is active in the hierarchy; it joins the scene's Physics service on enable and leaves it on disable.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace lh {

class Physics;

// Layer 2 is left out of rays cast with the default mask (reach volumes that must not shield a tap).
constexpr int kLayerDefault = 0;
constexpr int kLayerIgnoreRaycast = 2;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kLayerIgnoreRaycast);

// A volume's shape in world space, as of the moment it was computed.
struct WorldShape {
    bool sphere = false;
    bool valid = false;  // false when the transform or the fields hold NaN or infinities
    glm::vec3 center{0.0f};
    float radius = 0.0f;  // spheres only
    glm::vec3 min{0.0f};  // bounds; for a box, the box itself
    glm::vec3 max{0.0f};
    glm::vec3 halfExtent{0.0f};  // the bounds' half size about the center, as they were made from it
};

class Volume : public Component {
public:
    glm::vec3 center{0.0f};  // in the object's local space, so it moves, turns and scales with it
    bool isTrigger = false;
    int layer = kLayerDefault;  // 0..31; anything else counts as the default layer

    ~Volume() override;

    void OnEnable() override;
    void OnDisable() override;

    WorldShape worldShape() const { return shapeIn(transform().worldFrame()); }
    // The shape placed by `frame` (its object's world frame). The center goes to frame.origin plus
    // frame.linear * center, summed in that order, so a caller that keeps the second term can move the
    // shape with the origin alone.
    virtual WorldShape shapeIn(const Transform::WorldFrame& frame) const = 0;
    // The shape's own fields besides `center` (a box's size, a sphere's radius), so that a cached world
    // shape can tell they changed.
    virtual glm::vec3 extentFields() const = 0;
    // The layer as a mask bit, with out-of-range layers mapped to the default one.
    uint32_t layerBit() const { return 1u << ((layer >= 0 && layer < 32) ? layer : kLayerDefault); }
    // Whether the Physics service currently tests this volume.
    bool registered() const { return link_.physics != nullptr; }
    // What the object's mover (navigation) tells the volume right after it wrote the object's transform: it
    // moved it, and turned it too when `turned`. For a root object the next physics step then takes the
    // shape from the local values as they stand, compared with the ones its shape was made from, without a
    // look up the transform chain; a turn about the vertical gets a box's bounds directly. Anything else (a
    // parent, a new scale or fields, a turn it did not tell) goes through the full look as before, so a tell
    // is only ever a shortcut. Queries see the move from that step on, as for any other move.
    void carriedTo(bool turned);
    // The service and slot that test this volume (null when none), for a mover that keeps them to tell the
    // service directly, without touching the volume every frame (Physics::carry checks the slot).
    Physics* physicsService() const { return link_.physics; }
    uint32_t physicsSlot() const { return link_.proxy; }

private:
    friend class Physics;
    // Runtime link to the service; a copy (template clone) starts unlinked.
    struct Link {
        Physics* physics = nullptr;
        uint32_t proxy = 0;
    };
    NotCopied<Link> link_;
};

// An axis-aligned box in the object's frame. A turned object gets the world-aligned box that holds the
// turned one: slightly larger, never smaller, which is all lanes and reach volumes need.
class BoxVolume : public Volume {
    LH_COMPONENT(BoxVolume)
public:
    glm::vec3 size{1.0f};  // edge lengths before scaling; negative values count as their magnitude

    void Describe(Visitor& v) override;
    WorldShape shapeIn(const Transform::WorldFrame& frame) const override;
    glm::vec3 extentFields() const override { return size; }
};

// A sphere; a non-uniform scale takes its largest axis.
class SphereVolume : public Volume {
    LH_COMPONENT(SphereVolume)
public:
    float radius = 0.5f;  // before scaling; a negative radius counts as its magnitude

    void Describe(Visitor& v) override;
    WorldShape shapeIn(const Transform::WorldFrame& frame) const override;
    glm::vec3 extentFields() const override { return glm::vec3(radius, 0.0f, 0.0f); }
};

class ClassRegistry;
// Registers the volume classes with the class registry. Safe to call more than once.
void registerPhysicsClasses(ClassRegistry& r);

}  // namespace lh
