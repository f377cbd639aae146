// The game page's side of Module.lanehold (linked with --pre-js after persist.js): what the page's tests
// and the page itself read. frames counts the app's frames, stepMs and drawMs sum their two halves; shown is performance.now() when the first frame
// reached the canvas; error says why the game could not start. query(PATH) and where(WHAT) answer from the
// running app, crowd(CLASS, N) adds N copies of the first live object of a class (src/app/web/page_main.cpp).
var lanehold = (Module.lanehold = Module.lanehold || {});
lanehold.frames = 0;
lanehold.stepMs = 0;  // the game's steps, summed
lanehold.drawMs = 0;  // the drawing of the frames, summed
lanehold.shown = 0;
lanehold.error = '';

lanehold.fail = function (message) {
  lanehold.error = message;
  var box = document.getElementById('lanehold-error');
  if (box) {
    box.textContent = 'Lanehold cannot start here: ' + message;
    box.style.display = 'block';
  }
};

lanehold.query = function (path) {
  return JSON.parse(Module.ccall('lanehold_query', 'string', ['string'], [String(path)]));
};

lanehold.where = function (what) {
  return JSON.parse(Module.ccall('lanehold_where', 'string', ['string'], [String(what)]));
};

lanehold.crowd = function (className, count) {
  return JSON.parse(Module.ccall('lanehold_crowd', 'string', ['string', 'number'], [String(className), count | 0]));
};

lanehold.back = function () {
  Module.ccall('lanehold_back', null, [], []);
};

// The app quit (the back key): the page shows a plain screen, and a tap on it starts the game again.
lanehold.ended = function () {
  var screen = document.getElementById('lanehold-ended');
  if (screen) screen.style.display = 'flex';
};
lanehold.playAgain = function () {
  var screen = document.getElementById('lanehold-ended');
  if (screen) screen.style.display = 'none';
  Module.ccall('lanehold_play_again', null, [], []);
};

if (typeof window !== 'undefined') {
  // The phone's back gesture goes back in the page's history: one entry of the page's own, pushed on a
  // player's touch (the browser skips entries a page adds without one) and again after each use, takes it,
  // and going back to it is the game's back key instead of leaving the page.
  var trapped = false;
  var trap = function () {
    if (trapped || !history.pushState) return;
    history.pushState({ lanehold: 'playing' }, '');
    trapped = true;
  };
  window.addEventListener('pointerup', trap, true);
  window.addEventListener('touchend', trap, true);
  window.addEventListener('keyup', trap, true);
  window.addEventListener('popstate', function () {
    trapped = false;
    if (lanehold.frames > 0) lanehold.back();
  });

  // After the first visit the page's files come from the service worker's cache: the game starts offline
  // and can be added to the home screen.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('lanehold: no offline copy of the page', e);
    });
  }
}
