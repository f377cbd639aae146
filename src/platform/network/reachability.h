// The device's network reachability: none, carrier data or a local-area network. Headless runs hold a value
// set from outside (the script runner, a flag); the desktop follows the host's interfaces, where any
// non-loopback interface that is up, running and has an address counts as a local-area network (a browser
// page reads its one online flag as such an interface). A host never reports carrier data; only a setting
// does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class World;

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// "none", "carrier", "wifi": the names settings and scripts use.
std::string_view reachabilityName(NetworkReachability r);
// Reads those names; anything else is nullopt.
std::optional<NetworkReachability> parseReachability(std::string_view text);

// One interface of the host as the network probe sees it.
struct HostInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};

NetworkReachability reachabilityOf(const std::vector<HostInterface>& interfaces);
// The host's interfaces, merged by name over their addresses; empty when the host cannot list them.
std::vector<HostInterface> readHostInterfaces();

class Reachability {
public:
    using Probe = std::function<std::vector<HostInterface>()>;

    void attach(World& world);
    void detach(World& world);

    // The reachability now: the set value, or the host's interfaces read at this call.
    NetworkReachability current() const;
    // Holds `r` from now on and stops following the host.
    void set(NetworkReachability r);
    // Follows the host's interfaces, read through `probe` at every query.
    void followHost(Probe probe = readHostInterfaces);
    bool followsHost() const { return static_cast<bool>(probe_); }

private:
    NetworkReachability fixed_ = NetworkReachability::ViaLocalAreaNetwork;
    Probe probe_;
};

}  // namespace lh
