// Fingers and keys as the Input service takes them, whichever window system reports them (SDL's events on
// the desktop, the page's touch, mouse and key events in a browser). Each finger's points pass through the
// Ui's touch reach (Ui::landFinger, placeFinger, liftFinger) with the screen's dp on their way, exactly as
// scripted taps do. Positions are in drawable pixels; a finger that did not go down here is not moved or
// lifted here.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <set>
#include <string>

namespace lh {

class World;

// One finger or key as it reaches a world: what a recorded session keeps of the player's input.
struct FingerEvent {
    enum class Kind { Down, Move, Up, Key };
    Kind kind = Kind::Down;
    int finger = 0;
    glm::vec2 at{0.0f};  // drawable pixels, before the touch reach
    float dp = 0.0f;     // Down only
    std::string key;     // Key only
    bool pressed = false;
};

class FingerInput {
public:
    // Told of every finger and key that any FingerInput hands to a world, just before it lands; empty when
    // no session is being recorded.
    static std::function<void(const FingerEvent&)>& Observer();

    void down(World& world, int finger, glm::vec2 p, float dp);
    void move(World& world, int finger, glm::vec2 p);
    void up(World& world, int finger, glm::vec2 p);
    // One key press or release under its Input name ("ESCAPE" is the back key); an empty name is dropped.
    void key(World& world, const std::string& name, bool down);
    // Forgets every finger (a new app run).
    void reset() { fingers_.clear(); }
    bool isDown(int finger) const { return fingers_.count(finger) != 0; }

private:
    std::set<int> fingers_;
};

}  // namespace lh
