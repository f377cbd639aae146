// The scene's navigation components: walkable ground rectangles, box obstacles carved out of them, and
// the agent that walks an object across the resulting navmesh. Agents are data held by the Navigation
// service while enabled; the component is their handle and keeps the settings across enable and disable.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace lh {

class Navigation;

// A walkable rectangle on the plane y = centre.y; only size.x and size.z count.
// `center` is an offset from the object's position; rotation and scale are ignored (axis-aligned).
class NavGround : public Component {
    LH_COMPONENT(NavGround)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

// A box carved out of the walkable area through its whole height (the battlefield is flat).
// Same placement rules as NavGround.
class NavObstacle : public Component {
    LH_COMPONENT(NavObstacle)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

// Walks its object along navmesh paths. While enabled the agent is snapped onto the mesh and only the
// navigation moves the object; disabled, it neither moves nor takes part in separation, and loses its path.
// It joins the world's Navigation service when enabled, so the service must be attached before that.
// Settings changes (speed for a slow spell, ...) take effect in the next step.
class NavMeshAgent : public Component {
    LH_COMPONENT(NavMeshAgent)
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& o);  // settings only: a clone registers itself when enabled
    ~NavMeshAgent() override;

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Units per second; a lower speed applies at once, a higher one is reached at `acceleration`.
    float speed() const { return speed_; }
    void setSpeed(float s);
    // Units per second squared; 0 reaches the speed at once.
    float acceleration() const { return acceleration_; }
    void setAcceleration(float a);
    // Degrees per second the object turns toward its motion; 0 leaves the object's rotation alone.
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond);
    // The agent counts as arrived this close to the end of its path.
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float d);
    // Body radius for separation; the mesh's own clearance is a navigation setting.
    float radius() const { return radius_; }
    void setRadius(float r);

    // Plans a path to the mesh point nearest `target` (once, now). False when the agent is disabled, not
    // on a mesh, or the target is nowhere near it; the old path is then kept. Does not resume a stopped
    // agent.
    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const { return destination_; }
    // A stopped agent holds its place and keeps its path; Resume walks on along it.
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    void Stop() { setStopped(true); }
    void Resume() { setStopped(false); }
    // Path length left to the end of the path; 0 without a path.
    float remainingDistance() const;
    // True while there is a path not yet walked to its end. Within a few radii of the end, an agent that
    // others keep from advancing settles where it is and counts as arrived.
    bool hasPath() const;
    // Steering velocity on the plane (separation pushes excluded); zero when stopped or arrived.
    glm::vec3 velocity() const;
    // Moves the agent to the mesh point nearest `pos` and drops its path; false if disabled or off the mesh.
    bool Warp(const glm::vec3& pos);
    void ResetPath();
    // Enabled and snapped onto a mesh.
    bool isOnNavMesh() const;

private:
    friend class Navigation;

    float speed_ = 3.5f;
    float acceleration_ = 0.0f;
    float angularSpeed_ = 0.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    bool stopped_ = false;
    glm::vec3 destination_{0.0f};

    Navigation* nav_ = nullptr;  // set while registered
    int index_ = -1;
};

class ClassRegistry;
// Registers NavGround, NavObstacle and NavMeshAgent with the class registry. Safe to call more than once.
void registerNavigationClasses(ClassRegistry& r);

}  // namespace lh
