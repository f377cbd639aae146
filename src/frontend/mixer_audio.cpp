/*
 * Plays synthesized clips through SDL_mixer as the device side of ChannelAudio. open() starts the
 * device and has the music made on a helper thread; samplesOf() collects that result, loadClip()
 * turns samples into a mixer chunk and startChannel() plays it. `open_` guards the calls that
 * touch channels, and close() undoes everything in reverse, so open() can be called again.
 */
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
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(&quietAlsaError);
}
#else
void quietAlsa() {}
#endif

constexpr const char* kMusic = "music";

// Maps 0..1 to the mixer's range, so 0.5 gives 64 of 128. NaN is replaced first because clamp
// would let it through to lround.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::~MixerAudio() {
    close();
}

bool MixerAudio::open(std::string& error) {
    if (open_) return true;
    quietAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        // Remembered so that a failed open and close() shut the subsystem down only if it was
        // started here.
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
    if (!isMade(kMusic)) music_ = std::async(std::launch::async, [] { return SynthesizeClip(kMusic); });
    return true;
}

std::vector<float> MixerAudio::samplesOf(const std::string& synth) {
    // get() waits for the helper thread and empties the future, so a later request goes to the
    // base class.
    if (synth == kMusic && music_.valid()) return music_.get();
    return ChannelAudio::samplesOf(synth);
}

bool MixerAudio::loadClip(const std::string& synth, const std::vector<float>& samples) {
    std::vector<unsigned char> wav = EncodeWav(samples);
    // SDL reads `wav` in place, so it must live until the load below is done; the 1 passed there
    // makes the mixer close `rw` even on failure.
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (c) chunks_[synth] = c;
    return c != nullptr;
}

int MixerAudio::startChannel(const std::string& synth, bool loop, float volume) {
    auto it = chunks_.find(synth);
    if (it == chunks_.end()) return -1;
    // The first -1 asks for a free channel, and the result is -1 if there is none; a loop count of
    // -1 repeats without end.
    const int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
    return ch;
}

void MixerAudio::haltChannel(int channel) {
    if (open_) Mix_HaltChannel(channel);
}

void MixerAudio::setChannelVolume(int channel, float volume) {
    if (open_) Mix_Volume(channel, mixVolume(volume));
}

void MixerAudio::setPaused(bool paused) {
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void MixerAudio::close() {
    if (music_.valid()) music_.wait();  // the helper thread ends before the mixer does
    music_ = {};
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Chunks are freed after the channels halt and before the device closes, so nothing still
    // plays from them.
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    open_ = false;
    forgetDevice();
}

}  // namespace lh
