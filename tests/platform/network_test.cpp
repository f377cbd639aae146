// Network reachability: the host's interfaces read as a reachability, the names settings and scripts use,
// and the service the device and the ad service read.
#include <gtest/gtest.h>

#include "platform/ads/ad_service.h"
#include "platform/network/reachability.h"
#include "platform/platform_run.h"

using namespace lh;

namespace {

TEST(ReachabilityTest, OnlyAnInterfaceThatIsUpRunningAddressedAndNotLoopbackIsALocalAreaNetwork) {
    // The flags after the name are up, running, loopback and addressed, in that order. Among the
    // unreachable rows below, "loopback only" differs from the good wlan0 just by the third flag
    // and "up, no address" just by the fourth, so each pins one condition.
    const HostInterface lo{"lo", true, true, true, true};
    const HostInterface wlan{"wlan0", true, true, false, true};
    struct Case {
        const char* name;
        std::vector<HostInterface> interfaces;
        NetworkReachability expected;
    };
    const Case cases[] = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {lo}, NetworkReachability::NotReachable},
        {"wi-fi beside loopback", {lo, wlan}, NetworkReachability::ViaLocalAreaNetwork},
        {"down", {lo, {"wlan0", false, false, false, true}}, NetworkReachability::NotReachable},
        {"up, no link", {{"wlan0", true, false, false, true}}, NetworkReachability::NotReachable},
        {"up, no address", {{"eth0", true, true, false, false}}, NetworkReachability::NotReachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reachabilityOf(c.interfaces), c.expected);
    }
}

TEST(ReachabilityTest, NamesReadBackAndOthersAreRefused) {
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrierDataNetwork,
                   NetworkReachability::ViaLocalAreaNetwork})
        EXPECT_EQ(parseReachability(reachabilityName(r)), r);
    // The round trip above would still pass if both functions changed a spelling together, so one
    // name is also held to its literal text.
    EXPECT_EQ(reachabilityName(NetworkReachability::ViaLocalAreaNetwork), "wifi");
    // Matching is exact: a different case, a trailing space or an empty string gives nullopt, not
    // a default value.
    for (const char* bad : {"", "WIFI", "wifi ", "lan", "3g"})
        EXPECT_EQ(parseReachability(bad), std::nullopt);
}

TEST(ReachabilityTest, FollowingTheHostReadsItAtEveryQueryUntilAValueIsSet) {
    Reachability net;
    EXPECT_EQ(net.current(), NetworkReachability::ViaLocalAreaNetwork);  // headless default
    std::vector<HostInterface> host{{"wlan0", true, true, false, true}};
    int reads = 0;
    // The lambda holds host by reference, so a later change to the vector shows at the next query
    // without calling followHost again.
    net.followHost([&] {
        ++reads;
        return host;
    });
    EXPECT_EQ(net.current(), NetworkReachability::ViaLocalAreaNetwork);
    host[0].running = false;  // the Wi-Fi drops
    EXPECT_EQ(net.current(), NetworkReachability::NotReachable);
    // One read for each of the two queries: followHost itself reads nothing, and no answer is kept
    // between queries.
    EXPECT_EQ(reads, 2);
    net.set(NetworkReachability::ViaCarrierDataNetwork);
    EXPECT_FALSE(net.followsHost());
    EXPECT_EQ(net.current(), NetworkReachability::ViaCarrierDataNetwork);
    // The count stays at 2 because a set value is returned without asking the host.
    EXPECT_EQ(reads, 2);

    // The real host: whatever it has, the probe lists named interfaces and gives an answer.
    for (const auto& i : readHostInterfaces()) EXPECT_FALSE(i.name.empty());
    // Without an argument it follows the machine's real interfaces, replacing the carrier value
    // set above. The result depends on the machine, so either host answer passes, but the carrier
    // value must be gone.
    net.followHost();
    const auto r = net.current();
    EXPECT_TRUE(r == NetworkReachability::NotReachable || r == NetworkReachability::ViaLocalAreaNetwork);
}

TEST(ReachabilityTest, APlatformRunAttachesTheServicesAndTheDeviceReadsTheNetwork) {
    World w;
    PlatformRun run;
    run.attach(w);
    // Comparing addresses shows that the world hands out the run's own members, so the set below
    // reaches the device through the world.
    EXPECT_EQ(w.service<Reachability>(), &run.reachability);
    EXPECT_EQ(w.service<AdService>(), &run.ads);
    run.reachability.set(NetworkReachability::NotReachable);
    EXPECT_FALSE(w.service<Device>()->isReachable());
    EXPECT_EQ(w.service<Device>()->internetReachability(), NetworkReachability::NotReachable);
    // Detaching must clear the lookups while the run still exists, so that the world keeps no
    // pointer to its members.
    run.detach(w);
    EXPECT_EQ(w.service<Reachability>(), nullptr);
    EXPECT_EQ(w.service<AdService>(), nullptr);
}

}  // namespace
