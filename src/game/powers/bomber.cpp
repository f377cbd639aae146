/*
 * Steps a bombing flight frame by frame: BombDrop clones its template while the bomber is inside
 * the x stretch and bombs remain, and BombFall carries a bomb down until it rests at the ground
 * height.
 */
#include "game/powers/bomber.h"

#include <algorithm>

#include "game/shared/battle_time.h"

namespace lh {

void BombDrop::OnUpdate() {
    if (_dropped >= _bombs) return;
    const glm::vec3 at = transform().position();
    if (at.x < _dropMinX || at.x > _dropMaxX) return;
    // The wait runs down only inside the stretch, and at most one bomb leaves per frame.
    if (!CountdownRunOut(_nextDrop)) {
        _nextDrop -= world().time().deltaTime;
        return;
    }
    if (GameObject* templ = bomb.get()) world().Instantiate(*templ, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ++_dropped;
    _nextDrop = std::max(0.0f, _interval);
}

void BombDrop::Describe(Visitor& v) {
    v.field("bomb", bomb);
    v.field("_bombs", _bombs);
    v.field("_interval", _interval);
    v.field("_dropMinX", _dropMinX);
    v.field("_dropMaxX", _dropMaxX);
    v.field("_dropped", _dropped, {.hidden = true});
    v.field("_nextDrop", _nextDrop, {.hidden = true});
}

void BombFall::OnUpdate() {
    Transform& t = transform();
    glm::vec3 at = t.position();
    if (at.y <= _groundHeight) return;
    const float dt = world().time().deltaTime;
    // Speed grows before the move: from rest, with gravity 20 and a 0.1 s frame, it becomes 2 and
    // the bomb sinks 0.2.
    _velocity += std::max(0.0f, _gravity) * dt;
    at.y = std::max(_groundHeight, at.y - _velocity * dt);
    t.setPosition(at);
}

void BombFall::Describe(Visitor& v) {
    v.field("_gravity", _gravity);
    v.field("_groundHeight", _groundHeight);
    v.field("_velocity", _velocity, {.hidden = true});
}

}  // namespace lh
