// The browser's sound in a page: a WebAudio the browser test plays voices on through page_play, page_stop,
// page_volume, page_gains and page_pause (called with ccall), as the Audio service would.
// window.laneholdSound() reads the game's side: {plays, dropped, clipsMade, waiting, late, synthMs};
// Module.lanehold.audio is the script's side (context state, clips, scheduled sources, playing channels, a
// channel's gain).
#include <emscripten.h>

#include "frontend/web_audio.h"

namespace {

lh::WebAudio* sound = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void page_play(int voice, const char* clip, float volume, int loop) {
    sound->play(voice, clip, volume, loop != 0);
}
EMSCRIPTEN_KEEPALIVE void page_stop(int voice) {
    sound->stop(voice);
}
EMSCRIPTEN_KEEPALIVE void page_volume(int voice, float volume) {
    sound->setVolume(voice, volume);
}
EMSCRIPTEN_KEEPALIVE void page_gains(float music, float effects) {
    sound->setGains(music, effects);
}
EMSCRIPTEN_KEEPALIVE void page_pause(int paused) {
    sound->setPaused(paused != 0);
}
EMSCRIPTEN_KEEPALIVE void page_stop_all() {
    sound->stopAll();
}

// Field by field: a comma inside EM_ASM's braces would split the macro's arguments.
EMSCRIPTEN_KEEPALIVE void page_report() {
    EM_ASM(
        {
            var s = window.laneholdSoundState = new Object();
            s.plays = $0;
            s.dropped = $1;
            s.clipsMade = $2;
            s.waiting = $3;
            s.late = $4;
            s.synthMs = $5;
        },
        sound->plays(), sound->dropped(), sound->clipsMade(), sound->waitingLoops(), sound->lateLoops(),
        sound->synthMs());
}
}

int main() {
    sound = new lh::WebAudio();  // as long as the page: the runtime is kept alive after main returns
    EM_ASM({
        window.laneholdSound = function() {
            Module._page_report();
            return window.laneholdSoundState;
        };
    });
    return 0;
}
