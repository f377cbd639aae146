/*
 * Tracks which fingers are down and passes their points on to the world's Input. The observer
 * hears the raw point first, then the Ui, where there is one, adjusts it for Input. Moves and
 * lifts count only after a down, while keys skip both the tracking and the Ui.
 */
#include "frontend/finger_input.h"

#include "engine/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

void tell(const FingerEvent& e) {
    if (auto& observer = FingerInput::Observer()) observer(e);
}

}  // namespace

std::function<void(const FingerEvent&)>& FingerInput::Observer() {
    static std::function<void(const FingerEvent&)> observer;
    return observer;
}

void FingerInput::down(World& world, int finger, glm::vec2 p, float dp) {
    Input* input = world.service<Input>();
    // Leaving before the insert means a finger pressed without an Input stays unknown, so its
    // later move and up are ignored.
    if (!input) return;
    Ui* ui = world.service<Ui>();
    fingers_.insert(finger);
    tell({FingerEvent::Kind::Down, finger, p, dp, {}, false});
    input->fingerDown(finger, ui ? ui->landFinger(finger, p, dp) : p);
}

void FingerInput::move(World& world, int finger, glm::vec2 p) {
    Input* input = world.service<Input>();
    if (!fingers_.count(finger) || !input) return;
    tell({FingerEvent::Kind::Move, finger, p, 0.0f, {}, false});
    Ui* ui = world.service<Ui>();
    input->fingerMove(finger, ui ? ui->placeFinger(finger, p) : p);
}

void FingerInput::up(World& world, int finger, glm::vec2 p) {
    // Erasing first forgets the finger even when there is no Input, and a second up stops here.
    if (!fingers_.erase(finger)) return;
    tell({FingerEvent::Kind::Up, finger, p, 0.0f, {}, false});
    Ui* ui = world.service<Ui>();
    glm::vec2 at = ui ? ui->liftFinger(finger, p) : p;
    if (Input* input = world.service<Input>()) input->fingerUp(finger, at);
}

void FingerInput::key(World& world, const std::string& name, bool down) {
    Input* input = world.service<Input>();
    if (!input || name.empty()) return;
    tell({FingerEvent::Kind::Key, 0, glm::vec2(0.0f), 0.0f, name, down});
    if (down)
        input->keyDown(name);
    else
        input->keyUp(name);
}

}  // namespace lh
