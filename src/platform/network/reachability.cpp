/*
 * Answers how the device is connected, either from a stored value or by probing the host afresh on
 * each query. The probe is the switch between the two: while it is set, current() passes its
 * interface list through reachabilityOf; once set() empties it, the stored value counts. Native
 * builds fill that list from getifaddrs, browser builds from a single online flag.
 */
#include "platform/network/reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include "engine/world.h"

namespace lh {

std::string_view reachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable:
            return "none";
        case NetworkReachability::ViaCarrierDataNetwork:
            return "carrier";
        case NetworkReachability::ViaLocalAreaNetwork:
            return "wifi";
    }
    return "none";
}

// Compares against reachabilityName, so the two directions cannot drift apart. The match is exact
// and case-sensitive; a new enumerator must join this list to be parsed.
std::optional<NetworkReachability> parseReachability(std::string_view text) {
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrierDataNetwork,
                   NetworkReachability::ViaLocalAreaNetwork})
        if (text == reachabilityName(r)) return r;
    return std::nullopt;
}

// One qualifying interface is enough. An empty list, which is also what a failed getifaddrs
// yields, reads as NotReachable.
NetworkReachability reachabilityOf(const std::vector<HostInterface>& interfaces) {
    for (const auto& i : interfaces)
        if (i.up && i.running && !i.loopback && i.hasAddress) return NetworkReachability::ViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

#ifdef __EMSCRIPTEN__
// A page cannot list interfaces: the browser's navigator.onLine stands for one (node, with no navigator, is
// online). The libc's getifaddrs would open a netlink socket the page does not have.
// The body is JavaScript, which clang-format would break (=== into == =).
// clang-format off
EM_JS(int, BrowserOnline, (), { return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0; });
// clang-format on

std::vector<HostInterface> readHostInterfaces() {
    const bool online = BrowserOnline() != 0;
    return {HostInterface{"browser", online, online, false, online}};
}
#else
std::vector<HostInterface> readHostInterfaces() {
    std::vector<HostInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    // getifaddrs returns a node per address, so an interface with both IPv4 and IPv6 appears more
    // than once; the flags are OR-ed into one entry per name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        HostInterface* entry = nullptr;
        for (auto& e : out)
            if (e.name == a->ifa_name) entry = &e;
        if (!entry) {
            out.push_back(HostInterface{a->ifa_name});
            entry = &out.back();
        }
        entry->up = entry->up || (a->ifa_flags & IFF_UP);
        entry->running = entry->running || (a->ifa_flags & IFF_RUNNING);
        entry->loopback = entry->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr may be null, and nodes of other families carry no IP address.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            entry->hasAddress = true;
    }
    freeifaddrs(list);
    return out;
}
#endif

void Reachability::attach(World& world) {
    world.setService<Reachability>(this);
}

void Reachability::detach(World& world) {
    // Another instance may have been attached since; its registration must survive this call.
    if (world.service<Reachability>() == this) world.setService<Reachability>(nullptr);
}

NetworkReachability Reachability::current() const {
    return probe_ ? reachabilityOf(probe_()) : fixed_;
}

void Reachability::set(NetworkReachability r) {
    fixed_ = r;
    probe_ = nullptr;
}

void Reachability::followHost(Probe probe) {
    probe_ = std::move(probe);
}

}  // namespace lh
