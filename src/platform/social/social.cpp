/*
 * Queues Init callbacks and completes them together at the next input phase. Activations count
 * only after a successful completion.
 */
#include "platform/social/social.h"

namespace lh {

void Social::attach(World& world) {
    world.setService<Social>(this);
    world.addSystem(this);
}

void Social::detach(World& world) {
    world.removeSystem(this);
    if (world.service<Social>() == this) world.setService<Social>(nullptr);
}

void Social::Init(std::function<void()> onComplete) {
    ++initRequests_;
    pending_.push_back(std::move(onComplete));
}

void Social::ActivateApp() {
    if (initialized_) ++activations_;
}

void Social::onPhase(Phase phase, World&) {
    if (phase != Phase::Input || pending_.empty()) return;
    // Moved out before the calls, so a callback that calls Init again queues for a later input
    // phase instead of growing the list being walked.
    auto callbacks = std::move(pending_);
    pending_.clear();
    if (!failInit) initialized_ = true;
    for (auto& cb : callbacks)
        if (cb) cb();
}

}  // namespace lh
