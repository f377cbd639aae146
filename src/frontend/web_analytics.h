// Analytics in a browser page: every line also goes to the browser's console (console.info, the same JSON
// text as the line of analytics.jsonl), and the page can offer the file for download with
// Module.lanehold.downloadAnalytics() (web/analytics.js, linked with --js-library).
#pragma once

#include <filesystem>

#include "platform/analytics/analytics.h"

namespace lh {

// A line sink for Analytics::addLineSink (or AppHost::analyticsLines) that writes each line to the console.
Analytics::LineSink BrowserConsoleSink();

// Makes Module.lanehold.downloadAnalytics() hand the player `file` (analytics.jsonl in the data folder) as a
// download. Lines reach the file at the end of each frame, so a download asked for between frames (a click)
// holds every event reported before it.
void OfferAnalyticsDownload(const std::filesystem::path& file);

}  // namespace lh
