// SDL's input events as the Input service takes them: touch fingers (multi-touch) and the mouse as one more
// finger, in drawable pixels; key presses without repeats, Escape and the Android back key as the back key.
// Small controls get a touch target of at least 48 dp: a finger that lands on no control but within that
// reach of one is led onto it, as phones do for small buttons.
#pragma once

#include <SDL2/SDL_events.h>

#include <glm/glm.hpp>
#include <map>
#include <string>

namespace lh {

class Input;
class World;

class InputBridge {
public:
    static constexpr float kMinTargetDp = 48.0f;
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
    struct Finger {
        int id = 0;
        bool snapped = false;
        glm::vec4 target{0.0f};  // the control's rectangle when snapped
        glm::vec4 reach{0.0f};   // that rectangle grown to the minimum target size
    };

    glm::vec2 place(Finger& f, glm::vec2 p) const;
    void down(World& world, int key, glm::vec2 p, const Geometry& g);
    void move(World& world, int key, glm::vec2 p);
    void up(World& world, int key, glm::vec2 p);

    std::map<int, Finger> fingers_;  // by key: kMouseFinger, or 1 + SDL finger slot
    std::map<SDL_FingerID, int> slots_;
    int nextTouchId_ = 1;
    bool mouseDown_ = false;
};

}  // namespace lh
