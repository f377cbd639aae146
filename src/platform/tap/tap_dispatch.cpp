#include "platform/tap/tap_dispatch.h"

#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/screen/screen.h"

namespace lh {

void TapDispatch::attach(World& world) {
    world.setService<TapDispatch>(this);
    world.addSystem(this);
}

void TapDispatch::detach(World& world) {
    world.removeSystem(this);
    if (world.service<TapDispatch>() == this) world.setService<TapDispatch>(nullptr);
}

// Called for every phase of every frame: kept small, so that a frame without fingers costs a few compares.
void TapDispatch::onPhase(Phase phase, World& world) {
    if (phase != Phase::Physics) return;
    Input* input = world.service<Input>();
    if (!input || input->touches().empty()) return;  // most frames: nothing to dispatch
    dispatch(world, *input);
}

void TapDispatch::dispatch(World& world, const Input& input) {
    Physics* physics = world.service<Physics>();
    Camera* camera = Camera::main();
    if (!physics || !camera) return;
    Screen* screen = world.service<Screen>();
    glm::vec2 size = screen ? screen->size() : glm::vec2(Screen::kDefaultWidth, Screen::kDefaultHeight);
    std::vector<RefBase> targets;
    for (const Touch& t : input.touches()) {
        if (t.phase != TouchPhase::Began) continue;
        auto hit = physics->Raycast(camera->ScreenPointToRay(t.position, size), kMaxDistance);
        if (!hit || !hit->object || hit->object->isDestroyed()) continue;
        for (const auto& c : hit->object->components()) targets.push_back(c->selfRef());
        ++taps_;
    }
    // Collected first: a tap may destroy or switch off what it hits.
    for (const RefBase& r : targets) {
        Component* c = resolveComponent(r.id, r.slot);
        if (c && c->isActiveAndEnabled() && !c->gameObject().isDestroyed()) c->OnTap();
    }
}

}  // namespace lh
