#include "frontend/scene_gather.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/world.h"
#include "frontend/figure_pose.h"
#include "game/shared/battle_view.h"
#include "platform/animation/animator.h"
#include "platform/camera/camera.h"
#include "platform/particles/particle_effect.h"

namespace lh {

namespace {

template <class T>
T* nearestUp(GameObject& o) {
    for (GameObject* g = &o; g; g = g->parent())
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

// A stable phase per object so that a crowd does not walk in step.
float phaseOf(ObjectId id) {
    uint32_t h = id.index * 2654435761u ^ id.generation * 40503u;
    return static_cast<float>(h % 6283u) * 0.001f;
}

void camera(World& world, float aspect, SceneFrame& f) {
    if (Camera* cam = Camera::main(); cam && &cam->world() == &world) {
        f.view = cam->viewMatrix();
        f.projection = cam->projectionMatrix(aspect);
        f.cameraPosition = cam->transform().position();
        glm::quat r = cam->transform().rotation();
        f.cameraRight = r * glm::vec3(1, 0, 0);
        f.cameraUp = r * glm::vec3(0, 1, 0);
        f.sceneCamera = true;
        return;
    }
    // Behind the base, looking down the lanes.
    glm::vec3 eye(0.0f, 24.0f, -15.0f);
    glm::quat r = glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0));
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(r);
    f.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
    f.projection = glm::perspective(glm::radians(60.0f), aspect > 0 ? aspect : 1.0f, 0.3f, 1000.0f);
    f.cameraPosition = eye;
    f.cameraRight = r * glm::vec3(1, 0, 0);
    f.cameraUp = r * glm::vec3(0, 1, 0);
    f.sceneCamera = false;
}

// Slowed enemies turn icy, dark ones too; a base just hit flashes hot and shakes sideways.
const glm::vec3 kFrost{0.62f, 0.85f, 1.0f};
constexpr float kFrostAmount = 0.5f;
const glm::vec3 kHitFlash{1.0f, 0.45f, 0.3f};
constexpr float kHitFlashAmount = 0.55f;
constexpr float kShakeAmplitude = 0.22f;  // world units at the strongest
constexpr float kShakeRate = 55.0f;       // radians a second

// Which looks the battle marks: the bodies (frosted or not, so that a look takes its nearest body's) while
// any is frosted, and the base's objects while its hit shows. Empty when nothing shows, so that a quiet
// frame walks no parents.
struct BattleMarks {
    std::unordered_map<uint64_t, bool> frosted;
    std::unordered_set<uint64_t> bases;

