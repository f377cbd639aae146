#include "frontend/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#ifdef __linux__
#include <dlfcn.h>
#endif

#include "frontend/synth.h"

namespace lh {

namespace {

#ifdef __linux__
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports a missing sound card with a screenful of its own lines on stderr, before SDL tells us
// anything; the game says once, in its log, that it plays silent. The library stays loaded for the
// process, so the handler stays valid; without ALSA there is nothing to quiet.
void quietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsaError);
}
#else
void quietAlsa() {}
#endif

constexpr const char* kMusic = "music";

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open(std::string& error) {
    if (open_) return true;
    quietAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        ownsAudioSubsystem_ = true;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSubsystem_ = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
    if (!chunks_.count(kMusic)) music_ = std::async(std::launch::async, [] { return SynthesizeClip(kMusic); });
    return true;
}

double MixerAudio::lengthOfSynth(const std::string& synth) const {
    return static_cast<double>(SynthClipSamples(synth)) / kSynthRate;
}

void MixerAudio::makeClip(const std::string& synth) {
    if (!open_ || chunks_.count(synth)) return;
    const std::vector<float> samples =
        (synth == kMusic && music_.valid()) ? music_.get() : SynthesizeClip(synth);
    ++clipsMade_;
    if (!samples.empty()) {
        std::vector<unsigned char> wav = EncodeWav(samples);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        if (Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr) chunks_[synth] = c;
    }
}

void MixerAudio::close() {
    if (music_.valid()) music_.wait();  // the helper thread ends before the mixer does
    music_ = {};
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    open_ = false;
    channelOf_.clear();
    mixOf_.clear();
    std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
}

void MixerAudio::stopAll() {
    if (open_) Mix_HaltChannel(-1);
    channelOf_.clear();
    mixOf_.clear();
    std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
}

void MixerAudio::setPaused(bool paused) {
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

std::string MixerAudio::synthFor(const std::string& clip) {
    auto it = resolved_.find(clip);
    if (it != resolved_.end()) return it->second;
    std::string synth = ResolveSynthClip(clip);
    if (synth.empty()) {
        unknown_.insert(clip);
        synth = "click";
    }
    resolved_[clip] = synth;
    const double seconds = lengthOfSynth(synth);
    if (onClipLength) onClipLength(clip, seconds > 0.0 ? seconds : 0.1);
    return synth;
}

double MixerAudio::lengthOf(const std::string& clip) const {
    std::string synth = ResolveSynthClip(clip);
    return lengthOfSynth(synth.empty() ? "click" : synth);
}

void MixerAudio::play(int voice, const std::string& clip, float volume, bool loop) {
    std::string synth = synthFor(clip);
    ++plays_;
    if (!open_) return;
    makeClip(synth);
    auto it = chunks_.find(synth);
    if (it == chunks_.end()) return;
    // All channels busy: the newest sound is dropped, as a phone's mixer does.
    int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return;
    if (int old = voiceOn_[static_cast<size_t>(ch)]) {
        channelOf_.erase(old);
        mixOf_.erase(old);
    }
    voiceOn_[static_cast<size_t>(ch)] = voice;
    channelOf_[voice] = ch;
    mixOf_[voice] = VoiceMix{volume, IsMusicClip(clip)};
    Mix_Volume(ch, mixVolume(Mixed(volume, IsMusicClip(clip), musicGain_, effectsGain_)));
}

void MixerAudio::stop(int voice) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return;
    // A channel that has since been given to another voice is left alone.
    if (open_ && voiceOn_[static_cast<size_t>(it->second)] == voice) {
        Mix_HaltChannel(it->second);
        voiceOn_[static_cast<size_t>(it->second)] = 0;
    }
    mixOf_.erase(voice);
    channelOf_.erase(it);
}

void MixerAudio::setVolume(int voice, float volume) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end() || !open_) return;
    VoiceMix& mix = mixOf_[voice];
    mix.volume = volume;
    if (voiceOn_[static_cast<size_t>(it->second)] == voice)
        Mix_Volume(it->second, mixVolume(Mixed(volume, mix.music, musicGain_, effectsGain_)));
}

float MixerAudio::Mixed(float volume, bool music, float musicGain, float effectsGain) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return unit(volume) * unit(music ? musicGain : effectsGain);
}

void MixerAudio::setGains(float music, float effects) {
    musicGain_ = music;
    effectsGain_ = effects;
    if (!open_) return;
    for (const auto& [voice, ch] : channelOf_) {
        if (voiceOn_[static_cast<size_t>(ch)] != voice) continue;
        const VoiceMix& mix = mixOf_[voice];
        Mix_Volume(ch, mixVolume(Mixed(mix.volume, mix.music, musicGain_, effectsGain_)));
    }
}

}  // namespace lh
