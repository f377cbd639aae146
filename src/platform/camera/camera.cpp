/*
 * Converts between screen pixels and world space, builds the matching render matrices and finds
 * the main camera. Both conversions and the projection share the same half angle, orthographic
 * size and near distance helpers or fallbacks, so a change to one must be made in the others or
 * touches will miss what is drawn. Unusable field values are replaced when read, leaving the
 * fields as they were. The main camera is cached against a global epoch, which is raised when a
 * camera is constructed, copied, destroyed, enabled or disabled.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/registry.h"
#include "engine/world.h"

namespace lh {

namespace {

uint64_t g_cameraEpoch = 1;

// main() is asked every frame a finger rests on the screen; a scene scan each time would cost a
// dynamic_cast per component. The answer stands until some camera changes.
struct MainCache {
    // Epoch 0 never matches the counter, which starts at 1, so the first call to main() scans.
    uint64_t epoch = 0;
    World* world = nullptr;
    Camera* camera = nullptr;
};
MainCache g_mainCache;

constexpr float kDefaultFov = 60.0f;
constexpr float kDefaultNear = 0.3f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kDefaultOrthoSize = 5.0f;

bool usableScreen(glm::vec2 s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && s.x > 0.0f && s.y > 0.0f;
}

}  // namespace

Camera::MainCacheStamp::MainCacheStamp() {
    ++g_cameraEpoch;
}
// A copy is a new camera and must raise the epoch too. Assignment leaves it alone, as no camera
// appears or goes away.
Camera::MainCacheStamp::MainCacheStamp(const MainCacheStamp&) {
    ++g_cameraEpoch;
}
Camera::MainCacheStamp::~MainCacheStamp() {
    ++g_cameraEpoch;
}

void Camera::Describe(Visitor& v) {
    v.field("fieldOfView", fieldOfView);
    v.field("near", nearClip);
    v.field("far", farClip);
    v.field("orthographic", orthographic);
    v.field("orthoSize", orthoSize);
    v.field("fitWidth", fitWidth);
    v.field("fitDistance", fitDistance);
}

void Camera::OnEnable() {
    ++g_cameraEpoch;
}
void Camera::OnDisable() {
    ++g_cameraEpoch;
}

// A strip of width w at distance d fits when tan(half) is at least w / 2 / (d * aspect). With a 60
// degree view, fitWidth 10 and fitDistance 10, an aspect of 0.5 gives atan(1), so the half angle
// grows from 30 to 45 degrees; an aspect of 2 gives about 14, and 30 stays.
float Camera::verticalHalfAngle(float aspect) const {
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : kDefaultFov;
    float half = glm::radians(fov) * 0.5f;
    if (std::isfinite(fitWidth) && std::isfinite(fitDistance) && fitWidth > 0.0f && fitDistance > 0.0f &&
        std::isfinite(aspect) && aspect > 0.0f) {
        float fit = std::atan(fitWidth * 0.5f / (fitDistance * aspect));
        // The upper bound keeps the half angle below 90 degrees, where the tangent has no finite
        // value.
        half = std::clamp(std::max(half, fit), half, glm::radians(179.0f) * 0.5f);
    }
    return half;
}

float Camera::nearDistance() const {
    return (std::isfinite(nearClip) && nearClip > 0.0f) ? std::max(nearClip, 1e-4f) : kDefaultNear;
}

// Keeps far beyond near, so the projection's depth range is not empty. With near 800 and far 500
// the result is 1600, twice the near distance.
float Camera::farDistance() const {
    float n = nearDistance();
    return (std::isfinite(farClip) && farClip > n) ? farClip : std::max(kDefaultFar, n * 2.0f);
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPx, glm::vec2 screenSize) const {
    const glm::quat r = transform().rotation();
    const glm::vec3 pos = transform().position();
    const glm::vec3 forward = r * glm::vec3(0.0f, 0.0f, 1.0f);
    if (!usableScreen(screenSize) || !std::isfinite(screenPx.x) || !std::isfinite(screenPx.y))
        return Ray{pos, forward};
    const float aspect = screenSize.x / screenSize.y;
    // Maps pixels to -1..1 with y flipped: on an 800 by 600 screen, pixel (0, 0) becomes (-1, 1)
    // and (400, 300) becomes (0, 0).
    const float nx = 2.0f * screenPx.x / screenSize.x - 1.0f;
    const float ny = 1.0f - 2.0f * screenPx.y / screenSize.y;
    const float n = nearDistance();
    if (orthographic) {
        const float h = (std::isfinite(orthoSize) && orthoSize > 0.0f) ? orthoSize : kDefaultOrthoSize;
        // Orthographic rays are parallel: the pixel shifts the origin, not the direction.
        return Ray{pos + r * glm::vec3(nx * h * aspect, ny * h, n), forward};
    }
    const float t = std::tan(verticalHalfAngle(aspect));
    // The offset has z = 1, so scaling it by n puts the origin exactly on the near plane; the
    // direction is normalized separately.
    const glm::vec3 local(nx * t * aspect, ny * t, 1.0f);
    return Ray{pos + r * (local * n), glm::normalize(r * local)};
}

ScreenPoint Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    const glm::quat r = transform().rotation();
    // The conjugate of a unit quaternion is its inverse, so this turns the world offset into
    // camera space.
    const glm::vec3 local = glm::conjugate(r) * (world - transform().position());
    ScreenPoint out;
    out.depth = local.z;
    out.inFront = local.z > 0.0f;
    // Depth and inFront are already filled in here; only the position stays at zero for a screen
    // without area.
    if (!usableScreen(screenSize)) return out;
    const float aspect = screenSize.x / screenSize.y;
    float nx = 0.0f, ny = 0.0f;
    if (orthographic) {
        const float h = (std::isfinite(orthoSize) && orthoSize > 0.0f) ? orthoSize : kDefaultOrthoSize;
        nx = local.x / (h * aspect);
        ny = local.y / h;
    } else if (local.z != 0.0f) {
        const float t = std::tan(verticalHalfAngle(aspect));
        nx = local.x / (local.z * t * aspect);
        ny = local.y / (local.z * t);
    }
    // Undoes the mapping in ScreenPointToRay: on an 800 by 600 screen, (0.5, 0.5) lands on pixel
    // (600, 150).
    out.position = glm::vec2((nx + 1.0f) * 0.5f * screenSize.x, (1.0f - ny) * 0.5f * screenSize.y);
    return out;
}

// Uses position and rotation only, so the object's scale does not affect the view.
glm::mat4 Camera::viewMatrix() const {
    glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    // Camera frame: +x right, +y up, +z ahead. OpenGL's eye space looks down -z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    if (orthographic) {
        const float h = (std::isfinite(orthoSize) && orthoSize > 0.0f) ? orthoSize : kDefaultOrthoSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearDistance(), farDistance());
    }
    // The helper returns half the vertical angle, while glm::perspective takes the whole one.
    return glm::perspective(2.0f * verticalHalfAngle(aspect), aspect, nearDistance(), farDistance());
}

Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    MainCache& cache = g_mainCache;
    // The epoch is compared before the pointer is followed: a freed camera has raised it, so a
    // stale pointer is not read. The isDestroyed test covers an object marked destroyed whose
    // camera still exists. A null result is cached as well, so having no camera does not cause a
    // scan on each call.
    if (cache.epoch == g_cameraEpoch && cache.world == w &&
        (!cache.camera || !cache.camera->gameObject().isDestroyed()))
        return cache.camera;
    Camera* found = nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (c->enabled()) {
            found = c;
            break;
        }
    }
    cache = MainCache{g_cameraEpoch, w, found};
    return found;
}

void registerCameraClasses(ClassRegistry& r) {
    r.add<Camera>();
}

}  // namespace lh
