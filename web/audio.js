// The page's side of WebAudio (src/frontend/web_audio.h), linked with --js-library: one AudioContext, made
// or resumed on the player's first touch, click or key (browsers refuse sound before one), a gain node and
// at most one playing source a channel, and the synthesised clips as AudioBuffers by synth name.
// Module.lanehold.audio holds what the page and its tests read: state, clips, scheduled, playing(), gain(ch).
mergeInto(LibraryManager.library, {
  $LaneholdAudio: {
    ctx: null,
    channels: [],      // channel -> {gain, source}; a source is null once its clip ended or was halted
    buffers: {},       // synth name -> AudioBuffer
    paused: false,
    onRunning: null,   // tells the game's side the context runs
    gestures: ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown', 'click'],
    stats: null,
    wake: function () {
      var a = LaneholdAudio;
      if (!a.ctx) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;  // no Web Audio: the game plays silent
        a.ctx = new Context();
        a.ctx.onstatechange = function () {
          if (a.ctx && a.ctx.state === 'running' && !a.paused && a.onRunning) a.onRunning();
        };
        a.stats.made++;
      }
      // A phone's context can be interrupted (a call, another app); each gesture tries again.
      if (!a.paused && a.ctx.state !== 'running' && a.ctx.state !== 'closed') a.ctx.resume().catch(function () {});
      else if (!a.paused && a.ctx.state === 'running' && a.onRunning) a.onRunning();
    },
    halt: function (ch) {
      var c = LaneholdAudio.channels[ch];
      if (!c || !c.source) return;
      var s = c.source;
      c.source = null;
      s.onended = null;
      try { s.stop(); } catch (e) {}
      s.disconnect();
    },
  },

  lh_web_audio_open__deps: ['$LaneholdAudio'],
  lh_web_audio_open: function (onRunning, self) {
    var a = LaneholdAudio;
    var lanehold = (Module['lanehold'] = Module['lanehold'] || {});
    a.stats = lanehold.audio = {
      made: 0,          // contexts made (one, after the first gesture)
      clips: 0,         // AudioBuffers made
      scheduled: 0,     // sources started
      state: function () { return a.ctx ? a.ctx.state : 'none'; },
      time: function () { return a.ctx ? a.ctx.currentTime : 0; },
      playing: function () { return a.channels.filter(function (c) { return c && c.source; }).length; },
      gain: function (ch) { var c = a.channels[ch]; return c && c.source ? c.gain.gain.value : -1; },
    };
    var call = wasmTable.get(onRunning);  // the game's callback, a function of the module's table
    a.onRunning = function () { call(self); };
    // One WebAudio a page: a second one takes the gestures over from the first.
    if (a.listener) a.gestures.forEach(function (g) { window.removeEventListener(g, a.listener, { capture: true }); });
    a.listener = function () { a.wake(); };
    a.gestures.forEach(function (g) { window.addEventListener(g, a.listener, { capture: true, passive: true }); });
  },

  lh_web_audio_close__deps: ['$LaneholdAudio'],
  lh_web_audio_close: function () {
    var a = LaneholdAudio;
    a.onRunning = null;
    if (a.listener) a.gestures.forEach(function (g) { window.removeEventListener(g, a.listener, { capture: true }); });
    a.listener = null;
    for (var ch = 0; ch < a.channels.length; ch++) a.halt(ch);
    a.channels = [];
    a.buffers = {};
    if (a.ctx) a.ctx.close().catch(function () {});
    a.ctx = null;
  },

  lh_web_audio_running__deps: ['$LaneholdAudio'],
  lh_web_audio_running: function () {
    var a = LaneholdAudio;
    return a.ctx && a.ctx.state === 'running' && !a.paused ? 1 : 0;
  },

  lh_web_audio_load__deps: ['$LaneholdAudio'],
  lh_web_audio_load: function (synth, samples, count, rate) {
    var a = LaneholdAudio;
    if (!a.ctx || count <= 0) return 0;
    var buffer;
    try {
      buffer = a.ctx.createBuffer(1, count, rate);
    } catch (e) {
      return 0;  // a rate or length the browser refuses: the clip stays silent
    }
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    a.buffers[UTF8ToString(synth)] = buffer;
    a.stats.clips++;
    return 1;
  },

  lh_web_audio_start__deps: ['$LaneholdAudio'],
  lh_web_audio_start: function (synth, loop, volume, channels) {
    var a = LaneholdAudio;
    var buffer = a.ctx && a.buffers[UTF8ToString(synth)];
    if (!buffer) return -1;
    var ch = -1;
    for (var i = 0; i < channels; i++) {
      if (!a.channels[i] || !a.channels[i].source) { ch = i; break; }
    }
    if (ch < 0) return -1;  // every channel busy: the newest sound is dropped
    var c = a.channels[ch];
    if (!c) {
      c = a.channels[ch] = { gain: a.ctx.createGain(), source: null };
      c.gain.connect(a.ctx.destination);
    }
    c.gain.gain.value = volume;
    var s = a.ctx.createBufferSource();
    s.buffer = buffer;
    s.loop = !!loop;
    s.connect(c.gain);
    s.onended = function () {
      if (c.source === s) c.source = null;
      s.disconnect();
    };
    c.source = s;
    s.start();
    a.stats.scheduled++;
    return ch;
  },

  lh_web_audio_halt__deps: ['$LaneholdAudio'],
  lh_web_audio_halt: function (ch) { LaneholdAudio.halt(ch); },

  lh_web_audio_volume__deps: ['$LaneholdAudio'],
  lh_web_audio_volume: function (ch, volume) {
    var c = LaneholdAudio.channels[ch];
    if (c) c.gain.gain.value = volume;
  },

  lh_web_audio_pause__deps: ['$LaneholdAudio'],
  lh_web_audio_pause: function (paused) {
    var a = LaneholdAudio;
    a.paused = !!paused;
    if (!a.ctx) return;
    if (a.paused) a.ctx.suspend().catch(function () {});
    else a.ctx.resume().catch(function () {});
  },
});
