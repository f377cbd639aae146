#include "frontend/input_bridge.h"

#include <SDL2/SDL.h>

#include "engine/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace lh {

std::string InputBridge::KeyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return Input::kBackKey;
    return Input::normalizeKey(SDL_GetKeyName(key));
}

void InputBridge::reset() {
    fingers_.clear();
    slots_.clear();
    mouseDown_ = false;
    nextTouchId_ = 1;
}

void InputBridge::down(World& world, int key, glm::vec2 p, const Geometry& g) {
    Input* input = world.service<Input>();
    if (!input) return;
    Ui* ui = world.service<Ui>();
    fingers_.insert(key);
    input->fingerDown(key, ui ? ui->landFinger(key, p, g.dp) : p);
}

void InputBridge::move(World& world, int key, glm::vec2 p) {
    Input* input = world.service<Input>();
    if (!fingers_.count(key) || !input) return;
    Ui* ui = world.service<Ui>();
    input->fingerMove(key, ui ? ui->placeFinger(key, p) : p);
}

void InputBridge::up(World& world, int key, glm::vec2 p) {
    if (!fingers_.erase(key)) return;
    Ui* ui = world.service<Ui>();
    glm::vec2 at = ui ? ui->liftFinger(key, p) : p;
    if (Input* input = world.service<Input>()) input->fingerUp(key, at);
}

void InputBridge::handle(const SDL_Event& e, World* world, const Geometry& g) {
    if (!world) return;
    const glm::vec2 mouseScale = g.drawable / glm::max(g.window, glm::vec2(1.0f));
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 p(e.tfinger.x * g.drawable.x, e.tfinger.y * g.drawable.y);
            if (e.type == SDL_FINGERDOWN) {
                auto [it, fresh] = slots_.emplace(e.tfinger.fingerId, 0);
                if (fresh) it->second = nextTouchId_++;
                down(*world, it->second, p, g);
                return;
            }
            auto it = slots_.find(e.tfinger.fingerId);
            if (it == slots_.end()) return;
            if (e.type == SDL_FINGERMOTION) {
                move(*world, it->second, p);
            } else {
                up(*world, it->second, p);
                slots_.erase(it);
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Touches also arrive as synthetic mouse events; the finger events above already carry them.
            Uint32 which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
            if (which == SDL_TOUCH_MOUSEID) return;
            if (e.type == SDL_MOUSEMOTION) {
                if (mouseDown_) move(*world, kMouseFinger, glm::vec2(e.motion.x, e.motion.y) * mouseScale);
                return;
            }
            if (e.button.button != SDL_BUTTON_LEFT) return;
            glm::vec2 p = glm::vec2(e.button.x, e.button.y) * mouseScale;
            if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                down(*world, kMouseFinger, p, g);
            } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                up(*world, kMouseFinger, p);
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Every keyDown is one press to the game, so held keys must not repeat.
            if (e.key.repeat) return;
            Input* input = world->service<Input>();
            if (!input) return;
            std::string name = KeyName(e.key.keysym.sym);
            if (name.empty()) return;
            if (e.type == SDL_KEYDOWN) input->keyDown(name);
            else input->keyUp(name);
            return;
        }
        default: return;
    }
}

}  // namespace lh

