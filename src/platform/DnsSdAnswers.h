#pragma once

#include "platform/DiscoveredServer.h"

#include <avahi-common/address.h>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// What a DNS-SD browse learns from the avahi-daemon's answers, which repeat what any host on
// the network announced: the service names, one server per name (ignoring case), and each
// name's numeric addresses as they are resolved, IPv4 first. Not thread-safe: the browse holds
// its own lock around it.
class DnsSdAnswers {
public:
    // Past maxServers names, further ones are dropped (a flood must not grow without bound).
    explicit DnsSdAnswers(std::size_t maxServers) : maxServers_(maxServers) {}

    // A service name the browse announced; true when it is listed and should be resolved. A
    // name that cannot be one level of a network path ("//NAME/share": a separator or a
    // control character in it, "." or "..", empty or over 255 bytes) is dropped, as is a new
    // one past the bound.
    bool Announce(std::string_view name);
    // An address the name was resolved to: the server as now known, or nothing when the name
    // was not listed or the address is neither IPv4 nor IPv6.
    std::optional<DiscoveredServer> Resolve(std::string_view name, const AvahiAddress& address);

    [[nodiscard]] std::vector<DiscoveredServer> Servers() const;

private:
    struct Found {
        DiscoveredServer server;
        std::string key;               // the name folded, for matching answers to it
        std::vector<std::string> ipv4; // kept apart so that IPv4 can be listed first
        std::vector<std::string> ipv6;
    };
    Found* FindByName(std::string_view name);
    static DiscoveredServer ServerOf(const Found& entry);

    std::size_t maxServers_;
    std::vector<Found> found_;
};

} // namespace quarrow
