/*
 * Polls the back key on each update; without an Input or Device service nothing happens.
 */
#include "game/screens/quit.h"

#include "platform/input/input.h"
#include "platform/screen/screen.h"

namespace lh {

void Quit::OnUpdate() {
    const Input* input = world().service<Input>();
    if (!input || !input->backPressed()) return;
    if (Device* device = world().service<Device>()) device->Quit();
}

}  // namespace lh
