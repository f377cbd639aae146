#include "platform/log/log.h"

#include <ctime>

namespace lh {

namespace {

// Local wall time with the UTC offset, the same text form the saved dates use.
std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    long off = local.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  off / 3600, (off / 60) % 60);
    return buf;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

Log::Log(const std::filesystem::path& dataDir) {
    openFile(dataDir);
}

Log::~Log() {
    closeFile();
}

bool Log::openFile(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::filesystem::path path = dataDir / "lanehold.log";
    std::FILE* f = std::fopen(path.c_str(), "a");
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = f;
    if (!f) {
        std::fprintf(stderr, "[warn] cannot open log file %s; logging to stderr only\n", path.c_str());
        return false;
    }
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{level, std::string(text)});
    std::string out = std::string("[") + logLevelName(level) + "] ";
    out += text;
    out += '\n';
    if (!capture_ && level >= console_) std::fputs(out.c_str(), stderr);
    if (file_) {
        // Flushed per line: a killed process keeps everything it logged.
        std::string stamped = timestampNow() + ' ' + out;
        std::fputs(stamped.c_str(), file_);
        std::fflush(file_);
    }
}

void Log::setCapture(bool capture) {
    std::lock_guard lock(mutex_);
    capture_ = capture;
}

void Log::setConsoleLevel(LogLevel lowest) {
    std::lock_guard lock(mutex_);
    console_ = lowest;
}

bool Log::capturing() const {
    std::lock_guard lock(mutex_);
    return capture_;
}

std::vector<LogLine> Log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LogLine& line : lines_) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clearLines() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log& defaultLog() {
    static Log log;
    return log;
}

}  // namespace lh
