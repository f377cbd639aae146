#include "frontend/figure_pose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/animator.h"

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979f;

// The turn about `pivot`: translate(pivot) * turn * translate(-pivot), written out. The turn's columns stay
// as they are and only its offset moves, summed in the order the three products would sum it.
glm::mat4 about(const glm::vec3& pivot, const glm::mat4& turn) {
    glm::mat4 r = turn;
    const glm::vec4 back = turn[0] * -pivot.x + turn[1] * -pivot.y + turn[2] * -pivot.z + turn[3];
    r[3] = glm::vec4(glm::vec3(back) + pivot, back.w);
    return r;
}

glm::mat4 rotX(float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(1, 0, 0));
}
glm::mat4 rotY(float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0));
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Key angles of a swing: wind up, strike, recover. Returns degrees at fraction t of the swing.
float keyed(float t, float wind, float strike) {
    if (t < 0.35f) return wind * smooth(t / 0.35f);
    if (t < 0.6f) return wind + (strike - wind) * smooth((t - 0.35f) / 0.25f);
    return strike * (1.0f - smooth((t - 0.6f) / 0.4f));
}

void walk(const CompiledLook& look, const AnimationInput& in, FigurePose& pose) {
    float height = std::max(look.boundsMax.y - look.boundsMin.y, 0.1f);
    float a = static_cast<float>(std::fmod(in.time * kStrideHz, 1.0)) * 2.0f * kPi + in.phase;
    float s = std::sin(a);
    auto set = [&](LookLimb l, float degrees) {
        int i = static_cast<int>(l);
        if (look.hasLimb[i]) pose.limbs[i] = about(look.pivots[i], rotX(degrees));
    };
    set(LookLimb::LeftLeg, 28.0f * s);
    set(LookLimb::RightLeg, -28.0f * s);
    set(LookLimb::LeftArm, -20.0f * s);
    set(LookLimb::RightArm, 20.0f * s);
    // Two steps per cycle: the body rises at each, and leans a little into the walk.
    float bob = std::fabs(std::cos(a)) * 0.04f * height;
    static const glm::mat4 lean = rotX(4.0f);
    pose.root = lean;
    pose.root[3] = glm::vec4(0.0f, bob, 0.0f, 1.0f);
}

void swing(const CompiledLook& look, const AnimationInput& in, FigurePose& pose) {
    float t = static_cast<float>(in.sinceTrigger) / kSwingSeconds;
    int arm = static_cast<int>(LookLimb::RightArm);
    if (!look.hasLimb[arm]) {
        // A figure without arms (a gun, a mortar) kicks back with the shot.
        float depth = std::max(look.boundsMax.z - look.boundsMin.z, 0.1f);
        float kick = std::sin(kPi * std::clamp(t, 0.0f, 1.0f)) * 0.12f * depth;
        pose.root = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kick)) * pose.root;
        return;
    }
    glm::mat4 turn;
    if (in.lastTrigger == "attack1") {
        // Side slash: the arm comes up in front, then sweeps from the right across to the left.
        float lift = keyed(t, -80.0f, -80.0f);
        float sweep = keyed(t, 60.0f, -60.0f);
        turn = rotY(sweep) * rotX(lift);
    } else {
        // Overhead chop: up and back, then down in front.
        turn = rotX(keyed(t, -150.0f, -40.0f));
    }
    pose.limbs[arm] = about(look.pivots[arm], turn);
}

void fall(const AnimationInput& in, FigurePose& pose) {
    float t = static_cast<float>(in.sinceTrigger);
    float k = smooth(t / kFallSeconds);
    // Backwards onto the ground, about the feet (the object's origin).
    pose.root = rotX(-85.0f * k * k);
    pose.alpha = 1.0f - std::clamp((t - kFadeStart) / (kFadeEnd - kFadeStart), 0.0f, 1.0f);
}

}  // namespace

AnimationInput AnimationInput::From(const Animator* animator, double time, float phase) {
    AnimationInput in;
    in.time = time;
    in.phase = phase;
    if (!animator || !animator->isActiveAndEnabled()) return in;
    in.animate = true;
    in.running = animator->GetBool("run");
    in.lastTrigger = animator->lastTrigger();
    in.sinceTrigger = animator->timeSinceLastTrigger();
    return in;
}

FigurePose PoseFigure(const CompiledLook& look, const AnimationInput& in) {
    FigurePose pose;
    if (!in.animate) return pose;
    if (in.lastTrigger == "death" && std::isfinite(in.sinceTrigger)) {
        fall(in, pose);
        return pose;
    }
    if (in.running) walk(look, in, pose);
    bool swinging = (in.lastTrigger == "attack" || in.lastTrigger == "attack1") && in.sinceTrigger >= 0 &&
                    in.sinceTrigger < kSwingSeconds;
    if (swinging) swing(look, in, pose);
    return pose;
}

}  // namespace lh