    explicit BattleMarks(const BattleLooks& battle) {
        if (!battle.view) return;
        const auto& bodies = battle.view->bodies;
        if (std::any_of(bodies.begin(), bodies.end(), [](const ViewBody& b) { return b.slowed; }))
            for (const ViewBody& b : bodies) frosted.emplace(KeyOf(b.id), b.slowed);
        if (battle.baseHit > 0.0f)
            for (ObjectId id : battle.view->bases) bases.insert(KeyOf(id));
    }
    bool isFrosted(const GameObject& o) const {
        if (frosted.empty()) return false;
        for (const GameObject* g = &o; g; g = g->parent())
            if (auto it = frosted.find(KeyOf(g->id())); it != frosted.end()) return it->second;
        return false;
    }
    bool inBase(const GameObject& o) const {
        if (bases.empty()) return false;
        for (const GameObject* g = &o; g; g = g->parent())
            if (bases.contains(KeyOf(g->id()))) return true;
        return false;
    }
};

void look(World& world, Look& lk, SceneFrame& f, const BattleLooks& battle, const BattleMarks& marks) {
    GameObject& o = lk.gameObject();
    const CompiledLook& c = lk.compiled();
    if (c.pieces.empty()) return;
    Animator* anim = nearestUp<Animator>(o);
    Renderer* rend = nearestUp<Renderer>(o);
    AnimationInput in = AnimationInput::From(anim, world.time().time, phaseOf(o.id()));
    FigurePose pose = PoseFigure(c, in);
    if (pose.alpha <= 0.004f) return;
    glm::vec4 tint(1.0f);
    if (rend && rend->enabled()) tint = rend->color * lk.tintFor(rend->material);
    glm::mat4 world4 = o.transform().localToWorld();
    glm::vec3 wash(0.0f);  // a colour every piece is blended toward, by washAmount
    float washAmount = 0.0f;
    if (marks.isFrosted(o)) {
        wash = kFrost;
        washAmount = kFrostAmount;
    }
    if (marks.inBase(o)) {
        float k = battle.baseHit * battle.baseHit;
        float dx = std::sin(battle.time * kShakeRate) * kShakeAmplitude * k;
        float dz = std::cos(battle.time * kShakeRate * 0.7f) * kShakeAmplitude * 0.5f * k;
        world4 = glm::translate(glm::mat4(1.0f), glm::vec3(dx, 0.0f, dz)) * world4;
        wash = kHitFlash;
        washAmount = kHitFlashAmount * k;
    }
    glm::mat4 root = world4 * pose.root;
    std::array<glm::mat4, kLookLimbCount> limb;
    for (int i = 0; i < kLookLimbCount; ++i) limb[i] = root * pose.limbs[i];
    for (const LookPiece& p : c.pieces) {
        MeshInstance m;
        m.model = limb[static_cast<int>(p.limb)] * p.local;
        m.color = p.color * tint;
        if (washAmount > 0.0f) m.color = glm::vec4(glm::mix(glm::vec3(m.color), wash, washAmount), m.color.a);
        m.color.a = std::clamp(p.color.a * tint.a, 0.0f, 1.0f) * pose.alpha;
        if (m.color.a <= 0.004f) continue;
        int kind = static_cast<int>(p.mesh);
        if (kind >= kMeshKinds) kind = 0;
        (m.color.a < 0.996f ? f.faded : f.opaque)[static_cast<size_t>(kind)].push_back(m);
    }
    ++f.looks;
    float radius = lk.shadowSize();
    if (radius > 0.0f) {
        float sx = glm::length(glm::vec3(world4[0])), sz = glm::length(glm::vec3(world4[2]));
        glm::vec3 at(world4[3]);
        // Figures high above the ground (a bomber) cast a fainter, wider blob.
        float lift = std::clamp(at.y / 10.0f, 0.0f, 0.8f);
        f.shadows.push_back(
            glm::vec4(at.x, at.z, radius * std::max(sx, sz) * (1.0f + lift), pose.alpha * (1.0f - lift)));
    }
}

// A particle faster than this leaves a streak behind it, as long as the way it came in kTrailSeconds: falling
// rain and flying sparks read as moving, not as dots hanging in the air.
constexpr float kTrailSpeed = 6.0f;
constexpr float kTrailSeconds = 0.05f;
constexpr float kTrailLongest = 1.6f;
// Particles come in faint over the first part of their life (rain comes out of the sky, not out of a line
// in the air) and fade over the rest.
constexpr float kFadeIn = 0.15f;
constexpr float kFadeFrom = 0.3f;

void particles(World& world, SceneFrame& f) {
    for (ParticleEffect* e : world.FindObjectsOfType<ParticleEffect>()) {
        if (!e->enabled() || e->particles().empty()) continue;
        float size = std::isfinite(e->size) && e->size > 0 ? e->size : 0.2f;
        for (const Particle& p : e->particles()) {
            float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            ParticleInstance pi;
            pi.positionSize = glm::vec4(p.position, size * (1.0f - 0.4f * life));
            pi.color = e->color;
            pi.color.a *=
                (1.0f - life * life) * (kFadeFrom + (1.0f - kFadeFrom) * std::min(life / kFadeIn, 1.0f));
            const float speed = glm::length(p.velocity);
            if (std::isfinite(speed) && speed > kTrailSpeed)
                pi.trail =
                    glm::vec4(-p.velocity * (std::min(speed * kTrailSeconds, kTrailLongest) / speed), 0.0f);
            if (pi.color.a > 0.004f) f.particles.push_back(pi);
        }
    }
}

}  // namespace

void SceneFrame::clear() {
    for (auto& v : opaque) v.clear();
    for (auto& v : faded) v.clear();
    shadows.clear();
    particles.clear();
    looks = 0;
}

size_t SceneFrame::instanceCount() const {
    size_t n = 0;
    for (const auto& v : opaque) n += v.size();
    for (const auto& v : faded) n += v.size();
    return n;
}

void GatherScene(World& world, float aspect, SceneFrame& f, const BattleLooks& battle) {
    f.clear();
    camera(world, aspect, f);
    const BattleMarks marks(battle);
    for (Look* lk : world.FindObjectsOfType<Look>())
        if (lk->enabled()) look(world, *lk, f, battle, marks);
    particles(world, f);
}

}  // namespace lh
