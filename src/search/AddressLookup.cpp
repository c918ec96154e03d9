#include "search/AddressLookup.h"

#include "platform/NetworkServices.h"
#include "resources/AddressForms.h"
#include "resources/NodeChain.h"
#include "resources/QuarrowDoc.h"
#include "resources/TextCompare.h"
#include "search/Walk.h"

#include <algorithm>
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
                      const std::string& path, const std::string& comment) {
        const ResourceNode* parent = nodes_.empty() ? nullptr : nodes_.back().get();
        nodes_.push_back(NewNode(kind, flags, name, path, comment, parent));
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

// Follows an address: enters only the containers on the way to it, reports each level it
// reaches, and ends the walk at the address's last level or at a level that does not exist.
class AddressVisitor : public WalkVisitor {
public:
    AddressVisitor(CQuarrowDoc& document, std::string address)
        : document_(document), address_(std::move(address)) {}

    [[nodiscard]] uint32_t ListMode() const override { return ListDirectories; }
    // An address may lead through a link or onto another file system.
    [[nodiscard]] bool Confined() const override { return false; }
    VisitAction File(std::string_view) override { return VisitAction::Skip; }

    VisitAction Container(ContainerVisit& visit) override {
        const ResourceNode& node = visit.Node();
        const std::string& path = visit.Path();
        const bool isServer = node.kind == NodeKind::Server;
        if (!isServer && !ListsAsFolder(node.kind))
            return VisitAction::Continue; // the work area and network containers lead on unreported
        if (!OnTheWay(path))
            return VisitAction::Skip;
        const std::string component = NextComponent(path.size());
        if (isServer && !component.empty() && component.back() == '$' &&
            !FindHiddenShare(node, component)) {
            visit.Report();
            return VisitAction::Stop;
        }
        visit.Report();
        if (component.empty()) {
            reached = true;
            return VisitAction::Stop;
        }
        if (isServer || path.starts_with("//"))
            return VisitAction::Continue;
        // A local address goes down by the path itself, level by level, never by listing a
        // folder: a parent that may be traversed but not read still leads on.
        DirectoryEntry entry;
        int error = 0;
        if (!StatPath(path + component, entry, error) || (entry.attributes & AttrDirectory) == 0)
            return VisitAction::Stop;
        entry.name = component;
        visit.GoStraightTo(std::move(entry));
        return VisitAction::Continue;
    }

    // Of the drives whose root begins the address, only the one with the longest mount point
    // leads to it (a path under /home follows the /home drive, not /).
    void Listed(const ResourceNode& container,
                std::vector<std::unique_ptr<ResourceNode>>& folders) override {
        if (container.kind != NodeKind::WorkArea)
            return;
        size_t longest = 0;
        for (const auto& drive : folders)
            if (OnTheWay(drive->path))
                longest = std::max(longest, drive->path.size());
        std::erase_if(folders, [&](const auto& drive) {
            return !(OnTheWay(drive->path) && drive->path.size() == longest);
        });
    }

    bool reached = false; // the walk reported the address's last level

private:
    // Whether path is a prefix of the address followed by a separator. Network names ignore
    // letter case as the servers do; local paths are exact, as the file system is.
    [[nodiscard]] bool OnTheWay(std::string_view path) const {
        const std::string address = address_ + "/";
        if (path.size() > address.size())
            return false;
        const std::string_view head = std::string_view(address).substr(0, path.size());
        return path.starts_with("//") ? EqualsNoCase(head, path) : head == path;
    }

    [[nodiscard]] std::string NextComponent(size_t length) const {
        if (length >= address_.size())
            return {};
        const size_t slash = address_.find('/', length);
        return address_.substr(length,
                               slash == std::string::npos ? std::string::npos : slash - length);
    }

    // A hidden share is not in the server's listing: ask for it, and add it to the names listed
    // under the server when it exists.
    bool FindHiddenShare(const ResourceNode& server, const std::string& share) {
        if (document_.Network().ShareGetInfo(server.name, share) != NetSuccess)
            return false;
        document_.Added().Add(server.name, share);
        return true;
    }

    CQuarrowDoc& document_;
    std::string address_;
};

// What a lookup shares with no other walk: only whether it must end.
class LookupShare : public WalkShare {
public:
    explicit LookupShare(const std::atomic<bool>& stopped) : stopped_(stopped) {}
    [[nodiscard]] bool Stopped() const override { return stopped_; }

private:
    const std::atomic<bool>& stopped_;
};

} // namespace

bool AddressLookup::Resolve(const std::string& address, WalkReporter& reporter) {
    if (address.empty())
        return false;
    ChainAbove chain;
    chain.Add(NodeKind::Desktop, 0, "Desktop", "Desktop", "Desktop");
    std::unique_ptr<ResourceNode> start;
    std::string pattern;

    if (const std::optional<std::string> networkPath = NetworkPathOf(address)) {
        pattern = *networkPath;
        const size_t slash = pattern.find('/', 2);
        const std::string serverPart = pattern.substr(0, slash);
        const std::string serverName = serverPart.substr(2);
        // An address no server can answer makes no node on the way to it.
        if (serverName.empty() || CheckNetworkPath(pattern).problem != AddressProblem::None)
            return false;
        NetworkServices& network = document_.Network();
        NetResource info;
        const bool known = network.GetResourceInformation(serverPart, info) == NetSuccess;
        const std::string comment = known ? info.comment.value_or("") : "";

        if (!known || LooksLikeIpAddress(serverName)) {
            // A server the browse lists do not know is reached through "All Network", with its
            // name (and the share the address names) added for the enumerators to list.
            document_.Added().Add(AllNetwork, serverName);
            if (slash != std::string::npos) {
                const std::string remainder = pattern.substr(slash + 1);
                const size_t next = remainder.find('/');
                if (next != std::string::npos && next > 0)
                    document_.Added().Add(serverName, remainder.substr(0, next));
            }
        } else {
            NetResource parent;
            if (network.GetResourceParent(info, parent) != NetSuccess)
                return false;
            const std::string domain = Capitalized(parent.remoteName.value_or(""));
            const std::string provider = parent.provider.value_or("");
            chain.Add(NodeKind::Network, ContainerFlags, AllNetwork, AllNetwork, AllNetwork);
            chain.Add(NodeKind::NetProtocol, ContainerFlags, provider, provider,
                      parent.comment.value_or(""));
            chain.Add(NodeKind::Domain, ContainerFlags, domain, domain,
                      parent.comment.value_or(""));
        }
        if (chain.Last()->kind == NodeKind::Desktop)
            chain.Add(NodeKind::Network, ContainerFlags, AllNetwork, AllNetwork, AllNetwork);
        start = NewNode(NodeKind::Server, ContainerFlags, serverName, "//" + serverName + "/",
                        comment, chain.Last());
    } else if (address.front() == '/') {
        pattern = LocalPath(address); // "/a/./b/" is /a/b, as the views name it

        start = NewNode(NodeKind::WorkArea, ContainerFlags, "Work Area", "Work Area", "Work Area",
                        chain.Last());
    } else {
        return false; // a bare name or a relative path names nothing
    }

    AddressVisitor visitor(document_, pattern);
    LookupShare share(stopped_);
    Walk(document_, visitor, reporter, share).Run(std::move(start));
    return visitor.reached;
}

} // namespace quarrow
