/*
 * Plays clips for audio sources through a backend and tracks the voices that are sounding. A
 * source finds the service through the current world and asks it to start or stop voices; the
 * service passes that on to the backend and remembers each voice's source, end time and last
 * volume sent. At the end of a frame it forgets voices that have run out and sends changed
 * volumes. Timing uses unscaled time, and a source keeps its own playing state, so it works
 * without a service too.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/registry.h"

namespace lh {

namespace {

// Frame steps add up to a clip's length only within rounding.
constexpr double kTimeEpsilon = 1e-6;

float clamp01(float v) {
    // std::clamp would let NaN through, as its comparisons with NaN are false.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

double realNow() {
    World* w = World::current();
    return w ? w->time().unscaledTime : 0.0;
}

Audio* audioService() {
    World* w = World::current();
    return w ? w->service<Audio>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- recording backend

void RecordingAudioBackend::play(int voice, const std::string& clip, float volume, bool loop) {
    // The time is whatever the service last wrote to `now`, so it must be set before the call.
    plays.push_back(AudioPlayRecord{voice, clip, now, volume, loop});
}

void RecordingAudioBackend::setVolume(int voice, float volume) {
    volumes.push_back(AudioVolumeRecord{voice, now, volume});
}

int RecordingAudioBackend::playsOf(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(plays.begin(), plays.end(), [&](const AudioPlayRecord& p) { return p.clip == clip; }));
}

void RecordingAudioBackend::clear() {
    plays.clear();
    stops.clear();
    volumes.clear();
}

// ---------------------------------------------------------------- service

Audio::Audio(AudioBackend* backend) {
    // A given backend is held by plain pointer and must outlive its use here; recorder_ then stays
    // null and no times are stamped.
    if (backend) {
        backend_ = backend;
    } else {
        recorder_ = std::make_unique<RecordingAudioBackend>();
        backend_ = recorder_.get();
    }
}

void Audio::attach(World& world) {
    world_ = &world;
    world.setService<Audio>(this);
    world.addSystem(this);
}

void Audio::detach(World& world) {
    if (world.service<Audio>() == this) world.setService<Audio>(nullptr);
    world.removeSystem(this);
    if (world_ == &world) world_ = nullptr;
}

void Audio::setVolume(float v) {
    // Voices already sounding follow at the next end of frame.
    volume_ = clamp01(v);
}

void Audio::setClipLength(const std::string& clip, double seconds) {
    // A negative, infinite or NaN length is ignored and the earlier one stays.
    if (std::isfinite(seconds) && seconds >= 0) lengths_[clip] = seconds;
}

double Audio::clipLength(const std::string& clip) const {
    auto it = lengths_.find(clip);
    // A clip without a set length counts as one second.
    return it == lengths_.end() ? 1.0 : it->second;
}

double Audio::now() const {
    return world_ ? world_->time().unscaledTime : realNow();
}

float Audio::effectiveVolume(const Voice& v) const {
    auto* src = static_cast<AudioSource*>(resolveComponent(v.source.id, v.source.slot));
    if (!src) return 0.0f;
    // Source volume 0.5 with service volume 0.8 gives 0.4.
    return src->mute ? 0.0f : clamp01(src->volume) * volume_;
}

int Audio::startVoice(AudioSource& src, const std::string& clip, bool loop, bool oneShot) {
    Voice v;
    v.id = nextVoice_++;
    v.source = src.selfRef();
    v.oneShot = oneShot;
    v.loop = loop;
    // Fixed at the start: a later setClipLength does not move it. Looping voices ignore it.
    v.endsAt = now() + clipLength(clip);
    // Needs v.source to be set already, as the volume is read from the source.
    v.sentVolume = effectiveVolume(v);
    if (recorder_) recorder_->now = now();
    backend_->play(v.id, clip, v.sentVolume, loop);
    voices_.push_back(v);
    return v.id;
}

void Audio::stopVoice(int voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    // An id whose clip has run out is no longer listed, so a source may pass a stale one.
    if (it == voices_.end()) return;
    if (recorder_) recorder_->now = now();
    backend_->stop(voice);
    voices_.erase(it);
}

void Audio::stopVoicesOf(const RefBase& source) {
    // The ids are gathered first because stopVoice erases from voices_.
    std::vector<int> ids;
    for (const Voice& v : voices_)
        if (v.source == source) ids.push_back(v.id);
    for (int id : ids) stopVoice(id);
}

void Audio::onPhase(Phase phase, World& world) {
    if (phase != Phase::EndOfFrame) return;
    (void)world;
    double t = now();
    if (recorder_) recorder_->now = t;
    // Ended clips leave the mixer on their own; only the bookkeeping goes.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return !v.loop && t + kTimeEpsilon >= v.endsAt; }),
                  voices_.end());
    for (Voice& v : voices_) {
        float vol = effectiveVolume(v);
        // Comparing with the last value sent spares the backend a call when nothing changed.
        if (vol != v.sentVolume) {
            v.sentVolume = vol;
            backend_->setVolume(v.id, vol);
        }
    }
}

void Audio::onObjectDestroyed(GameObject& obj) {
    // Matches by object id alone, so voices of every source on the object stop. A looping one
    // would otherwise stay in the list, silent.
    std::vector<int> ids;
    for (const Voice& v : voices_)
        if (v.source.id == obj.id()) ids.push_back(v.id);
    for (int id : ids) stopVoice(id);
}

// ---------------------------------------------------------------- source

void AudioSource::Describe(Visitor& v) {
    v.field("clip", clip);
    v.field("loop", loop);
    v.field("mute", mute);
    v.field("volume", volume);
    v.field("playOnAwake", playOnAwake);
    // Runtime state for dumps; written back into copies, never read.
    bool playingNow = isPlaying();
    int playsSoFar = plays_, oneShotsSoFar = oneShots_;
    v.field("playing", playingNow, {.hidden = true});
    v.field("plays", playsSoFar, {.hidden = true});
    v.field("oneShots", oneShotsSoFar, {.hidden = true});
    v.op("Play", &AudioSource::Play);
    v.op("Stop", &AudioSource::Stop);
    v.op("PlayOneShot", &AudioSource::PlayOneShot);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    if (clip.empty()) return;
    Audio* audio = audioService();
    // Only the source's main voice is replaced; its one-shots play on.
    if (voice_ && audio) audio->stopVoice(voice_);
    voice_ = 0;
    playing_ = true;
    // Copied so that changing `loop` midway does not alter how this play is timed.
    loopingPlay_ = loop;
    startedAt_ = realNow();
    length_ = audio ? audio->clipLength(clip) : 1.0;
    if (plays_ < INT_MAX) ++plays_;
    if (audio) voice_ = audio->startVoice(*this, clip, loop, false);
}

void AudioSource::Stop() {
    playing_ = false;
    voice_ = 0;
    // Takes one-shots along, so disabling the source silences them as well.
    if (Audio* audio = audioService()) audio->stopVoicesOf(selfRef());
}

void AudioSource::PlayOneShot(const std::string& oneShotClip) {
    if (oneShotClip.empty()) return;
    if (oneShots_ < INT_MAX) ++oneShots_;
    // The voice id is not kept: one-shots may overlap and do not affect isPlaying.
    if (Audio* audio = audioService()) audio->startVoice(*this, oneShotClip, false, true);
}

bool AudioSource::isPlaying() const {
    // playing_ stays true after a clip runs out, so the clock decides: started at 4.0 with length
    // 1.5, it is playing at 5.0 and not at 5.5.
    return playing_ && (loopingPlay_ || realNow() + kTimeEpsilon < startedAt_ + length_);
}

void registerAudioClasses(ClassRegistry& r) {
    r.add<AudioSource>();
}

}  // namespace lh
