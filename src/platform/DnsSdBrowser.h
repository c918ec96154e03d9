#pragma once

#include "platform/DiscoveredServer.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace quarrow {

struct DnsSdBrowseOptions {
    // The whole browse, resolving included, ends by then: announcements that arrive later are
    // missed. Whatever the daemon does, the call returns at most 250 ms after this.
    std::chrono::milliseconds timeout{1500};
    // More answers than this on one network are dropped (a flood must not grow without bound).
    std::size_t maxServers = 4096;
    // Each server as it is resolved (on the browse's thread, while the call has not returned);
    // cancelling makes the call return within 100 ms.
    DiscoveryProgress progress;
};

// Asks the local avahi-daemon (over the D-Bus system bus) for the SMB servers announced with
// DNS-SD (_smb._tcp) on every interface, and resolves each to its numeric addresses, IPv4
// first. One record per service name, names compared ignoring case, a name that cannot be a
// server's left out (see DnsSdAnswers); source is "DNS-SD" and workgroup is empty (DNS-SD does
// not announce one). With no daemon to ask, the result is
// empty and the engine log says so once per process. Safe to call from any thread. A browse
// stuck on a bus that never answers is left to run on; with four of those waiting, further
// calls return empty at once and log why.
std::vector<DiscoveredServer> BrowseDnsSd(const DnsSdBrowseOptions& options = {});

} // namespace quarrow
