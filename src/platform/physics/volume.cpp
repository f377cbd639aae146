/*
 * Turns box and sphere components into world-space shapes and keeps them linked to the Physics
 * service while they are enabled. Enabling looks up the current world's service and adds the
 * volume; disabling, destruction and movement tells go through the stored link instead, so they do
 * nothing while it is null. Shapes are computed on demand from a world frame and the volume's own
 * fields, with no state kept here.
 */
#include "platform/physics/volume.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/physics/physics.h"

namespace lh {

namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Volume::~Volume() {
    if (link_.physics) link_.physics->removeVolume(*this);
}

void Volume::OnEnable() {
    // With no current world or no Physics service the volume just stays unlinked; Physics::attach
    // takes in volumes that are already on.
    if (World* w = World::current())
        if (Physics* p = w->service<Physics>()) p->addVolume(*this);
}

void Volume::OnDisable() {
    if (link_.physics) link_.physics->removeVolume(*this);
}

void Volume::carriedTo(bool turned) {
    if (link_.physics) link_.physics->carry(link_.proxy, *this, turned);
}

void BoxVolume::Describe(Visitor& v) {
    v.field("center", center);
    v.field("size", size);
    v.field("isTrigger", isTrigger);
    v.field("layer", layer);
}

WorldShape BoxVolume::shapeIn(const Transform::WorldFrame& f) const {
    WorldShape s;
    s.sphere = false;
    s.center = f.origin + f.linear * center;
    glm::vec3 half = glm::abs(size) * 0.5f;
    // Bounds of the turned box: each world axis gathers |row| . half.
    glm::vec3 extent{0.0f};
    // A box of size 2 on each edge, turned 45 degrees about the vertical, has half edges of 1 and
    // gets extents of about 1.41 on x and z and 1 on y.
    for (int col = 0; col < 3; ++col) extent += glm::abs(f.linear[col]) * half[col];
    s.halfExtent = extent;
    s.min = s.center - extent;
    s.max = s.center + extent;
    // Testing the final bounds also catches finite inputs whose sum or product overflowed.
    s.valid = finite(s.min) && finite(s.max);
    return s;
}

void SphereVolume::Describe(Visitor& v) {
    v.field("center", center);
    v.field("radius", radius);
    v.field("isTrigger", isTrigger);
    v.field("layer", layer);
}

WorldShape SphereVolume::shapeIn(const Transform::WorldFrame& f) const {
    WorldShape s;
    s.sphere = true;
    s.center = f.origin + f.linear * center;
    // The columns' lengths are the scales along the local axes: radius 0.5 under scale (1, 3, 2)
    // becomes 1.5, so the sphere never comes out too small on the other axes.
    float scale = std::max({glm::length(f.linear[0]), glm::length(f.linear[1]), glm::length(f.linear[2])});
    s.radius = std::abs(radius) * scale;
    s.halfExtent = glm::vec3(s.radius);
    s.min = s.center - s.halfExtent;
    s.max = s.center + s.halfExtent;
    s.valid = finite(s.min) && finite(s.max);
    return s;
}

void registerPhysicsClasses(ClassRegistry& r) {
    r.add<BoxVolume>();
    r.add<SphereVolume>();
}

}  // namespace lh
