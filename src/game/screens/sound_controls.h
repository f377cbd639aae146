// The menu's small sound controllers: MusicDelay starts the music a while after a run begins, and
// AudioManager mutes or unmutes every audio source that is playing a part in the scene at that moment.
#pragma once

#include <vector>

#include "engine/world.h"
#include "platform/audio/audio.h"

namespace lh {

class MusicDelay : public Component {
    LH_COMPONENT(MusicDelay)
public:
    float _delayTimer = 0.0f;       // game seconds from the start of the run; scene data
    Ref<AudioSource> _auidoSource;  // the source on this object, taken at scene start

    void OnStart() override;
    void StartMusic();
    Routine PlayMusic();

    void Describe(Visitor& v) override;
};

class AudioManager : public Component {
    LH_COMPONENT(AudioManager)
public:
    std::vector<Ref<AudioSource>> _audios;  // the sources the last MuteAudio found

    // Sources created after the call keep their own mute state.
    void MuteAudio(bool _ismute);

    void Describe(Visitor& v) override;
};

}  // namespace lh
