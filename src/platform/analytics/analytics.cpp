/*
 * Turns each reported event into one JSON line, buffers it, and appends the buffer to the data
 * file at the end of a frame or on destruction. A report first stores the event in memory, then
 * tells the observer, then the line sinks; it does no file work itself. A failed write is counted,
 * not passed to the caller. The reader parses such a file back and skips lines without an event's
 * shape.
 */
#include "platform/analytics/analytics.h"

#include <fstream>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/files/regular_file.h"
#include "platform/json_text.h"
#include "platform/log/log.h"

namespace lh {

Analytics::Analytics(std::filesystem::path dataDir, std::string runId, const Clock* clock, Log* log)
    : path_(dataDir.empty() ? std::filesystem::path() : std::move(dataDir) / kFileName),
      runId_(std::move(runId)),
      clock_(clock),
      log_(log) {}

Analytics::~Analytics() {
    flush();
}

void Analytics::attach(World& world) {
    world.setService<Analytics>(this);
    world.addSystem(this);
}

void Analytics::detach(World& world) {
    world.removeSystem(this);
    // Another Analytics may have taken the service slot since attach; it stays in place.
    if (world.service<Analytics>() == this) world.setService<Analytics>(nullptr);
}

nlohmann::ordered_json Analytics::ToJson(const std::string& name, const AnalyticsParams& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // A key given twice keeps its first place and takes the later value.
    for (const auto& [key, value] : params) {
        if (const int* i = std::get_if<int>(&value))
            p[key] = *i;
        else
            p[key] = std::get<std::string>(value);
    }
    nlohmann::ordered_json e;
    e["name"] = name;
    e["params"] = std::move(p);
    return e;
}

void Analytics::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    nlohmann::ordered_json e = ToJson(name, params);
    events_.push_back(e);
    if (observer) observer(e);
    // Time and run go on a copy, so events() and the observer see only name and params.
    nlohmann::ordered_json line = e;
    if (clock_) line["time"] = formatIso(clock_->now());
    line["run"] = runId_;
    buffer_.push_back(JsonText(line));
    // Sinks get a reference into buffer_, which a nested report could reallocate under them.
    for (const LineSink& sink : lineSinks_) sink(buffer_.back());
}

void Analytics::addLineSink(LineSink sink) {
    if (sink) lineSinks_.push_back(std::move(sink));
}

void Analytics::flush() {
    if (path_.empty()) buffer_.clear();  // no data folder: the events stay in memory only
    if (buffer_.empty()) return;
    std::ofstream out(path_, std::ios::app);
    if (out) {
        for (const auto& l : buffer_) out << l << '\n';
        out.flush();
    }
    if (!out) {
        // The whole batch counts as dropped, even if some lines got out before the stream failed.
        dropped_ += static_cast<int>(buffer_.size());
        if (!reportedFailure_ && log_)
            log_->warn("analytics: cannot write " + path_.string() + "; events dropped");
        reportedFailure_ = true;
    }
    buffer_.clear();
}

void Analytics::onPhase(Phase phase, World&) {
    if (phase == Phase::EndOfFrame) flush();
}

std::vector<nlohmann::ordered_json> ReadAnalyticsFile(const std::filesystem::path& file, int* skipped,
                                                      std::string* error) {
    std::vector<nlohmann::ordered_json> out;
    FileText text = ReadRegularFile(file, kAnalyticsMaxFileBytes);
    if (error) *error = text.error;
    std::istringstream in(text.text);
    std::string line;
    int bad = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        // The object test comes first because indexing a non-object by key throws. A line
        // {"name":"a"} has no params and adds 1 to bad; a blank line adds nothing.
        if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string() ||
            !j.contains("params") || !j["params"].is_object()) {
            ++bad;
            continue;
        }
        out.push_back(std::move(j));
    }
    if (skipped) *skipped = bad;
    return out;
}

}  // namespace lh
