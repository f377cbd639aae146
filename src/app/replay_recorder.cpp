/*
 * Writes down, in the order it reaches the game, what happens to a window session from outside.
 * The caller announces each frame, app event, quit and launch just before it happens, while inputs
 * arrive through the FingerInput observer. Most of these paths go through sync() first, which
 * compares the screen and the ad with the values last seen and writes any change ahead of the new
 * line. start() must come before the launch and record() after it, since the header needs the save
 * from before and the screen from after.
 */
#include "app/replay_recorder.h"

#include <cmath>

#include "app/state_hash.h"
#include "frontend/finger_input.h"
#include "platform/ads/ad_service.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

// Every field is copied whatever the kind; on replay, PlayEvents reads just those that the op
// needs.
ReplayEvent inputEvent(const FingerEvent& f) {
    // In the order of FingerEvent::Kind.
    static constexpr ReplayOp kOps[] = {ReplayOp::Down, ReplayOp::Move, ReplayOp::Up, ReplayOp::Key};
    ReplayEvent e;
    e.op = kOps[static_cast<int>(f.kind)];
    e.finger = f.finger;
    e.at = f.at;
    e.dp = f.dp;
    e.key = f.key;
    e.on = f.pressed;
    return e;
}

}  // namespace

// Rounds to the nearest tick, so the remainder may be negative. With ticks of a millisecond, three
// frames of 16.67 ms give 17, 16 and 17, which is 50 for 50 ms. A stall of 250 ms gives 100, and
// the rest is dropped so that the game does not run on to catch up.
int FrameSteps::next(double realSeconds) {
    owed_ += realSeconds;
    const long long ticks = std::llround(owed_ * kReplayTicksPerSecond);
    if (ticks > kMaxTicks) {
        owed_ = 0.0;
        return kMaxTicks;
    }
    owed_ -= ReplayStep(static_cast<int>(ticks));
    return static_cast<int>(ticks);
}

// The observer holds `this`, which is why a recorder cannot be copied and why the destructor
// clears it. Syncing first puts a screen change before the input that was made on the new screen.
SessionRecorder::SessionRecorder() {
    FingerInput::Observer() = [this](const FingerEvent& f) {
        sync();
        add(inputEvent(f));
    };
}

SessionRecorder::~SessionRecorder() {
    FingerInput::Observer() = nullptr;
}

// The store is copied here because the launched game may change it. The screen and network fields
// are left for record() to fill.
void SessionRecorder::start(AppHost& app, const std::string& scenePath) {
    app_ = &app;
    header_.version = BuildVersion();
    header_.scene = SceneFileHash(scenePath);
    header_.seed = app.options().seed;
    header_.adsUsable = app.ads.account.usable();
    header_.save = app.store().entries();
    clock.set(SystemClock().now());
    header_.clock = clock.now();
}

void SessionRecorder::installed(AppHost& app) {
    app.ads.followHost = false;
    net_ = reachabilityOf(readHostInterfaces());
    // The one-second wait of probeNetwork counts from this reading.
    lastProbe_ = std::chrono::steady_clock::now();
    if (World* w = app.world())
        if (auto* r = w->service<Reachability>()) r->set(net_);
}

bool SessionRecorder::record(const std::string& path, std::string& error) {
    World* w = app_ ? app_->world() : nullptr;
    if (Screen* s = w ? w->service<Screen>() : nullptr) {
        width_ = s->width();
        height_ = s->height();
        dpi_ = s->dpi();
    }
    header_.width = width_;
    header_.height = height_;
    header_.dpi = dpi_;
    header_.net = net_;
    // Checked only after the screen has been read: sync() compares against those values even when
    // no file is written.
    if (path.empty()) return true;
    return writer_.open(path, header_, error);
}

void SessionRecorder::add(const ReplayEvent& e) {
    writer_.add(e);
}

void SessionRecorder::sync() {
    World* w = app_ ? app_->world() : nullptr;
    if (!w) return;
    if (Screen* s = w->service<Screen>();
        s && (s->width() != width_ || s->height() != height_ || s->dpi() != dpi_)) {
        width_ = s->width();
        height_ = s->height();
        dpi_ = s->dpi();
        ReplayEvent e;
        e.op = ReplayOp::Screen;
        e.width = width_;
        e.height = height_;
        e.dpi = dpi_;
        add(e);
    }
    // Only the window's ad view ends an ad, as the viewer closes it: early, or once the video has run out.
    const AdService* ads = w->service<AdService>();
    const AdOnScreen* ad = ads ? ads->adOnScreen() : nullptr;
    // The ad seen last time is gone or another has taken its place, so it ended in between.
    // adLeft_ still holds its time from the last look: with 12.5 left it was closed early, with 0
    // it was completed.
    if (adSerial_ != 0 && (!ad || ad->serial != adSerial_)) {
        ReplayEvent e;
        e.op = ReplayOp::AdEnd;
        e.on = adLeft_ <= 0.0;
        add(e);
    }
    adSerial_ = ad ? ad->serial : 0;
    adLeft_ = ad ? ad->timeLeft : 0.0;
}

// Timed by the steady clock, so setting the computer's clock does not disturb it. A line is
// written only when the reading differs from the last one.
void SessionRecorder::probeNetwork() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProbe_ < std::chrono::seconds(1)) return;
    lastProbe_ = now;
    const NetworkReachability r = reachabilityOf(readHostInterfaces());
    if (r == net_) return;
    net_ = r;
    if (World* w = app_ ? app_->world() : nullptr)
        if (auto* reach = w->service<Reachability>()) reach->set(r);
    ReplayEvent e;
    e.op = ReplayOp::Net;
    e.net = r;
    add(e);
}

void SessionRecorder::beginFrame() {
    const LocalTime now = SystemClock().now();
    if (!(now == clock.now())) {
        clock.set(now);
        ReplayEvent e;
        e.op = ReplayOp::Clock;
        e.clock = now;
        add(e);
    }
    probeNetwork();
}

void SessionRecorder::appEvent(ReplayOp op, bool on) {
    sync();
    ReplayEvent e;
    e.op = op;
    e.on = on;
    add(e);
}

void SessionRecorder::frame(int ticks) {
    sync();
    ReplayEvent e;
    e.op = ReplayOp::Frames;
    e.ticks = ticks;
    add(e);
    ++frames_;
}

// sync() does nothing without a world, so the ad is forgotten here; otherwise the first sync of
// the next run would report the end of an ad that went with the old one.
void SessionRecorder::appQuit() {
    sync();
    ReplayEvent e;
    e.op = ReplayOp::Quit;
    add(e);
    adSerial_ = 0;
}

void SessionRecorder::appLaunch() {
    ReplayEvent e;
    e.op = ReplayOp::Launch;
    add(e);
}

std::string SessionRecorder::hashNow() {
    if (!app_) return "";
    if (World* w = app_->world()) return StateHash(*w, *app_);
    World empty;
    return StateHash(empty, *app_);
}

// The last changes are written before the hash is taken, so call it while the state to be compared
// still stands.
std::string SessionRecorder::finish() {
    sync();
    const std::string hash = hashNow();
    writer_.finish({frames_, hash});
    return hash;
}

std::string SessionRecorder::snapshot() {
    sync();
    return writer_.snapshot({frames_, hashNow()});
}

}  // namespace lh
