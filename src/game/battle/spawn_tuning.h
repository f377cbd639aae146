// The spawner's numbers: the game's spawner runs on them and the scene generator builds its templates to
// match them. Plain constexpr data, so the generator includes it without the game.
#pragma once

#include <array>
#include <cstddef>

namespace lh::spawning {

inline constexpr int kFirstThreshold = 10;  // kills to the first level-up of a run
inline constexpr int kThresholdStep = 15;   // and this many more for each one after it
inline constexpr int kLevelUpsPerBoss = 5;  // a boss with every fifth level-up
inline constexpr float kSpawnInterval = 3.0f;
inline constexpr float kSlowSpawnFactor = 2.1f;  // the interval's factor in slow mode
inline constexpr float kNormalSpeed = 3.5f;      // set on every enemy template at scene start
inline constexpr float kSlowSpeed = 1.5f;
inline constexpr int kBossPoint = 1;  // bosses and tutorial enemies come in at spawn point 1

// The tutorial waves: each sends kTutorialWaveSize enemies of its own template, a second apart (slow mode
// stretches that), at kTutorialSpeed, slow enough that a new player lands the first blows before the squads
// meet them; the tutorial moves on its delay after the wave's last enemy. The second wave is still on the
// field when the spell steps come, so the spells are cast onto it. A scene with more tutorial templates than
// delays waits the first wave's delay after the others.
inline constexpr int kTutorialWaveSize = 3;
inline constexpr float kTutorialSpeed = 2.5f;
inline constexpr std::array<float, 3> kTutorialWaveDelays{14.0f, 4.0f, 1.0f};

constexpr float TutorialWaveDelay(int wave) {
    return wave >= 0 && wave < static_cast<int>(kTutorialWaveDelays.size())
               ? kTutorialWaveDelays[static_cast<size_t>(wave)]
               : kTutorialWaveDelays[0];
}

}  // namespace lh::spawning
