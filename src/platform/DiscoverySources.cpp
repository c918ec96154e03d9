/*
 * Builds the shared server directory from two discovery sources, WS-Discovery then DNS-SD. Each
 * source is a lambda that fills its own options from the fixed time bounds and passes on the
 * progress it is handed. The directory is not built, and null is returned, when QUARROW_DISCOVERY
 * is set to off.
 */
#include "platform/DiscoverySources.h"

#include "platform/DnsSdBrowser.h"
#include "platform/WsDiscovery.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace quarrow {

std::shared_ptr<ServerDirectory> MakeServerDirectory(std::chrono::milliseconds firstAnswer) {
    // Only the exact value "off" turns discovery off; any other value, or no variable at all,
    // keeps both sources.
    if (const char* setting = std::getenv("QUARROW_DISCOVERY");
        setting != nullptr && std::string_view(setting) == "off")
        return nullptr;
    std::vector<DiscoverySource> sources;
    // WS-Discovery first: its workgroups are the ones kept when both find a server.
    sources.emplace_back([](const DiscoveryProgress& progress) {
        WsDiscoveryOptions options;
        options.probeMilliseconds = static_cast<int>(WsDiscoveryProbeTime.count());
        options.metadataMilliseconds = static_cast<int>(WsDiscoveryMetadataTime.count());
        options.progress = progress;
        return DiscoverByWsDiscovery(options);
    });
    sources.emplace_back([](const DiscoveryProgress& progress) {
        DnsSdBrowseOptions options;
        options.timeout = DnsSdBrowseTime;
        options.progress = progress;
        return BrowseDnsSd(options);
    });
    return std::make_shared<ServerDirectory>(std::move(sources), firstAnswer);
}

} // namespace quarrow
