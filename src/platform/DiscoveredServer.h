#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace quarrow {

// A server that announced itself on the local network (WS-Discovery or DNS-SD), as the
// network views list it.
struct DiscoveredServer {
    std::string name;                   // its computer or service name, without a domain suffix
    std::string workgroup;              // its workgroup or domain as announced; empty if none
    std::vector<std::string> addresses; // numeric addresses it was discovered at, best first
    std::string source;                 // "WS-Discovery" or "DNS-SD"

    bool operator==(const DiscoveredServer&) const = default;
};

// What a discovery under way tells its caller before it returns, and how the caller ends it
// early.
struct DiscoveryProgress {
    // Each server as soon as it is known (again, with more addresses, as they are learnt); on
    // the discovering thread, never after the discovery returned. May be empty.
    std::function<void(const DiscoveredServer&)> found;
    // When set and true, the discovery returns within about 100 ms with what it has.
    const std::atomic<bool>* cancel = nullptr;

    [[nodiscard]] bool Cancelled() const {
        return cancel != nullptr && cancel->load(std::memory_order_relaxed);
    }
    void Found(const DiscoveredServer& server) const {
        if (found)
            found(server);
    }
};

} // namespace quarrow
