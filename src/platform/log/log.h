// The app's log: info, warning and error lines to stderr and to <dataDir>/lanehold.log.
// The lines of the current app run stay in memory so tests and state dumps can read them back.
// Every line is one line of readable length: control characters (newlines, terminal escapes) are written
// as escapes and a text beyond kMaxTextBytes is cut. A line repeated at once is written to stderr and the
// file only the first time; the count follows when another line comes or the file closes.
// Safe to call from any thread (the store's checkpoint thread reports through it).
#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

enum class LogLevel { Info, Warn, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    static constexpr size_t kMaxTextBytes = 400;
    static constexpr const char* kFileName = "lanehold.log";

    Log() = default;
    // Also appends to <dataDir>/lanehold.log; a file that cannot be opened costs one stderr line, not the
    // log.
    explicit Log(const std::filesystem::path& dataDir);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Starts (or moves) appending to <dataDir>/lanehold.log; returns false if the file cannot be opened
    // (one stderr line). Only a regular file is appended to: a link or a named pipe in its place is
    // refused. A new file is created readable by the user only, and a data folder that others can open
    // is said once in the log.
    bool openFile(const std::filesystem::path& dataDir);
    void closeFile();

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warn(std::string_view text) { write(LogLevel::Warn, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Capture mode keeps lines in memory (and in the file, if one is open) but prints nothing to stderr.
    void setCapture(bool capture);
    // Lines below `lowest` skip stderr; memory and the file keep every line. Info by default.
    void setConsoleLevel(LogLevel lowest);
    bool capturing() const;

    // The most lines kept in memory: a run of many hours keeps its latest lines, the file keeps them all.
    static constexpr size_t kKeptLines = 2000;
    // A copy of the kept lines, oldest first, since another thread may be appending.
    std::vector<LogLine> lines() const;
    bool contains(std::string_view fragment) const;
    // Forgets the remembered lines, as a new app run does; the file keeps them.
    void clearLines();

private:
    void emit(LogLevel level, const std::string& text);
    void emitRepeats();

    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    std::FILE* file_ = nullptr;
    bool capture_ = false;
    LogLevel console_ = LogLevel::Info;
    // The last line written out and how many times it came again since.
    LogLevel lastLevel_ = LogLevel::Info;
    std::string lastText_;
    int repeats_ = 0;
};

// `text` as one readable line: control characters escaped (\n, \x1b, ...), cut to `maxBytes` on a
// character boundary with a note of how much was left out.
std::string OneLine(std::string_view text, size_t maxBytes = Log::kMaxTextBytes);

// The process-wide log for code that was handed no instance. It writes to stderr until someone opens its
// file.
Log& defaultLog();

}  // namespace lh
