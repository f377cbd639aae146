/*
 * Passes fingers and keys on to the world's Input. A finger's position goes through the Ui first,
 * when there is one, and Input gets what the Ui returns. Moves and lifts count only for fingers
 * that went down here.
 */
#include "frontend/finger_input.h"

#include "engine/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace lh {

void FingerInput::down(World& world, int finger, glm::vec2 p, float dp) {
    Input* input = world.service<Input>();
    if (!input) return;
    Ui* ui = world.service<Ui>();
    fingers_.insert(finger);
    input->fingerDown(finger, ui ? ui->landFinger(finger, p, dp) : p);
}

void FingerInput::move(World& world, int finger, glm::vec2 p) {
    Input* input = world.service<Input>();
    if (!fingers_.count(finger) || !input) return;
    Ui* ui = world.service<Ui>();
    input->fingerMove(finger, ui ? ui->placeFinger(finger, p) : p);
}

void FingerInput::up(World& world, int finger, glm::vec2 p) {
    // Forgotten before the services are looked up, so a finger does not stay held when Input is
    // absent, and a second lift does nothing.
    if (!fingers_.erase(finger)) return;
    Ui* ui = world.service<Ui>();
    glm::vec2 at = ui ? ui->liftFinger(finger, p) : p;
    if (Input* input = world.service<Input>()) input->fingerUp(finger, at);
}

void FingerInput::key(World& world, const std::string& name, bool down) {
    Input* input = world.service<Input>();
    if (!input || name.empty()) return;
    if (down)
        input->keyDown(name);
    else
        input->keyUp(name);
}

}  // namespace lh
