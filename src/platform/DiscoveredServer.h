#pragma once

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
};

} // namespace quarrow
