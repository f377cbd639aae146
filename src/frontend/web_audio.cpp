/*
 * Plays the voices of ChannelAudio through the page's script and holds back loops that are asked
 * for too early. A loop played while the context does not run is noted in waiting_, and the
 * script's callback later starts it with its latest volume. Stopping or changing a voice updates
 * waiting_ as well as the base class, so a loop not yet heard obeys the same calls as a sounding
 * one.
 */
#include "frontend/web_audio.h"

#include "frontend/synth.h"

// web/audio.js: the page's context, its channels and clips. Linked into the page only; nothing else calls
// these, so the desktop's build compiles this file but never links it.
extern "C" {
void lh_web_audio_open(void (*onRunning)(void*), void* self);
void lh_web_audio_close();
int lh_web_audio_running();
int lh_web_audio_load(const char* synth, const float* samples, int count, int rate);
int lh_web_audio_start(const char* synth, int loop, float volume, int channels);
void lh_web_audio_halt(int channel);
void lh_web_audio_volume(int channel, float volume);
void lh_web_audio_pause(int paused);
}

namespace lh {

WebAudio::WebAudio() {
    lh_web_audio_open(&WebAudio::OnRunning, this);
}

WebAudio::~WebAudio() {
    lh_web_audio_close();
}

bool WebAudio::running() const {
    return lh_web_audio_running() != 0;
}

// Static because the script holds a plain C function pointer; self is the object the constructor
// passed along with it.
void WebAudio::OnRunning(void* self) {
    static_cast<WebAudio*>(self)->startWaitingLoops();
}

void WebAudio::startWaitingLoops() {
    std::map<int, Waiting> late;
    // Emptying waiting_ before the first start means that a later callback finds nothing left to
    // start a second time.
    late.swap(waiting_);
    for (const auto& [voice, w] : late) {
        startVoice(voice, w.clip, w.volume, true);
        ++lateLoops_;
    }
}

void WebAudio::play(int voice, const std::string& clip, float volume, bool loop) {
    // A second loop asked for on the same voice replaces the first, so one voice never has two
    // loops waiting.
    if (loop && !running()) waiting_[voice] = Waiting{clip, volume};
    ChannelAudio::play(voice, clip, volume, loop);
}

void WebAudio::stop(int voice) {
    waiting_.erase(voice);
    ChannelAudio::stop(voice);
}

void WebAudio::setVolume(int voice, float volume) {
    auto it = waiting_.find(voice);
    if (it != waiting_.end()) it->second.volume = volume;
    ChannelAudio::setVolume(voice, volume);
}

void WebAudio::stopAll() {
    waiting_.clear();
    ChannelAudio::stopAll();
}

void WebAudio::setPaused(bool paused) {
    lh_web_audio_pause(paused ? 1 : 0);
}

bool WebAudio::loadClip(const std::string& synth, const std::vector<float>& samples) {
    return lh_web_audio_load(synth.c_str(), samples.data(), static_cast<int>(samples.size()), kSynthRate) !=
           0;
}

int WebAudio::startChannel(const std::string& synth, bool loop, float volume) {
    return lh_web_audio_start(synth.c_str(), loop ? 1 : 0, volume, kChannels);
}

void WebAudio::haltChannel(int channel) {
    lh_web_audio_halt(channel);
}

void WebAudio::setChannelVolume(int channel, float volume) {
    lh_web_audio_volume(channel, volume);
}

}  // namespace lh
