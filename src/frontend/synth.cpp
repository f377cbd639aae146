/*
 * Makes the game's sounds from formulas, as mono float samples, and packs samples into a WAV
 * image. A scene's clip name goes through ResolveSynthClip to one of the clip names, and
 * SynthesizeClip hands that name, with its length from clipSeconds, to a generator: noise and
 * oscillators for impacts, the alarm and the music, or a list of notes for the melodic clips. The
 * result is scaled to a fixed peak at the end, so gains inside a generator only set the balance
 * between its parts. Generators keep no state between calls.
 */
#include "frontend/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <utility>

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kSynthRate);

// A small deterministic noise source, so every start makes the same sounds.
struct Noise {
    // The seed must not be zero: xor and shift would then give zero for ever.
    uint32_t s = 0x9E3779B9u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on -1..1.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// A part sample is dropped, so one second gives 44100 samples. The zero fill matters because
// tone() adds to what is there.
std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f);
}

float at(size_t i) {
    return static_cast<float>(i) / kRate;
}

// Attack-decay envelope: linear rise over `attack`, exponential fall with time constant `decay`.
float env(float t, float attack, float decay) {
    // With attack 0.004 and decay 0.09 the level is 0 at the start, 1 at 0.004 s and about 0.37 at
    // 0.094 s.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Phase counts whole cycles, not radians, and must not be negative, since fmod keeps the sign and
// a negative phase would read as the high half.
float square(float phase) {
    return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f;
}
float triangle(float phase) {
    // Phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1, so the wave starts at its peak.
    return 4.0f * std::fabs(std::fmod(phase, 1.0f) - 0.5f) - 1.0f;
}

// Mixes one note into the buffer by adding, so notes may overlap and sums may pass 1 until
// normalise() runs.
void tone(std::vector<float>& out, float start, float length, float freq, float gain, bool squareWave,
          float decay) {
    size_t b = static_cast<size_t>(start * kRate);
    // A note running past the buffer is cut here, and then its closing fade is lost too.
    size_t n = std::min(out.size(), b + static_cast<size_t>(length * kRate));
    for (size_t i = b; i < n; ++i) {
        float t = at(i - b);
        float ph = freq * t;
        float v = squareWave ? 0.6f * square(ph) + 0.4f * std::sin(2 * kPi * ph) : std::sin(2 * kPi * ph);
        // The last factor ramps the final 1/80 s (12.5 ms) down to zero, since the exponential
        // never gets there and a sudden stop would click.
        out[i] += v * gain * env(t, 0.004f, decay) * std::min(1.0f, (length - t) * 80.0f);
    }
}

std::vector<float> hit(float seconds, bool crit) {
    auto out = buffer(seconds);
    Noise n;
    float lp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = at(i);
        lp += (n.next() - lp) * 0.35f;
        // The pitch heard is the derivative of the phase, 140 - 600t Hz: it drops from 140 to 56
        // Hz over 0.14 s. In the longer crit it reaches zero at about 0.23 s, when the envelope is
        // down to about 0.001.
        float thump = std::sin(2 * kPi * (140.0f - 300.0f * t) * t);
        out[i] = (0.7f * lp + 0.6f * thump) * env(t, 0.002f, 0.035f);
    }
    // The comma joins both calls into one statement, so the ring of two tones belongs to the crit
    // alone.
    if (crit)
        tone(out, 0.0f, 0.3f, 1320.0f, 0.25f, false, 0.09f),
            tone(out, 0.02f, 0.28f, 1980.0f, 0.15f, false, 0.07f);
    return out;
}

// Two rising wails, harsh enough to cut through a busy fight: the base is about to fall.
std::vector<float> alarm(float seconds) {
    auto out = buffer(seconds);
    const float half = seconds / 2;
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = at(i);
        float u = std::fmod(t, half) / half;
        // The pitch climbs from 620 to 1040 Hz in each half, so phase is summed sample by sample;
        // frequency times time would bend the sweep.
        phase += (620.0f + 420.0f * u) / kRate;
        // Each wail fades in over its first 2.5% and out over its last 4%, which hides the jump
        // back to the low pitch.
        float fade = std::min({1.0f, u * 40.0f, (1.0f - u) * 25.0f});
        out[i] = (0.55f * square(phase) + 0.45f * triangle(phase * 2.0f)) * fade;
    }
    return out;
}

std::vector<float> shot(float seconds) {
    auto out = buffer(seconds);
    Noise n;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = at(i);
        float f = 900.0f * std::exp(-t * 18.0f) + 90.0f;
        // The noise crack dies with a 20 ms time constant and the falling square tone with 50 ms,
        // so the tone outlasts the crack.
        out[i] = (0.55f * n.next() * env(t, 0.001f, 0.02f) + 0.5f * square(f * t) * env(t, 0.001f, 0.05f));
    }
    return out;
}

