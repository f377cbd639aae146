// The game's sounds, synthesised when first played by a small procedural synth (oscillators, noise,
// envelopes), so the game needs no sound files: hits, shots, swings, explosions, coins, UI clicks, spells,
// rewards, defeat, the base-in-danger alarm and a music loop. Clip names of the scene map onto these by name
// or by a word they contain
// ("EnemyHit" -> hit).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

constexpr int kSynthRate = 44100;

// The synthesised clips, by their own names: "hit", "crit", "shot", "swing", "explosion", "coin", "click",
// "spell", "heal", "reward", "defeat", "alarm", "music".
const std::vector<std::string>& SynthClipNames();

// The synth clip a scene clip name plays: the name itself, else the first clip whose keywords the name
// contains (case-insensitive), else "" (the caller plays a click and says so once).
std::string ResolveSynthClip(std::string_view clipName);

// How many samples SynthesizeClip makes for the clip, without making it; 0 for an unknown name.
size_t SynthClipSamples(std::string_view synthName);

// Mono samples in -1..1 at kSynthRate; empty for an unknown name. The music is one seamless loop.
std::vector<float> SynthesizeClip(std::string_view synthName);

// A 16-bit mono WAV file image of the samples, for loaders that take files.
std::vector<unsigned char> EncodeWav(const std::vector<float>& samples, int rate = kSynthRate);

}  // namespace lh
