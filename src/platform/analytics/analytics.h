// The product-analytics SDK layer: named events with ordered parameter maps (string or integer values),
// appended to analytics.jsonl in the data folder, one JSON object a line. Events are buffered and flushed
// at the end of every frame and on pause and quit; a line that cannot be written is logged once and dropped,
// never stopping the game. Line sinks see each line as it is buffered, the same text the file gets (a
// page shows them in the browser's console).
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/world.h"

namespace lh {

class Log;
class Clock;

using AnalyticsValue = std::variant<int, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics : public System {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // `runId` names this app run in every line; `clock` stamps the local time. An empty `dataDir` keeps
    // the events in memory only (scene tests).
    Analytics(std::filesystem::path dataDir, std::string runId, const Clock* clock, Log* log);
    ~Analytics() override;

    void attach(World& world);
    void detach(World& world);

    // Reports one event; keys keep the order given.
    void ReportEvent(const std::string& name, const AnalyticsParams& params);
    // Writes the buffered lines; called at the end of each frame, on pause and on quit.
    void flush();
    void onPhase(Phase phase, World& world) override;
    // Forgets the lines not yet written (the process was killed).
    void discardBuffer() { buffer_.clear(); }

    // Every event reported through this service, oldest first, as {name, params}.
    const std::vector<nlohmann::ordered_json>& events() const { return events_; }
    // Told of every event as it is reported (the script runner collects them over app runs).
    std::function<void(const nlohmann::ordered_json&)> observer;
    // Told of every line as it is buffered for the file, the very text the file gets (no newline). A sink
    // must not report events itself.
    using LineSink = std::function<void(const std::string& line)>;
    void addLineSink(LineSink sink);
    // analytics.jsonl in the data folder; empty when the events stay in memory.
    const std::filesystem::path& path() const { return path_; }
    // Lines that could not be written.
    int droppedLines() const { return dropped_; }

    // One line of the file, for readers such as `lanehold analytics`.
    static nlohmann::ordered_json ToJson(const std::string& name, const AnalyticsParams& params);

private:
    std::filesystem::path path_;
    std::string runId_;
    const Clock* clock_;
    Log* log_;
    std::vector<std::string> buffer_;
    std::vector<nlohmann::ordered_json> events_;
    std::vector<LineSink> lineSinks_;
    int dropped_ = 0;
    bool reportedFailure_ = false;
};

// Reads analytics.jsonl; lines that are not events are skipped and counted in `skipped`. A file that is
// not a regular file, or beyond kAnalyticsMaxFileBytes, gives no events and says why in `error`.
inline constexpr size_t kAnalyticsMaxFileBytes = size_t{1} << 30;
std::vector<nlohmann::ordered_json> ReadAnalyticsFile(const std::filesystem::path& file,
                                                      int* skipped = nullptr, std::string* error = nullptr);

}  // namespace lh
