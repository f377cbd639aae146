/*
 * Turns each message into one bounded, escaped line and hands it to a capped list in memory, to
 * stderr and to an appended file. write() prepares the text, stores it, then either counts it as a
 * repeat of the line before or prints it through emitRepeats() and emit(). Those two take no lock
 * themselves: whoever calls them must already hold mutex_, which guards the rest of the shared
 * state as well.
 */
#include "platform/log/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace lh {

namespace {

// Local wall time with the UTC offset, the same text form the saved dates use.
std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // Seconds east of UTC, negative to the west. The sign is taken off first so that neither field
    // prints a minus of its own: -12600 becomes '-', 3 hours and 210 % 60 = 30 minutes, "-03:30".
    long off = local.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  off / 3600, (off / 60) % 60);
    return buf;
}

}  // namespace

std::string OneLine(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    size_t i = 0;
    // The limit applies to the escaped output and is tested before each character, so the last
    // escape may run a few bytes past it.
    for (; i < text.size() && out.size() < maxBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f ||
                   // The C1 controls (U+0080..U+009F) start terminal sequences too.
                   (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f)) {
            // The bytes c2 9b come out as the text \xc2\x9b, and ++i consumes the second one.
            // Printable characters that also start with c2, such as c2 a9, fail the range test
            // above and are copied as they are.
            char buf[16];
            if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) {
                std::snprintf(buf, sizeof buf, "\\xc2\\x%02x", static_cast<unsigned char>(text[++i]));
            } else {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
            }
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // True only when the limit stopped the loop. Escapes are plain ASCII, so each byte popped here
    // stands for one input byte and i steps back with it. With maxBytes 4, "abcé!" (6 bytes) stops
    // after the first byte of é; that byte goes, i returns to 3, and the note says 3 more bytes. A
    // multibyte character that ends exactly at the cut is dropped too.
    if (i < text.size()) {
        // Back to the start of a character, so the cut leaves valid UTF-8.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) {
            out.pop_back();
            --i;
        }
        if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0xc0) {
            out.pop_back();
            --i;
        }
        out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    }
    return out;
}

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

namespace {

// Appends to the log file of the folder: a regular file of ours only. A link is not followed (it would
// append our lines to wherever it points), a named pipe does not hang the open, and a new file is the
// user's alone. Null, with the reason, when the file cannot be used.
std::FILE* openLogFile(const std::filesystem::path& path, std::string& why) {
    // O_NONBLOCK makes opening a pipe that has no reader fail at once; a pipe that does have one
    // opens and is turned away by the file type check below. O_CLOEXEC keeps the descriptor out of
    // programs this process starts.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               S_IRUSR | S_IWUSR);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the file written even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    // Nonblocking mode mattered only for the open and has just been cleared. On success the stream
    // owns the descriptor and fclose() releases both; on failure it is still ours to close, after
    // errno has been read.
    std::FILE* f = ::fdopen(fd, "a");
    if (!f) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

}  // namespace

bool Log::openFile(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // An error here is not reported by itself: the open below then fails and gives the reason.
    std::filesystem::create_directories(dataDir, ec);
    std::filesystem::path path = dataDir / kFileName;
    std::string why;
    std::FILE* f = openLogFile(path, why);
    {
        // Held for the swap only, because warn() further down locks the same non-recursive mutex.
        // A failed open still closes the previous file and leaves file_ null.
        std::lock_guard lock(mutex_);
        if (file_) std::fclose(file_);
        file_ = f;
    }
    if (!f) {
        std::fprintf(stderr, "[warn] cannot open log file %s (%s); logging to stderr only\n", path.c_str(),
                     OneLine(why).c_str());
        return false;
    }
    // The folder holds the save and this log: others should not be able to look in.
    struct stat folder {};
    // Any group or other permission bit counts: 0755 & 077 is 055 and warns, 0700 gives 0. An
    // empty path means the current folder.
    if (::stat(dataDir.empty() ? "." : dataDir.c_str(), &folder) == 0 && (folder.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(folder.st_mode & 07777));
        warn("the data folder " + dataDir.string() + " can be opened by other users (mode " + mode +
             "); it holds the save and this log: chmod 700 it to keep them private");
    }
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(mutex_);
    // Must run while the file is still open, or the pending count would be missing from it.
    emitRepeats();
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::write(LogLevel level, std::string_view raw) {
    std::string text = OneLine(raw);
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{level, text});
    if (lines_.size() > kKeptLines) lines_.pop_front();
    // Compares the escaped and cut text. A, A, A, B prints A, then a note of 2 more times, then B,
    // while lines_ holds all four. The empty test keeps a first blank info line from matching the
    // initial state.
    if (level == lastLevel_ && text == lastText_ && !lastText_.empty()) {
        ++repeats_;
        return;
    }
    // Goes before lastLevel_ changes, since the note is printed at the level of the line it refers
    // to.
    emitRepeats();
    emit(level, text);
    lastLevel_ = level;
    lastText_ = std::move(text);
}

void Log::emit(LogLevel level, const std::string& text) {
    std::string out = std::string("[") + logLevelName(level) + "] ";
    out += text;
    out += '\n';
    // Relies on the enumerators being declared from least to most severe.
    if (!capture_ && level >= console_) std::fputs(out.c_str(), stderr);
    if (file_) {
        // Flushed per line: a killed process keeps everything it logged.
        std::string stamped = timestampNow() + ' ' + out;
        std::fputs(stamped.c_str(), file_);
        std::fflush(file_);
    }
}

void Log::emitRepeats() {
    if (repeats_ == 0) return;
    const int n = repeats_;
    repeats_ = 0;
    emit(lastLevel_, "(the line above came " + std::to_string(n) + " more time" + (n == 1 ? "" : "s") + ")");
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
    return {lines_.begin(), lines_.end()};
}

// Searches the stored, escaped text: a fragment with a real newline finds nothing, while one with
// a backslash and an n can.
bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LogLine& line : lines_) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clearLines() {
    std::lock_guard lock(mutex_);
    // Repeat tracking is left alone, so the same line written next is still counted, not printed
    // again.
    lines_.clear();
}

Log& defaultLog() {
    static Log log;
    return log;
}

}  // namespace lh
