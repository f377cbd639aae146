// The camera component: the view the renderer draws and the one rule that turns screen pixels into world
// rays and back. Screen points are in pixels from the TOP-LEFT corner, y growing down, as touches arrive.
// The camera looks along its object's +z with +y up and +x to the right of the screen.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "platform/physics/ray.h"

namespace lh {

struct ScreenPoint {
    glm::vec2 position{0.0f};  // pixels, top-left origin, y down
    float depth = 0.0f;        // distance in front of the camera along its forward axis
    bool inFront = false;      // false for points behind the camera: `position` then means nothing
};

class Camera : public Component {
    LH_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees, kept within 1..179
    float nearClip = 0.3f;      // scene field "near"
    float farClip = 1000.0f;    // scene field "far"
    bool orthographic = false;
    float orthoSize = 5.0f;  // half the view's height in world units, for the orthographic view
    // A narrow screen widens the perspective view (raises its vertical angle above fieldOfView) until a
    // strip `fitWidth` world units across, `fitDistance` ahead of the camera, fits between the screen's
    // sides. 0 (or less) in either leaves the angle alone.
    float fitWidth = 0.0f;
    float fitDistance = 0.0f;

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The ray through a screen pixel, starting on the near plane. A screen with no area gives the forward
    // ray.
    Ray ScreenPointToRay(glm::vec2 screenPx, glm::vec2 screenSize) const;
    ScreenPoint WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;

    // For the renderer (OpenGL clip space); the same rule as the two conversions above. The view is
    // left-handed (x right, y up, z ahead), so the view matrix holds a mirror: a mesh wound counter-clockwise
    // by the right-hand rule shows its back faces. Wind meshes clockwise, or flip the culled face.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;

    // The first enabled camera on an active object, in scene order; nullptr when there is none.
    static Camera* main();

private:
    // Any camera made, copied, freed or switched on or off invalidates the cached answer of main().
    struct MainCacheStamp {
        MainCacheStamp();
        MainCacheStamp(const MainCacheStamp&);
        ~MainCacheStamp();
        MainCacheStamp& operator=(const MainCacheStamp&) { return *this; }
    };
    MainCacheStamp stamp_;

    // The perspective view's half angle on a screen `aspect` (width over height) wide, fitWidth applied.
    float verticalHalfAngle(float aspect) const;
    float nearDistance() const;
    float farDistance() const;
};

class ClassRegistry;
// Registers Camera with the class registry. Safe to call more than once.
void registerCameraClasses(ClassRegistry& r);

}  // namespace lh
