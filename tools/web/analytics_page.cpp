// Analytics in a page: the game's Analytics service on /data with the browser's console sink, and the
// download offered. main reports one event (a text with quotes, a line break and a non-ASCII letter) and ends
// its frame; page_report(name) reports one more and ends the frame. window.laneholdAnalytics tells it is
// ready.
#include <emscripten.h>

#include <filesystem>

#include "frontend/web_analytics.h"
#include "platform/analytics/analytics.h"

namespace {

lh::Analytics* analytics = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void page_report(const char* name) {
    analytics->ReportEvent(name, {{"placement", std::string("page")}, {"level", 3}});
    analytics->flush();  // the end of the frame
}

int main() {
    std::filesystem::create_directories("/data");
    analytics = new lh::Analytics("/data", "page-run", nullptr, nullptr);  // as long as the page
    analytics->addLineSink(lh::BrowserConsoleSink());
    lh::OfferAnalyticsDownload(analytics->path());
    analytics->ReportEvent("web_check", {{"text", std::string("say \"hi\"\n\u00fcber")}, {"count", 2}});
    analytics->flush();
    EM_ASM(window.laneholdAnalytics = true);
    return 0;
}
