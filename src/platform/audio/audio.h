// Sound: AudioSource components that play named clips, and the Audio service that owns the global volume
// and hands every play to a backend (the window's mixer, or the recording backend of headless runs).
// Sound runs on real time: a paused game (time scale 0) does not stop a clip. A clip lasts its nominal
// length (1 s unless the service is told otherwise); a looping clip plays until stopped.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"

namespace lh {

class AudioSource;

// What the frontend maps onto the mixer. Voices are numbered by the service; volumes are already
// multiplied out (source volume, mute and global volume), 0..1.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(int voice, const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
};

struct AudioPlayRecord {
    int voice = 0;
    std::string clip;
    double time = 0;  // real seconds since the app run began
    float volume = 0;
    bool loop = false;
};

struct AudioVolumeRecord {
    int voice = 0;
    double time = 0;
    float volume = 0;
};

// Headless: remembers every play, stop and volume change, in order.
class RecordingAudioBackend : public AudioBackend {
public:
    void play(int voice, const std::string& clip, float volume, bool loop) override;
    void stop(int voice) override { stops.push_back(voice); }
    void setVolume(int voice, float volume) override;

    int playsOf(const std::string& clip) const;
    void clear();

    double now = 0;  // set by the service before each call
    std::vector<AudioPlayRecord> plays;
    std::vector<int> stops;
    std::vector<AudioVolumeRecord> volumes;
};

class Audio : public System {
public:
    // Uses `backend` when given, else a recording backend of its own.
    explicit Audio(AudioBackend* backend = nullptr);

    // Registers as the world's Audio service and adds the system.
    void attach(World& world);
    void detach(World& world);

    // The global volume, 0..1; values outside are clamped, NaN reads as 0.
    void setVolume(float v);
    float volume() const { return volume_; }

    void setClipLength(const std::string& clip, double seconds);
    double clipLength(const std::string& clip) const;  // 1 s unless set

    AudioBackend& backend() { return *backend_; }
    // The recording backend, or nullptr when a real one was given.
    RecordingAudioBackend* recorder() { return recorder_.get(); }

    // ---- used by AudioSource ----
    int startVoice(AudioSource& src, const std::string& clip, bool loop, bool oneShot);
    void stopVoice(int voice);
    void stopVoicesOf(const RefBase& source);
    double now() const;

    // Pushes volume changes (mute, source volume, global volume) to playing voices and retires ended ones.
    void onPhase(Phase phase, World& world) override;
    void onObjectDestroyed(GameObject& obj) override;

    int activeVoices() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        int id = 0;
        RefBase source;
        bool oneShot = false;
        bool loop = false;
        double endsAt = 0;
        float sentVolume = 0;
    };

    float effectiveVolume(const Voice& v) const;

    std::unique_ptr<RecordingAudioBackend> recorder_;
    AudioBackend* backend_ = nullptr;
    World* world_ = nullptr;
    float volume_ = 1.0f;
    std::map<std::string, double, std::less<>> lengths_;
    std::vector<Voice> voices_;
    int nextVoice_ = 1;
};

// A sound on a scene object. Deactivating the object stops it; playOnAwake plays it whenever it is enabled.
// Without a clip it plays nothing. Without an Audio service it still keeps time, so isPlaying holds.
class AudioSource : public Component {
    LH_COMPONENT(AudioSource)
public:
    std::string clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;  // 0..1, clamped when played
    bool playOnAwake = false;

    AudioSource() = default;
    // A clone is silent until played.
    AudioSource(const AudioSource& o)
        : Component(o),
          clip(o.clip),
          loop(o.loop),
          mute(o.mute),
          volume(o.volume),
          playOnAwake(o.playOnAwake) {}

    void Describe(Visitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Restarts the clip from its beginning.
    void Play();
    void Stop();
    // Plays `oneShotClip` over whatever is playing; it does not count as playing. Stop ends it too.
    void PlayOneShot(const std::string& oneShotClip);
    bool isPlaying() const;
    // Play() calls that started the clip, and one-shots, since the source was created (a clone starts at 0).
    int plays() const { return plays_; }
    int oneShots() const { return oneShots_; }

private:
    friend class Audio;
    int voice_ = 0;
    bool playing_ = false;
    bool loopingPlay_ = false;
    double startedAt_ = 0;
    double length_ = 0;
    int plays_ = 0;
    int oneShots_ = 0;
};

class ClassRegistry;
// Registers AudioSource with the class registry. Safe to call more than once.
void registerAudioClasses(ClassRegistry& r);

}  // namespace lh
