// Time as the game sees it: the scaled and unscaled frame step, the time scale and time since start.
// Game time runs at frame step x time scale; real time is the unscaled step.
#pragma once

namespace lh {

struct Time {
    float deltaTime = 0.0f;          // this frame's game step
    float unscaledDeltaTime = 0.0f;  // this frame's real step
    float timeScale = 1.0f;
    double time = 0.0;          // game seconds since the app run began
    double unscaledTime = 0.0;  // real seconds since the app run began
    long long frameCount = 0;
};

}  // namespace lh