std::vector<float> swing(float seconds) {
    auto out = buffer(seconds);
    Noise n;
    float lp = 0, bp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = at(i);
        // 0.22 is the swing's length in clipSeconds. The two must change together, or the half
        // sine here and in the output would not end at zero with the clip.
        float k = 0.05f + 0.25f * std::sin(kPi * t / 0.22f);  // the filter opens and closes: a whoosh
        lp += (n.next() - lp) * k;
        bp += (lp - bp) * k;
        // Subtracting the second low-pass from the first leaves a band of noise, without the deep
        // rumble.
        out[i] = (lp - bp) * 2.2f * std::sin(kPi * t / 0.22f);
    }
    return out;
}

std::vector<float> explosion(float seconds) {
    auto out = buffer(seconds);
    Noise n;
    float lp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = at(i);
        // The filter closes from 0.27 to about 0.03 over one second, so a bright burst turns into
        // a dull roar.
        lp += (n.next() - lp) * (0.25f * std::exp(-t * 3.0f) + 0.02f);
        float rumble = std::sin(2 * kPi * (60.0f - 20.0f * t) * t);
        out[i] = (1.6f * lp + 0.5f * rumble) * env(t, 0.005f, 0.28f);
    }
    return out;
}

// Plays equal-length notes, given as start second and frequency, each with a decay constant of
// half its length.
std::vector<float> notes(std::initializer_list<std::pair<float, float>> startAndFreq, float length,
                         float each, bool squareWave, float gain) {
    auto out = buffer(length);
    for (auto [s, f] : startAndFreq) tone(out, s, each, f, gain, squareWave, each * 0.5f);
    return out;
}

// A four-bar loop at 112 beats a minute: bass, arpeggio and a soft pad over Am - F - C - G.
constexpr float kMusicBeat = 60.0f / 112.0f;
// Sizes the chord tables and the clip's length alike; a new bar needs its own root and chord, as
// entries left out would be 0 Hz.
constexpr int kMusicBars = 4;

std::vector<float> music(float seconds) {
    const float beat = kMusicBeat;
    const int bars = kMusicBars;
    auto out = buffer(seconds);
    const float roots[bars] = {110.0f, 87.31f, 130.81f, 98.0f};
    const float chords[bars][3] = {{220.0f, 261.63f, 329.63f},
                                   {174.61f, 220.0f, 261.63f},
                                   {261.63f, 329.63f, 392.0f},
                                   {196.0f, 246.94f, 293.66f}};
    for (int b = 0; b < bars; ++b) {
        float bar = static_cast<float>(b) * beat * 4;
        // Bass notes last 0.9 of a beat and arpeggio notes 0.45, inside their slots, so nothing
        // rings across the loop point.
        for (int q = 0; q < 4; ++q)
            tone(out, bar + static_cast<float>(q) * beat, beat * 0.9f, roots[b], 0.22f, true, beat * 0.4f);
        for (int e = 0; e < 8; ++e)
            tone(out, bar + static_cast<float>(e) * beat * 0.5f, beat * 0.45f, chords[b][e % 3] * 2.0f, 0.07f,
                 false, beat * 0.2f);
        size_t s0 = static_cast<size_t>(bar * kRate),
               s1 = std::min(out.size(), static_cast<size_t>((bar + beat * 4) * kRate));
        for (size_t i = s0; i < s1; ++i) {
            float t = at(i);
            float local = at(i - s0);
            // The pad fades over 1/8 s at both ends of a bar, so chord changes and the loop's seam
            // fall where it is silent.
            float fade = std::min(1.0f, std::min(local, beat * 4 - local) * 8.0f);
            float pad = 0;
            for (float f : chords[b]) pad += triangle(f * t);
            out[i] += pad * 0.025f * fade;
        }
    }
    return out;
}

void normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silence has no peak to scale by; dividing would give NaN.
    if (m <= 0) return;
    for (float& v : s) v = std::clamp(v * peak / m, -1.0f, 1.0f);
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const std::vector<std::string>& SynthClipNames() {
    static const std::vector<std::string> kNames = {"hit",    "crit",  "shot",  "swing", "explosion",
                                                    "coin",   "click", "spell", "heal",  "reward",
                                                    "defeat", "alarm", "music"};
    return kNames;
}

