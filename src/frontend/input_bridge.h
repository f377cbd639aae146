// SDL's input events as the Input service takes them: touch fingers (multi-touch) and the mouse as one more
// finger, in drawable pixels; key presses without repeats, Escape and the Android back key as the back key.
// The fingers then go through FingerInput (the Ui's touch reach, with the window's dp), as the page's do.
#pragma once

#include <SDL2/SDL_events.h>

#include <glm/glm.hpp>
#include <map>
#include <string>

#include "frontend/finger_input.h"

namespace lh {

class Input;
class World;

class InputBridge {
public:
    static constexpr int kMouseFinger = 0;  // touch fingers are numbered from 1

    struct Geometry {
        glm::vec2 drawable{1.0f};  // framebuffer pixels: what Input positions are in
        glm::vec2 window{1.0f};    // window coordinates: what mouse events are in
        float dp = 1.0f;           // pixels per dp
    };

    // Maps one event onto the world's Input; events of other kinds are ignored. `world` may be null (between
    // app runs): the event is dropped.
    void handle(const SDL_Event& e, World* world, const Geometry& g);
    // Forgets every finger (a new app run).
    void reset();

    // The Input key name of an SDL key: "ESCAPE" for Escape and the back key, else SDL's name ("N", "SPACE").
    static std::string KeyName(SDL_Keycode key);

private:
    FingerInput fingers_;  // by key: kMouseFinger, or a touch finger's number
    std::map<SDL_FingerID, int> slots_;
    int nextTouchId_ = 1;
    bool mouseDown_ = false;
};

}  // namespace lh
