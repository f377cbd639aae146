#include "app/replay_file.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
#define LANEHOLD_REPLAY_GZIP 1
#endif

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lh {

namespace {

constexpr const char* kMagic = "lanehold-replay 1";
// A crash loses at most this many frames' lines of a recording.
constexpr long long kFramesPerFlush = 600;

// Floats are written with 9 significant digits, which read back to the same float.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string clockText(const LocalTime& t) {
    return std::to_string(t.utc.time_since_epoch().count()) + " " + std::to_string(t.offsetSeconds);
}

std::string lineOf(const ReplayEvent& e) {
    const std::string op(1, static_cast<char>(e.op));
    switch (e.op) {
        case ReplayOp::Frames:
            return op + " " + std::to_string(e.ticks) + (e.count > 1 ? " " + std::to_string(e.count) : "");
        case ReplayOp::Down:
            return op + " " + std::to_string(e.finger) + " " + num(e.at.x) + " " + num(e.at.y) + " " +
                   num(e.dp);
        case ReplayOp::Move:
        case ReplayOp::Up:
            return op + " " + std::to_string(e.finger) + " " + num(e.at.x) + " " + num(e.at.y);
        case ReplayOp::Key:
            return op + " " + (e.on ? "1 " : "0 ") + e.key;
        case ReplayOp::Pause:
        case ReplayOp::Focus:
        case ReplayOp::AdEnd:
            return op + (e.on ? " 1" : " 0");
        case ReplayOp::Clock:
            return op + " " + clockText(e.clock);
        case ReplayOp::Screen:
            return op + " " + std::to_string(e.width) + " " + std::to_string(e.height) + " " + num(e.dpi);
        case ReplayOp::Net:
            return op + " " + std::string(reachabilityName(e.net));
        case ReplayOp::Quit:
        case ReplayOp::Launch:
            return op;
    }
    return op;
}

nlohmann::json saveJson(const std::vector<StoreEntry>& save) {
    nlohmann::json list = nlohmann::json::array();
    for (const StoreEntry& e : save) {
        if (auto* i = std::get_if<int32_t>(&e.value))
            list.push_back({e.key, "i", *i});
        else if (auto* f = std::get_if<float>(&e.value))
            list.push_back({e.key, "f", static_cast<double>(*f)});
        else
            list.push_back({e.key, "s", std::get<std::string>(e.value)});
    }
    return list;
}

// Whitespace-separated words of one line.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

template <class T>
bool parseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool parseClock(const std::string& utc, const std::string& offset, LocalTime& out) {
    long long seconds = 0;
    int32_t off = 0;
    if (!parseInt(utc, seconds) || !parseInt(offset, off) || off < -86400 || off > 86400) return false;
    out.utc = std::chrono::sys_seconds{std::chrono::seconds{seconds}};
    out.offsetSeconds = off;
    return true;
}

bool parseFlag(const std::string& s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

bool parseScreen(const std::vector<std::string>& w, size_t at, int& width, int& height, float& dpi) {
    return w.size() == at + 3 && parseInt(w[at], width) && parseInt(w[at + 1], height) &&
           parseFloat(w[at + 2], dpi) && width > 0 && height > 0 && width <= 16384 && height <= 16384 &&
           dpi > 0.0f;
}

bool parseSave(const std::string& text, std::vector<StoreEntry>& out) {
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return false;
    for (const auto& e : list) {
        if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string()) return false;
        const std::string type = e[1].get<std::string>();
        StoreEntry entry{e[0].get<std::string>(), 0};
        if (type == "i" && e[2].is_number_integer())
            entry.value = e[2].get<int32_t>();
        else if (type == "f" && e[2].is_number())
            entry.value = static_cast<float>(e[2].get<double>());
        else if (type == "s" && e[2].is_string())
            entry.value = e[2].get<std::string>();
        else
            return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// One header line into `h`; false when it is malformed or unknown.
bool parseHeaderLine(const std::string& line, ReplayHeader& h) {
    const std::vector<std::string> w = wordsOf(line);
    if (w.empty()) return false;
    const std::string& k = w[0];
    if (k == "version" && w.size() == 2) {
        h.version = w[1];
        return true;
    }
    if (k == "scene" && w.size() == 2) {
        h.scene = w[1];
        return true;
    }
    if (k == "seed" && w.size() == 2) return parseInt(w[1], h.seed);
    if (k == "clock" && w.size() == 3) return parseClock(w[1], w[2], h.clock);
    if (k == "screen") return parseScreen(w, 1, h.width, h.height, h.dpi);
    if (k == "net" && w.size() == 2) {
        auto r = parseReachability(w[1]);
        if (r) h.net = *r;
        return r.has_value();
    }
    if (k == "ads" && w.size() == 2) return parseFlag(w[1], h.adsUsable);
    if (k == "save") return parseSave(line.substr(4), h.save);
    return false;
}

bool parseEvent(const std::vector<std::string>& w, ReplayEvent& e) {
    if (w.empty() || w[0].size() != 1) return false;
    e.op = static_cast<ReplayOp>(w[0][0]);
    const size_t n = w.size();
    switch (e.op) {
        case ReplayOp::Frames:
            return (n == 2 || n == 3) && parseInt(w[1], e.ticks) && e.ticks >= 0 &&
                   (n == 2 || (parseInt(w[2], e.count) && e.count > 0));
        case ReplayOp::Down:
            return n == 5 && parseInt(w[1], e.finger) && parseFloat(w[2], e.at.x) &&
                   parseFloat(w[3], e.at.y) && parseFloat(w[4], e.dp);
        case ReplayOp::Move:
        case ReplayOp::Up:
            return n == 4 && parseInt(w[1], e.finger) && parseFloat(w[2], e.at.x) && parseFloat(w[3], e.at.y);
        case ReplayOp::Key:
            e.key = n == 3 ? w[2] : "";
            return n == 3 && parseFlag(w[1], e.on);
        case ReplayOp::Pause:
        case ReplayOp::Focus:
        case ReplayOp::AdEnd:
            return n == 2 && parseFlag(w[1], e.on);
        case ReplayOp::Clock:
            return n == 3 && parseClock(w[1], w[2], e.clock);
        case ReplayOp::Screen:
            return parseScreen(w, 1, e.width, e.height, e.dpi);
        case ReplayOp::Net: {
            auto r = n == 2 ? parseReachability(w[1]) : std::nullopt;
            if (r) e.net = *r;
            return r.has_value();
        }
        case ReplayOp::Quit:
        case ReplayOp::Launch:
            return n == 1;
    }
    return false;
}

// The recording's bytes on disk: gzip-compressed where the build has zlib (the desktop, which reads plain
// files too), plain text where it has none (the browser build).
#ifdef LANEHOLD_REPLAY_GZIP
void* openOut(const std::string& path) {
    return gzopen(path.c_str(), "wb6");
}
void writeOut(void* f, const std::string& text) {
    gzwrite(static_cast<gzFile>(f), text.data(), static_cast<unsigned>(text.size()));
}
void flushOut(void* f) {
    gzflush(static_cast<gzFile>(f), Z_SYNC_FLUSH);
}
void closeOut(void* f) {
    gzclose(static_cast<gzFile>(f));
}
bool readAll(const std::string& path, std::string& text) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    int got = 0;
    while ((got = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(got));
    gzclose(f);  // a file cut short reads as far as it goes
    return true;
}
#else
void* openOut(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}
void writeOut(void* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), static_cast<std::FILE*>(f));
}
void flushOut(void* f) {
    std::fflush(static_cast<std::FILE*>(f));
}
void closeOut(void* f) {
    std::fclose(static_cast<std::FILE*>(f));
}
bool readAll(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
#endif

}  // namespace

std::string BuildVersion() {
#ifdef LANEHOLD_VERSION
    return LANEHOLD_VERSION;
#else
    return "0.0.0";
#endif
}

std::string SceneFileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    uint64_t h = 1469598103934665603ull;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= static_cast<unsigned char>(buf[i]);
            h *= 1099511628211ull;
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

ReplayWriter::~ReplayWriter() {
    if (file_) {
        flushFrames();
        closeOut(file_);
    }
}

bool ReplayWriter::open(const std::string& path, const ReplayHeader& h, std::string& error) {
    void* f = openOut(path);
    if (!f) {
        error = "cannot write the recording '" + path + "'";
        return false;
    }
    file_ = f;
    path_ = path;
    write(kMagic);
    write("version " + h.version);
    write("scene " + h.scene);
    write("seed " + std::to_string(h.seed));
    write("clock " + clockText(h.clock));
    write("screen " + std::to_string(h.width) + " " + std::to_string(h.height) + " " + num(h.dpi));
    write("net " + std::string(reachabilityName(h.net)));
    write(std::string("ads ") + (h.adsUsable ? "1" : "0"));
    write("save " + saveJson(h.save).dump());
    write("begin");
    return true;
}

void ReplayWriter::write(const std::string& line) {
    if (!file_) return;
    const std::string text = line + "\n";
    writeOut(file_, text);
}

void ReplayWriter::flushFrames() {
    if (pendingCount_ == 0) return;
    ReplayEvent e;
    e.ticks = pendingTicks_;
    e.count = pendingCount_;
    write(lineOf(e));
    pendingCount_ = 0;
}

void ReplayWriter::add(const ReplayEvent& e) {
    if (!file_) return;
    if (e.op == ReplayOp::Frames) {
        if (pendingCount_ > 0 && e.ticks != pendingTicks_) flushFrames();
        pendingTicks_ = e.ticks;
        pendingCount_ += e.count;
        framesSinceFlush_ += e.count;
        if (framesSinceFlush_ >= kFramesPerFlush) {
            flushFrames();
            flushOut(file_);
            framesSinceFlush_ = 0;
        }
        return;
    }
    flushFrames();
    write(lineOf(e));
}

void ReplayWriter::finish(const ReplayEnd& end) {
    if (!file_) return;
    flushFrames();
    write("end " + std::to_string(end.frames) + " " + end.hash);
    closeOut(file_);
    file_ = nullptr;
}

std::string ReplayWriter::snapshot(const ReplayEnd& end) {
    if (!file_) return "";
    flushFrames();
    flushOut(file_);
    std::string text;
    if (!readAll(path_, text)) return "";
    return text + "end " + std::to_string(end.frames) + " " + end.hash + "\n";
}

std::optional<Recording> ReadRecording(const std::string& path, std::string& error) {
    std::string text;
    if (!readAll(path, text)) {
        error = "cannot read the recording '" + path + "'";
        return std::nullopt;
    }
    if (text.size() >= 2 && text[0] == '\x1f' && text[1] == '\x8b') {
        error = path + ": a compressed recording, which this build cannot read: gunzip it first";
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    // A recording passed through a text editor may have gained carriage returns.
    auto next = [&] {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        return true;
    };
    if (!next() || line != kMagic) return fail("not a lanehold recording");
    Recording r;
    bool begun = false;
    while (next()) {
        if (!begun) {
            if (line == "begin") {
                begun = true;
            } else if (!parseHeaderLine(line, r.header)) {
                return fail("a malformed header line");
            }
            continue;
        }
        const std::vector<std::string> w = wordsOf(line);
        if (r.end) return fail("a line after the end line");
        if (!w.empty() && w[0] == "end") {
            ReplayEnd end;
            if (w.size() != 3 || !parseInt(w[1], end.frames) || end.frames < 0 || w[2].size() != 16)
                return fail("a malformed end line");
            end.hash = w[2];
            r.end = end;
            continue;
        }
        ReplayEvent e;
        // The last line of a file cut short may be cut too: it is dropped, not refused.
        if (!parseEvent(w, e)) {
            if (in.eof()) break;
            return fail("a malformed line '" + line + "'");
        }
        r.events.push_back(std::move(e));
    }
    if (!begun) return fail("the recording ends in its header");
    if (r.header.width <= 0 || r.header.version.empty() || r.header.scene.empty())
        return fail("the header lacks its version, scene or screen");
    return r;
}

}  // namespace lh
