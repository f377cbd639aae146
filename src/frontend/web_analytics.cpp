#include "frontend/web_analytics.h"

// web/analytics.js; linked into the page only, so the desktop's build compiles this file but never links it.
extern "C" {
void lh_web_console_info(const char* line);
void lh_web_analytics_file(const char* path);
}

namespace lh {

Analytics::LineSink BrowserConsoleSink() {
    return [](const std::string& line) { lh_web_console_info(line.c_str()); };
}

void OfferAnalyticsDownload(const std::filesystem::path& file) {
    lh_web_analytics_file(file.string().c_str());
}

}  // namespace lh
