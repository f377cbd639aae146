/*
 * MusicDelay plays its object's source from a routine that waits first, so StartMusic returns
 * before the music sounds. AudioManager makes one pass over the sources it finds and remembers
 * those it changed.
 */
#include "game/screens/sound_controls.h"

namespace lh {

void MusicDelay::OnStart() {
    _auidoSource = gameObject().GetComponent<AudioSource>();
}

void MusicDelay::StartMusic() {
    StartRoutine(PlayMusic());
}

Routine MusicDelay::PlayMusic() {
    co_await WaitSeconds{_delayTimer};
    // A run that resumes during scene start may ask before this controller has started.
    if (_auidoSource.isNull()) _auidoSource = gameObject().GetComponent<AudioSource>();
    if (AudioSource* s = _auidoSource.get()) s->Play();
}

void MusicDelay::Describe(Visitor& v) {
    v.field("_delayTimer", _delayTimer);
    v.field("_auidoSource", _auidoSource, {.hidden = true});
    v.op("StartMusic", &MusicDelay::StartMusic);
}

void AudioManager::MuteAudio(bool _ismute) {
    // Emptied first, so the list holds the sources of this call alone.
    _audios.clear();
    for (AudioSource* s : world().FindObjectsOfType<AudioSource>()) {
        // A disabled source keeps its mute state and stays off the list.
        if (!s->enabled()) continue;
        _audios.push_back(s);
        s->mute = _ismute;
    }
}

void AudioManager::Describe(Visitor& v) {
    v.field("_audios", _audios, {.hidden = true});
    v.op("MuteAudio", &AudioManager::MuteAudio);
}

}  // namespace lh
