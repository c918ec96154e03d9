/*
 * Turns a typed address into a search walk: a network path builds a chain of parent nodes above a
 * server node, an address that starts with '/' starts at the Work Area, and anything else is
 * ignored. The chain nodes live in a local ChainAbove, so SearchVisit has to finish before
 * ResolveAddress returns. Before the walk the context is set to stop at the first match in address
 * mode, and running is cleared once the walk returns.
 */
#include "platform/NetworkServices.h"
#include "resources/AddressForms.h"
#include "resources/QuarrowDoc.h"
#include "resources/TextCompare.h"
#include "search/SearchContext.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace quarrow {
namespace {

constexpr const char* AllNetwork = "All Network";

// The nodes above the walk's start, top first; they live until the walk has returned.
class ChainAbove {
public:
    ResourceNode* Add(NodeKind kind, uint32_t flags, const std::string& name,
                      const std::string& path, const std::string& comment, SearchContext* context) {
        // Each node is parented to the one added before it, so nodes must be added top-down,
        // starting with Desktop.
        ResourceNode* parent = nodes_.empty() ? nullptr : nodes_.back().get();
        nodes_.emplace_back(NewNode(kind, flags, name, path, comment, parent));
        nodes_.back()->searchContext = context;
        return nodes_.back().get();
    }
    [[nodiscard]] ResourceNode* Last() const { return nodes_.back().get(); }

private:
    std::vector<std::unique_ptr<ResourceNode>> nodes_;
};

bool LooksLikeIpAddress(const std::string& name) {
    int parts[4];
    return std::sscanf(name.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) ==
           4;
}

} // namespace

void SearchContext::ResolveAddress(const std::string& address) {
    if (address.empty())
        return;
    ChainAbove chain;
    chain.Add(NodeKind::Desktop, 0, "Desktop", "Desktop", "Desktop", this);
    ResourceNode* start = nullptr;

    if (const std::optional<std::string> networkPath = NetworkPathOf(address)) {
        pattern = *networkPath;
        // For "//srv/share/dir", slash is 5, serverPart is "//srv" and serverName is "srv"; with
        // no further slash, substr takes the whole path.
        const size_t slash = pattern.find('/', 2);
        const std::string serverPart = pattern.substr(0, slash);
        const std::string serverName = serverPart.substr(2);
        if (serverName.empty())
            return;
        NetworkServices& network = document->Network();
        NetResource info;
        const bool known = network.GetResourceInformation(serverPart, info) == NetSuccess;
        const std::string comment = known ? info.comment.value_or("") : "";

        if (!known || LooksLikeIpAddress(serverName)) {
            // A server the browse lists do not know is reached through "All Network", with its
            // name (and the share the address names) added for the enumerators to list.
            document->AddName(AllNetwork, serverName);
            if (slash != std::string::npos) {
                const std::string remainder = pattern.substr(slash + 1);
                // For the remainder "share/dir", next is 5 and "share" is added under "srv";
                // "share" with no slash after it adds nothing.
                const size_t next = remainder.find('/');
                if (next != std::string::npos && next > 0)
                    document->AddName(serverName, remainder.substr(0, next));
            }
        } else {
            NetResource parent;
            // Without the parent, the domain and provider levels cannot be built, so nothing is
            // walked.
            if (network.GetResourceParent(info, parent) != NetSuccess)
                return;
            const std::string domain = Capitalized(parent.remoteName.value_or(""));
            const std::string provider = parent.provider.value_or("");
            chain.Add(NodeKind::Network, ContainerFlags, AllNetwork, AllNetwork, AllNetwork, this);
            chain.Add(NodeKind::NetProtocol, ContainerFlags, provider, provider,
                      parent.comment.value_or(""), this);
            chain.Add(NodeKind::Domain, ContainerFlags, domain, domain, parent.comment.value_or(""),
                      this);
        }
        // Only the branch for an unknown server leaves Desktop last, so the server still gets an
        // All Network parent.
        if (chain.Last()->kind == NodeKind::Desktop)
            chain.Add(NodeKind::Network, ContainerFlags, AllNetwork, AllNetwork, AllNetwork, this);
        start = NewNode(NodeKind::Server, ContainerFlags, serverName, "//" + serverName + "/",
                        comment, chain.Last());
    } else if (address.front() == '/') {
        pattern = address;
        start = NewNode(NodeKind::WorkArea, ContainerFlags, "Work Area", "Work Area", "Work Area",
                        chain.Last());
    } else {
        return; // a bare name or a relative path names nothing
    }

    start->searchContext = this;
    // Cleared before the walk so that the result reports on this address alone.
    addressReached = false;
    stopAtFirstMatch = true;
    running = true;
    addressMode = true;
    SearchVisit(start, start->parent, nullptr);
    running = false;
}

} // namespace quarrow
