// The game page's side of Module.lanehold (linked with --pre-js after persist.js): what the page's tests
// and the page itself read. frames counts the app's frames; shown is performance.now() when the first frame
// reached the canvas; error says why the game could not start. query(PATH) and where(WHAT) answer from the
// running app (src/app/web/page_main.cpp).
var lanehold = (Module.lanehold = Module.lanehold || {});
lanehold.frames = 0;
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
