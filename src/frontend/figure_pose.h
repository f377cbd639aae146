// Procedural animation of a look from its Animator: a walk cycle while the flag "run" is set, a swing after
// the triggers "attack" (an overhead chop) and "attack1" (a side slash), and a fall with a fade after
// "death". Poses are pure functions of the animator's record and the clock, so they need no state between
// frames.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <limits>
#include <string>

#include "platform/look/look.h"

namespace lh {

class Animator;

struct AnimationInput {
    bool animate = false;  // an enabled Animator drives the figure
    bool running = false;  // the flag "run"
    std::string lastTrigger;
    double sinceTrigger = std::numeric_limits<double>::infinity();  // game seconds
    double time = 0;                                                // game seconds, for the walk phase
    float phase = 0;  // per object, so a crowd does not march in step (radians)

    // Reads the animator (nullptr: no animation).
    static AnimationInput From(const Animator* animator, double time, float phase);
};

struct FigurePose {
    glm::mat4 root{1.0f};                         // in the object's frame, applied to the whole figure
    std::array<glm::mat4, kLookLimbCount> limbs;  // each turns its limb about the limb's pivot
    float alpha = 1.0f;

    FigurePose() { limbs.fill(glm::mat4(1.0f)); }
};

// Timings, in game seconds.
constexpr float kSwingSeconds = 0.45f;
constexpr float kFallSeconds = 0.35f;
constexpr float kFadeStart = 0.2f;
constexpr float kFadeEnd = 0.6f;   // an enemy's body is removed 0.6 s after its death
constexpr float kStrideHz = 2.0f;  // full walk cycles per second

FigurePose PoseFigure(const CompiledLook& look, const AnimationInput& in);

}  // namespace lh
