#include "platform/DiscoverySources.h"

#include "platform/DnsSdBrowser.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace quarrow {

std::shared_ptr<ServerDirectory> MakeServerDirectory() {
    if (const char* setting = std::getenv("QUARROW_DISCOVERY");
        setting != nullptr && std::string_view(setting) == "off")
        return nullptr;
    std::vector<DiscoverySource> sources;
    sources.emplace_back([] {
        DnsSdBrowseOptions options;
        options.timeout = std::chrono::milliseconds(1500);
        return BrowseDnsSd(options);
    });
    return std::make_shared<ServerDirectory>(std::move(sources));
}

} // namespace quarrow
