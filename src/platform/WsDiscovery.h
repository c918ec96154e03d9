#pragma once

#include "platform/DiscoveredServer.h"

#include <string>
#include <vector>

namespace quarrow {

struct WsDiscoveryOptions {
    // Where to send the probe, as "address:port" or "[address]:port", numeric only. Empty: to
    // the WS-Discovery multicast groups on every interface that is up and can multicast.
    std::vector<std::string> unicastTargets;
    int probeMilliseconds = 1500;    // how long answers to the probe are collected
    int metadataMilliseconds = 2000; // how long the devices that answered may take to name
                                     // themselves, all at once
    DiscoveryProgress progress;      // each computer as its metadata arrives; cancelling ends early
};

// Finds the computers on the local network that announce themselves by WS-Discovery, as
// Windows and Samba's wsdd do: one probe, then each device that answered is asked for its name
// and workgroup. One server per name (ignoring case), its addresses merged. Devices that do not
// name themselves are left out. Returns within about probeMilliseconds + metadataMilliseconds,
// whatever the network answers; blocks the calling thread until then. Any thread may call it.
std::vector<DiscoveredServer> DiscoverByWsDiscovery(const WsDiscoveryOptions& options);

} // namespace quarrow
