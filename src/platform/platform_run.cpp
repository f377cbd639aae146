/*
 * Builds the services of one run from its options, then connects them to a world. Links between
 * services are made in the constructor and need no world. The services that detach takes off go in
 * the reverse of their attach order.
 */
#include "platform/platform_run.h"

namespace lh {

PlatformRun::PlatformRun(const PlatformRunOptions& o)
    : particles(o.seed), analytics(o.dataDir, o.runId, o.clock, o.log) {
    // Social reads this flag when it completes an Init request, so it is set before any frame can
    // run.
    social.failInit = o.socialFail;
    device.linkReachability(&reachability);
}

void PlatformRun::attach(World& w) {
    input.attach(w);
    ui.attach(w);
    physics.attach(w);
    tap.attach(w);
    particles.attach(w);
    navigation.attach(w);
    audio.attach(w);
    screen.attach(w);
    reachability.attach(w);
    device.attach(w);
    social.attach(w);
    ads.attach(w);
    analytics.attach(w);
}

void PlatformRun::detach(World& w) {
    analytics.detach(w);
    ads.detach(w);
    social.detach(w);
    reachability.detach(w);
    audio.detach(w);
    navigation.detach(w);
    particles.detach(w);
    tap.detach(w);
    physics.detach(w);
    ui.detach(w);
    input.detach(w);
}

}  // namespace lh
