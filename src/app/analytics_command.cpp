// `lanehold analytics` and its options: the events the game reported, read back from analytics.jsonl: as a
// table (texts in quotes, numbers bare), counted by event and placement, or as stored, one JSON object a
// line.
#include <CLI/CLI.hpp>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>

#include "app/app_host.h"
#include "app/commands.h"
#include "platform/analytics/analytics.h"
#include "platform/json_text.h"

namespace lh {

namespace {

// Joins the parameters as key=value pairs with one space between them, in the order the event
// stored them, since ordered_json keeps insertion order: {"level":3,"mode":"1"} becomes level=3
// mode="1". No parameters give an empty text.
std::string paramsText(const nlohmann::ordered_json& params) {
    std::string out;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!out.empty()) out += " ";
        // A text shows in quotes: "1" and 1 are different values to the dashboards.
        out += it.key() + "=" + JsonText(*it);
    }
    return out;
}

}  // namespace

// Returns the command's exit code: 0 when the events were printed or no file exists yet, 2 when
// ReadAnalyticsFile reports an error. Notices go to stderr, so stdout carries only the events and
// can be piped.
int PrintAnalytics(const std::string& dataDir, AnalyticsView view) {
    std::filesystem::path file = std::filesystem::path(dataDir) / Analytics::kFileName;
    if (!std::filesystem::exists(file)) {
        std::cerr << "lanehold analytics: no events yet (" << file.string() << " does not exist)\n";
        return 0;
    }
    int skipped = 0;
    std::string error;
    auto events = ReadAnalyticsFile(file, &skipped, &error);
    if (!error.empty()) {
        std::cerr << "lanehold analytics: " << file.string() << " " << error << "\n";
        return 2;
    }
    if (view == AnalyticsView::Json) {
        // Keys in their stored order, values with their types.
        for (const auto& e : events) std::cout << JsonText(e) << "\n";
    } else if (view == AnalyticsView::Summary) {
        // The map sorts the rows by event name, then by placement.
        std::map<std::pair<std::string, std::string>, int> counts;
        for (const auto& e : events) {
            // A lookup on a const object cannot add a missing key, so this relies on every event
            // read back having "params" and a text "name"; only the placement is optional here.
            const auto& p = e["params"];
            std::string placement = p.contains("placement") && p["placement"].is_string()
                                        ? p["placement"].get<std::string>()
                                        : "";
            // A new pair starts at 0, so its first event makes it 1. Events with a missing,
            // non-text or empty placement share one row, shown as "-".
            ++counts[{e["name"].get<std::string>(), placement}];
        }
        // The left alignment stays set for the rows below, but setw holds for one output only and
        // is repeated; a longer text is not cut and pushes its row to the right.
        std::cout << std::left << std::setw(24) << "event" << std::setw(24) << "placement"
                  << "count\n";
        for (const auto& [key, n] : counts)
            std::cout << std::setw(24) << key.first << std::setw(24)
                      << (key.second.empty() ? "-" : key.second) << n << "\n";
    } else {
        std::cout << std::left << std::setw(27) << "time" << std::setw(20) << "event"
                  << "parameters\n";
        for (const auto& e : events) {
            std::string time =
                e.contains("time") && e["time"].is_string() ? e["time"].get<std::string>() : "";
            std::cout << std::setw(27) << time << std::setw(20) << e["name"].get<std::string>()
                      << paramsText(e["params"]) << "\n";
        }
    }
    if (skipped > 0) std::cerr << "lanehold analytics: skipped " << skipped << " unreadable line(s)\n";
    return 0;
}

Subcommand AddAnalyticsCommand(CLI::App& cli) {
    struct Options {
        std::string dataDir;
        bool summary = false;
        bool json = false;
    };
    // CLI11 writes the parsed values into these fields after this function has returned; the
    // returned callback shares ownership and keeps them alive.
    auto o = std::make_shared<Options>();
    auto* analytics = cli.add_subcommand("analytics", "Print the analytics events the game reported");
    auto* dataDir = analytics->add_option("--data-dir", o->dataDir, "Folder of the save data");
    auto* summary = analytics->add_flag("--summary", o->summary, "Count the events by name and placement");
    analytics
        ->add_flag("--json", o->json, "Print the events as stored: one JSON object a line, keys in order")
        ->excludes(summary);
    return {analytics, [o, dataDir](const CommonOptions& common) {
                // Counting the option, not testing its text, tells --data-dir "" from no option at
                // all: the empty path reaches NamedDataDir and ends with 2 instead of falling back
                // to the common folder.
                const std::filesystem::path data =
                    dataDir->count() > 0 ? std::filesystem::path(o->dataDir) : common.dataDir;
                if (!NamedDataDir(data)) return 2;
                return PrintAnalytics(data.string(), o->json      ? AnalyticsView::Json
                                                     : o->summary ? AnalyticsView::Summary
                                                                  : AnalyticsView::Table);
            }};
}

}  // namespace lh
