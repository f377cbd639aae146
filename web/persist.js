// The save folder of a browser page: /data on IndexedDB (emscripten's IDBFS), read in before main runs and
// copied back out after each frame whose store writes completed, and when the page is hidden or left.
// Linked with --pre-js, so FS and IDBFS are the module's own.
//
// What a completed write means here: the store's write returned (it is in the page's memory file system)
// and the copy that followed it finished (lanehold.synced caught up with lanehold.requested). A tab closed
// between the two keeps the save as of the copy before; SQLite's journal keeps that copy whole.
var lanehold = (Module.lanehold = Module.lanehold || {});
lanehold.requested = 0;  // copies asked for
lanehold.synced = 0;     // the last request whose copy finished
lanehold.failures = 0;
lanehold.syncing = false;
lanehold.again = false;

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('lanehold-data');
  FS.syncfs(true, function (err) {
    // An unreadable IndexedDB (private mode, quota) leaves /data empty: the store starts a fresh save and
    // says so in the log; the page still plays.
    if (err) console.error('lanehold: the saved state could not be read from the browser storage', err);
    removeRunDependency('lanehold-data');
  });
});

// One copy at a time; a request during a copy runs one more copy after it, covering every write before it.
lanehold.persist = function () {
  lanehold.requested++;
  if (lanehold.syncing) {
    lanehold.again = true;
    return;
  }
  lanehold.syncing = true;
  var ticket = lanehold.requested;
  FS.syncfs(false, function (err) {
    lanehold.syncing = false;
    if (err) {
      lanehold.failures++;
      console.error('lanehold: the save could not be copied to the browser storage', err);
    } else {
      lanehold.synced = ticket;
    }
    if (lanehold.again) {
      lanehold.again = false;
      lanehold.persist();
    }
  });
};

if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') lanehold.persist();
  });
  window.addEventListener('pagehide', function () { lanehold.persist(); });
}
