#include "frontend/input_bridge.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <limits>

#include "engine/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace lh {

namespace {

glm::vec4 grown(const glm::vec4& r, float minSide) {
    float w = std::max(r.z, minSide), h = std::max(r.w, minSide);
    return glm::vec4(r.x - (w - r.z) * 0.5f, r.y - (h - r.w) * 0.5f, w, h);
}

glm::vec2 clampInto(glm::vec2 p, const glm::vec4& r) {
    return glm::clamp(p, glm::vec2(r.x, r.y) + 0.5f, glm::vec2(r.x + r.z, r.y + r.w) - 0.5f);
}

float distanceTo(glm::vec2 p, const glm::vec4& r) { return glm::distance(p, clampInto(p, r)); }

}  // namespace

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

glm::vec2 InputBridge::place(Finger& f, glm::vec2 p) const {
    if (f.snapped && RectContains(f.reach, p)) return clampInto(p, f.target);
    return p;
}

void InputBridge::down(World& world, int key, glm::vec2 p, const Geometry& g) {
    Input* input = world.service<Input>();
    if (!input) return;
    Finger f;
    f.id = key;
    Ui* ui = world.service<Ui>();
    if (ui && !ui->hitTest(p)) {
        // Led onto the nearest control whose 48 dp reach holds the point, if nothing covers that control.
        float minSide = kMinTargetDp * g.dp;
        float best = std::numeric_limits<float>::infinity();
        auto consider = [&](Component& c) {
            auto r = ui->screenRectOf(c.gameObject());
            if (!r || r->z <= 0 || r->w <= 0) return;
            glm::vec4 reach = grown(*r, minSide);
            if (!RectContains(reach, p)) return;
            float d = distanceTo(p, *r);
            if (d >= best || ui->hitTest(clampInto(p, *r)) != &c) return;
            best = d;
            f.snapped = true;
            f.target = *r;
            f.reach = reach;
        };
        for (Button* b : world.FindObjectsOfType<Button>()) consider(*b);
        for (Toggle* t : world.FindObjectsOfType<Toggle>()) consider(*t);
    }
    fingers_[key] = f;
    input->fingerDown(key, place(fingers_[key], p));
}

void InputBridge::move(World& world, int key, glm::vec2 p) {
    auto it = fingers_.find(key);
    Input* input = world.service<Input>();
    if (it == fingers_.end() || !input) return;
    input->fingerMove(key, place(it->second, p));
}

void InputBridge::up(World& world, int key, glm::vec2 p) {
    auto it = fingers_.find(key);
    Input* input = world.service<Input>();
    if (it == fingers_.end()) return;
    if (input) input->fingerUp(key, place(it->second, p));
    fingers_.erase(it);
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

