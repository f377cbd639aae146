// The window's side of a recorded session. The window reads its clock, its network and its frame times
// through the recorder whether or not a file is written, so that a session plays the same recorded or not:
// the clock is read once at the start of every frame (and before the launch), the host's network once a
// second, and a frame's step is whole milliseconds. What reaches the game from outside (the
// fingers and keys through FingerInput, the app events, screen changes, the ad view's ends) is written as it
// comes; at quit the state hash the session ended in closes the file.
#pragma once

#include <chrono>
#include <string>

#include "app/app_host.h"
#include "app/replay_file.h"

namespace lh {

// The clock a recorded session and its replay read: it stands where it was last set.
class SessionClock : public Clock {
public:
    LocalTime now() const override { return now_; }
    TimeZone zone() const override { return TimeZone::fixed(now_.offsetSeconds); }
    void set(const LocalTime& t) { now_ = t; }

private:
    LocalTime now_;
};

// A frame's real step in whole ticks, what is left over carried to the next frame; a stall (a dragged
// window, a tab in the background) is not played as one long frame.
class FrameSteps {
public:
    int next(double realSeconds);

private:
    static constexpr int kMaxTicks = 100;  // 0.1 s
    double owed_ = 0.0;
};

class SessionRecorder {
public:
    SessionRecorder();
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // The app's clock (AppOptions::clock).
    SessionClock clock;

    // ---- the session's lifecycle ----
    // Before the launch: the save as the session finds it and the clock.
    void start(AppHost& app, const std::string& scenePath);
    // In the launch, once the run's platform is installed: the network the host has now.
    void installed(AppHost& app);
    // After the launch: writes the header to `path`; "" writes no file. False with `error` when the file
    // cannot be made (the session plays on unrecorded).
    bool record(const std::string& path, std::string& error);
    // The start of every window frame: the clock, and the host's network once a second.
    void beginFrame();
    // Focus (`op` Focus) or the background (Pause), before the app hears of it.
    void appEvent(ReplayOp op, bool on);
    // The frame's real step in ticks, just before the app plays it.
    void frame(int ticks);
    // The app quits (a page's back key) and, later, launches again: each before it happens.
    void appQuit();
    void appLaunch();
    // The session quits: the state hash, written with the number of frames played; returned.
    std::string finish();
    // The recording so far with an end line of the frames played and the state now, as text (a page's
    // download: the page never quits); "" when no file is written.
    std::string snapshot();

    long long frames() const { return frames_; }

private:
    // What changed outside the inputs since the last line: the screen, the ad view's end of an ad.
    void sync();
    void add(const ReplayEvent& e);
    void probeNetwork();
    std::string hashNow();

    AppHost* app_ = nullptr;
    ReplayHeader header_;
    ReplayWriter writer_;
    long long frames_ = 0;
    int width_ = 0, height_ = 0;
    float dpi_ = 0.0f;
    int adSerial_ = 0;  // the ad on screen at the last look, 0 for none
    double adLeft_ = 0.0;
    NetworkReachability net_ = NetworkReachability::ViaLocalAreaNetwork;
    std::chrono::steady_clock::time_point lastProbe_{};
};

}  // namespace lh
