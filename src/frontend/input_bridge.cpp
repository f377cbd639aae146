/*
 * Translates SDL events into finger and key calls on FingerInput. handle() scales positions to
 * drawable pixels, filters out duplicates and passes the rest on with the world. `slots_` keeps a
 * touch's number from its down to its up, and `mouseDown_` plays the same part for the left
 * button, so a move or up without its down is ignored.
 */
#include "frontend/input_bridge.h"

#include <SDL2/SDL.h>

#include "engine/world.h"
#include "platform/input/input.h"

namespace lh {

std::string InputBridge::KeyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return Input::kBackKey;
    return Input::normalizeKey(SDL_GetKeyName(key));
}

void InputBridge::reset() {
    fingers_.reset();
    slots_.clear();
    mouseDown_ = false;
    nextTouchId_ = 1;
}

void InputBridge::handle(const SDL_Event& e, World* world, const Geometry& g) {
    if (!world) return;
    // In a window 800 wide with 1600 drawable pixels the scale is 2, so mouse x 100 becomes 200.
    // The max avoids a division by zero for an empty window.
    const glm::vec2 mouseScale = g.drawable / glm::max(g.window, glm::vec2(1.0f));
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touch positions as fractions of the window, so the drawable size alone
            // scales them.
            glm::vec2 p(e.tfinger.x * g.drawable.x, e.tfinger.y * g.drawable.y);
            if (e.type == SDL_FINGERDOWN) {
                auto [it, fresh] = slots_.emplace(e.tfinger.fingerId, 0);
                // A second down for a finger already held keeps its number.
                if (fresh) it->second = nextTouchId_++;
                fingers_.down(*world, it->second, p, g.dp);
                return;
            }
            auto it = slots_.find(e.tfinger.fingerId);
            if (it == slots_.end()) return;
            if (e.type == SDL_FINGERMOTION) {
                fingers_.move(*world, it->second, p);
            } else {
                fingers_.up(*world, it->second, p);
                // Erased only after up() has used the number; a later touch with the same SDL id
                // then gets a fresh one.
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
                if (mouseDown_)
                    fingers_.move(*world, kMouseFinger, glm::vec2(e.motion.x, e.motion.y) * mouseScale);
                return;
            }
            if (e.button.button != SDL_BUTTON_LEFT) return;
            glm::vec2 p = glm::vec2(e.button.x, e.button.y) * mouseScale;
            if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                fingers_.down(*world, kMouseFinger, p, g.dp);
            } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                fingers_.up(*world, kMouseFinger, p);
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Every keyDown is one press to the game, so held keys must not repeat.
            if (e.key.repeat) return;
            fingers_.key(*world, KeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            return;
        }
        default:
            return;
    }
}

}  // namespace lh
