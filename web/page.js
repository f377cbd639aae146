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
