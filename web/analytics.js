// The page's side of src/frontend/web_analytics.h, linked with --js-library: analytics lines to the console,
// and Module.lanehold.downloadAnalytics(), which offers the JSON-lines file of the page's file system as a
// download named analytics.jsonl and returns its text ("" before the first line is written).
mergeInto(LibraryManager.library, {
  lh_web_console_info: function (line) {
    console.info(UTF8ToString(line));
  },

  lh_web_analytics_file__deps: ['$FS'],
  lh_web_analytics_file: function (path) {
    var lanehold = (Module['lanehold'] = Module['lanehold'] || {});
    lanehold.analyticsFile = UTF8ToString(path);
    // Offers `text` to the player as a download named `name` (the page's recording uses it too).
    lanehold.offerDownload = function (name, text, type) {
      var url = URL.createObjectURL(new Blob([text], { type: type }));
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    };
    lanehold.downloadAnalytics = function () {
      var text = '';
      try {
        text = FS.readFile(lanehold.analyticsFile, { encoding: 'utf8' });
      } catch (e) {
        // No event written yet: an empty file is offered.
      }
      lanehold.offerDownload('analytics.jsonl', text, 'application/x-ndjson');
      return text;
    };
  },
});
