// A played session as a file: what its outcome depends on and nothing else. A header (the build's version,
// the scene file's hash, the seed, the clock at the start, the screen, the network, whether the ad account
// served ads, the save as the session found it), then one line per thing that came in, in the order it
// came: runs of frames with their real step, fingers down, moves and up at their drawable points, keys, app
// events, clock readings that changed, screen changes, the ad view's ends, network changes; last the number
// of frames played and the state hash the session ended in. Text lines, gzip-compressed as written.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/network/reachability.h"
#include "platform/store/store.h"

namespace lh {

// A frame's real step is kept in whole milliseconds, the same double on every machine.
inline constexpr double kReplayTicksPerSecond = 1000.0;
inline double ReplayStep(int ticks) {
    return ticks / kReplayTicksPerSecond;
}

struct ReplayHeader {
    std::string version;
    std::string scene;  // 16 hex digits over the scene file's bytes
    uint64_t seed = 1;
    LocalTime clock;
    int width = 0, height = 0;  // the Screen at launch, drawable pixels
    float dpi = 0.0f;
    NetworkReachability net = NetworkReachability::ViaLocalAreaNetwork;
    bool adsUsable = true;  // the session's ad account was well formed (the account itself is never kept)
    std::vector<StoreEntry> save;
};

enum class ReplayOp : char {
    Frames = 'f',  // `count` frames of `ticks` each
    Down = 'd',
    Move = 'm',
    Up = 'u',
    Key = 'k',
    Pause = 'p',  // `on`: sent to the background; off: back
    Focus = 'o',
    Clock = 'c',
    Screen = 's',
    AdEnd = 'a',  // `on`: watched to its end; off: closed early
    Net = 'n',
    Quit = 'q',    // the app quits (a page's back key) ...
    Launch = 'l',  // ... and launches again
};

struct ReplayEvent {
    ReplayOp op = ReplayOp::Frames;
    int ticks = 0;
    int count = 1;
    int finger = 0;
    glm::vec2 at{0.0f};
    float dp = 0.0f;
    bool on = false;
    std::string key;
    LocalTime clock;
    int width = 0, height = 0;
    float dpi = 0.0f;
    NetworkReachability net = NetworkReachability::ViaLocalAreaNetwork;
};

struct ReplayEnd {
    long long frames = 0;
    std::string hash;
};

struct Recording {
    ReplayHeader header;
    std::vector<ReplayEvent> events;
    std::optional<ReplayEnd> end;  // none: the session never quit (it crashed or was killed)
};

// The version a recording of this build names: sessions of other versions are not replayed.
std::string BuildVersion();
// The scene file's hash as a header names it; "" when the file cannot be read.
std::string SceneFileHash(const std::string& path);

class ReplayWriter {
public:
    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Creates the file and writes the header; false with the reason in `error`.
    bool open(const std::string& path, const ReplayHeader& header, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // Frames of the same step in a row share one line.
    void add(const ReplayEvent& e);
    // Writes the end line and closes the file.
    void finish(const ReplayEnd& end);
    // The file's text so far followed by `end`'s line, the file left open; "" when none is open.
    std::string snapshot(const ReplayEnd& end);

private:
    void flushFrames();
    void write(const std::string& line);

    void* file_ = nullptr;
    std::string path_;
    int pendingTicks_ = -1;
    int pendingCount_ = 0;
    long long framesSinceFlush_ = 0;
};

// Reads a recording; nullopt with "LINE: what is wrong" in `error` for anything it cannot play. A file cut
// short (no end line) reads as far as it goes.
std::optional<Recording> ReadRecording(const std::string& path, std::string& error);

}  // namespace lh