std::string ResolveSynthClip(std::string_view clipName) {
    std::string l = lower(clipName);
    for (const std::string& n : SynthClipNames())
        if (l == n) return n;
    // First match wins, so the more particular words come first ("fire rain" is a spell, "fire" a shot).
    static const std::pair<const char*, const char*> kWords[] = {
        {"music", "music"},     {"theme", "music"},    {"bgm", "music"},       {"soundtrack", "music"},
        {"explo", "explosion"}, {"bomb", "explosion"}, {"boom", "explosion"},  {"blast", "explosion"},
        {"crit", "crit"},       {"coin", "coin"},      {"money", "coin"},      {"gold", "coin"},
        {"cash", "coin"},       {"pickup", "coin"},    {"heal", "heal"},       {"rain", "spell"},
        {"spell", "spell"},     {"magic", "spell"},    {"slow", "spell"},      {"reward", "reward"},
        {"bonus", "reward"},    {"daily", "reward"},   {"gift", "reward"},     {"victory", "reward"},
        {"levelup", "reward"},  {"alarm", "alarm"},    {"danger", "alarm"},    {"warning", "alarm"},
        {"defeat", "defeat"},   {"lose", "defeat"},    {"gameover", "defeat"}, {"shot", "shot"},
        {"shoot", "shot"},      {"gun", "shot"},       {"fire", "shot"},       {"arrow", "shot"},
        {"bow", "shot"},        {"mortar", "shot"},    {"cannon", "shot"},     {"swing", "swing"},
        {"sword", "swing"},     {"slash", "swing"},    {"attack", "swing"},    {"hit", "hit"},
        {"damage", "hit"},      {"hurt", "hit"},       {"punch", "hit"},       {"click", "click"},
        {"button", "click"},    {"tap", "click"},      {"menu", "click"},
    };
    // A word counts wherever it stands in the name, even inside a longer word, so a new entry's
    // place matters: "SwordHit" finds "sword" before "hit" and plays the swing.
    for (auto [word, clip] : kWords)
        if (l.find(word) != std::string::npos) return clip;
    return "";
}

namespace {

// Every clip's length, apart from its making, so that a length is known before the clip is made.
float clipSeconds(std::string_view name) {
    if (name == "hit") return 0.14f;
    if (name == "crit") return 0.3f;
    if (name == "shot") return 0.2f;
    if (name == "swing") return 0.22f;
    if (name == "explosion") return 1.0f;
    // A melodic clip must outlast its last note: the coin's second starts at 0.07 and lasts 0.24,
    // ending at 0.31.
    if (name == "coin") return 0.32f;
    if (name == "click") return 0.05f;
    if (name == "spell") return 0.6f;
    if (name == "heal") return 0.7f;
    if (name == "reward") return 0.75f;
    if (name == "defeat") return 1.3f;
    if (name == "alarm") return 0.9f;
    if (name == "music") return kMusicBeat * 4 * kMusicBars;
    return 0.0f;
}

}  // namespace

size_t SynthClipSamples(std::string_view name) {
    // Using buffer() gives the same rounding as the generators, so the count matches the clip.
    return buffer(clipSeconds(name)).size();
}

std::vector<float> SynthesizeClip(std::string_view name) {
    std::vector<float> s;
    const float len = clipSeconds(name);
    if (name == "hit" || name == "crit")
        s = hit(len, name == "crit");
    else if (name == "shot")
        s = shot(len);
    else if (name == "swing")
        s = swing(len);
    else if (name == "explosion")
        s = explosion(len);
    else if (name == "coin")
        s = notes({{0.0f, 987.77f}, {0.07f, 1318.5f}}, len, 0.24f, true, 0.3f);
    else if (name == "click")
        s = notes({{0.0f, 1500.0f}}, len, 0.05f, false, 0.5f);
    else if (name == "spell")
        s = notes({{0.0f, 523.25f}, {0.08f, 659.25f}, {0.16f, 783.99f}, {0.24f, 1046.5f}}, len, 0.35f, false,
                  0.3f);
    else if (name == "heal")
        s = notes({{0.0f, 523.25f}, {0.0f, 659.25f}, {0.0f, 783.99f}, {0.15f, 1046.5f}}, len, 0.55f, false,
                  0.25f);
    else if (name == "reward")
        s = notes({{0.0f, 523.25f}, {0.1f, 659.25f}, {0.2f, 783.99f}, {0.3f, 1046.5f}}, len, 0.4f, true,
                  0.22f);
    else if (name == "defeat")
        s = notes({{0.0f, 392.0f}, {0.25f, 329.63f}, {0.5f, 261.63f}, {0.75f, 196.0f}}, len, 0.5f, true,
                  0.25f);
    else if (name == "alarm")
        s = alarm(len);
    else if (name == "music")
        s = music(len);
    // Music peaks lower than the effects, so they stand out over it.
    if (!s.empty()) normalise(s, name == "music" ? 0.5f : 0.8f);
    return s;
}

std::vector<unsigned char> EncodeWav(const std::vector<float>& samples, int rate) {
    std::vector<unsigned char> w;
    // WAV numbers are stored low byte first, whatever the machine's own order.
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&w](uint16_t v) {
        w.push_back(static_cast<unsigned char>(v));
        w.push_back(static_cast<unsigned char>(v >> 8));
    };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The size field leaves out itself and the tag before it: 44 header bytes less 8 is 36.
    u32(36 + bytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, at two bytes a sample: 88200 for a rate of 44100.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    // Clamping first keeps the value within 16 bits: 1.0 becomes 32767 and -1.0 becomes -32767.
    for (float f : samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f))));
    return w;
}

}  // namespace lh
