#pragma once

#include "platform/DiscoveredServer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// One way of finding servers that announce themselves (WS-Discovery, DNS-SD); it must end
// within its own bound whatever the network does.
using DiscoverySource = std::function<std::vector<DiscoveredServer>()>;

// The servers that announced themselves during this session, from every source at once:
// one per name (ignoring case) with all its addresses, the first workgroup a source gave.
// The first question runs every source (on threads of its own, so the slowest bounds the
// wait); later ones read that result until Refresh. Callers on several threads at once share
// one run.
class ServerDirectory {
public:
    explicit ServerDirectory(std::vector<DiscoverySource> sources);

    // The servers found, discovering them first when no run has yet.
    std::vector<DiscoveredServer> Servers();
    // The address a server of that name was discovered at; with probe, discovering first when
    // no run has yet, else only from what is known.
    std::optional<std::string> AddressOf(const std::string& name, bool probe);
    // The next question discovers again.
    void Refresh();

private:
    std::vector<DiscoverySource> sources_;
    std::mutex lock_; // guards the members below
    std::condition_variable ran_;
    bool known_ = false;
    bool running_ = false;
    std::vector<DiscoveredServer> servers_;
};

// Whether two server (or workgroup) names are the same, ignoring ASCII letter case as the
// servers do.
bool SameServerName(std::string_view a, std::string_view b);

// Servers merged by name, ignoring case: the first record's name, the first workgroup any
// record gives, every address once in the order met, the sources joined.
std::vector<DiscoveredServer> MergeServers(std::vector<DiscoveredServer> servers);

} // namespace quarrow
