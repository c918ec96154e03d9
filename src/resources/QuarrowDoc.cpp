/*
 * Lists the children of any node, choosing by the kind table's lister among several sources. These
 * are the Desktop's fixed entries, the mounted drives, a folder read locally or over the network,
 * the provider's network containers and a server's shares. Each lister returns a ChildListing,
 * which carries an error number and a reason when it fails. Network result codes are mapped to
 * errno values before they become text. Descriptions that later listings need are copied into the
 * document's store, so nodes can keep pointers to them, and names added by hand are merged into
 * server and share listings.
 */
#include "resources/QuarrowDoc.h"

#include "platform/DirectoryListing.h"
#include "platform/EngineLog.h"
#include "platform/FailureText.h"
#include "platform/LocalSystem.h"
#include "platform/NetworkServices.h"
#include "resources/EntryNodes.h"
#include "resources/TextCompare.h"

#include <algorithm>
#include <cerrno>

namespace quarrow {
namespace {

constexpr size_t VolumeLabelBuffer = 16;

// A label "Data" on /mnt/d gives "Data (/mnt/d)"; without a label the name is "(/mnt/d)".
std::string DriveName(const MountEntry& drive, const std::optional<std::string>& label) {
    std::string name = "(" + drive.mountPoint + ")";
    return label ? *label + " " + name : name;
}

std::string DrivePath(const MountEntry& drive) {
    // Folder paths end in '/'; the root already does, so it is left as it is.
    return drive.mountPoint == "/" ? "/" : drive.mountPoint + "/";
}

// NetMoreData counts as success, so SetError clears the reason for it; any code not listed becomes
// EIO.
int ErrnoOf(uint32_t netResult) {
    switch (netResult) {
    case NetSuccess:
    case NetMoreData:
        return 0;
    case NetAccessDenied:
        return EACCES;
    case NetBadNetName:
        return ENOENT;
    case NetTimeout:
        return ETIMEDOUT;
    case NetBadNetPath:
        return EHOSTUNREACH;
    case NetConnectionRefused:
        return ECONNREFUSED;
    case NetNoNetwork:
        return ENETDOWN;
    default:
        return EIO;
    }
}

bool IsNetworkPath(std::string_view path) {
    return path.starts_with("//");
}

// A failure of the network side that the enumerators pass over, in the engine's log.
void ReportNetworkError(const char* what, uint32_t code, int timeoutSeconds) {
    LogMessage(std::string(what) + ": " + FailureText(ErrnoOf(code), {}, timeoutSeconds));
}

} // namespace

// When no network is given, the document makes its own and network_ refers to it. This needs
// ownNetwork_ to be initialized before network_, so it must be declared first in the class.
CQuarrowDoc::CQuarrowDoc(const LocalSystem& local, NetworkServices* network)
    : local_(local), ownNetwork_(network ? nullptr : MakeEmptyNetwork()),
      network_(network ? *network : *ownNetwork_) {
}

CQuarrowDoc::~CQuarrowDoc() = default;

void CQuarrowDoc::SetError(ChildListing& listing, int error, const ResourceNode& parent) {
    listing.error = error;
    // An error of zero clears the reason, so a later successful call wipes an earlier failure's
    // text.
    listing.reason = error != 0 ? FailureText(error, parent.path, network_.TimeoutSeconds()) : "";
}

ChildListing CQuarrowDoc::EnumDesktop(const ResourceNode& parent) {
    ChildListing listing;
    // My Documents is listed only when the system reports a documents folder; the other three
    // entries always follow, in fixed order.
    if (const std::optional<std::string> documents = local_.DocumentsFolder())
        listing.children.push_back(NewNode(NodeKind::Directory, ContainerFlags, "My Documents",
                                           *documents + "/", "My Documents", &parent));
    for (const auto& [kind, name] : {std::pair{NodeKind::WorkArea, "Work Area"},
                                     std::pair{NodeKind::NetNeighborhood, "Network Neighborhood"},
                                     std::pair{NodeKind::Network, "All Network"}})
        listing.children.push_back(NewNode(kind, ContainerFlags, name, name, name, &parent));
    return listing;
}

ChildListing CQuarrowDoc::EnumWorkArea(const ResourceNode& parent) {
    ChildListing listing;
    for (const MountEntry& drive : local_.Drives()) {
        // Only drives that keep their medium are asked for a label: a removable or CD drive is
        // never touched beyond its type.
        const DriveType type = local_.TypeOf(drive);
        std::optional<std::string> label;
        if (type == DriveType::Fixed || type == DriveType::Remote || type == DriveType::RamDisk)
            label = local_.VolumeLabel(drive, VolumeLabelBuffer);
        listing.children.push_back(NewNode(NodeKind::Drive, DriveFlags, DriveName(drive, label),
                                           DrivePath(drive), {}, &parent));
    }
    return listing;
}

ChildListing CQuarrowDoc::EnumDirectory(uint32_t mode, const ResourceNode& parent) {
    ChildListing listing;
    // A mode with neither flag asks for nothing, so the folder is not read at all.
    if (mode == 0)
        return listing;
    std::vector<DirectoryEntry> entries;
    int error = 0;
    // Paths starting with "//" are read through the network services, and all others from the
    // local file system.
    const bool opened = IsNetworkPath(parent.path)
                            ? network_.ReadFolder(parent.path, entries, error)
                            : ReadFolder(parent.path, entries, error);
    if (!opened) {
        SetError(listing, error, parent);
        return listing;
    }
    // Sub-folders first, then files, each group in the listing's order.
    std::vector<std::unique_ptr<ResourceNode>> files;
    for (DirectoryEntry& entry : entries) {
        const bool isFolder = (entry.attributes & AttrDirectory) != 0;
        if (isFolder && (mode & ListDirectories) != 0) {
            listing.children.push_back(FolderNodeOf(parent, entry));
        } else if (!isFolder && (mode & ListFiles) != 0) {
            files.push_back(std::make_unique<ResourceNode>());
            FillFileNode(*files.back(), parent, entry);
        }
    }
    // Files were held back so that they land after every sub-folder while keeping their own order.
    listing.children.insert(listing.children.end(), std::make_move_iterator(files.begin()),
                            std::make_move_iterator(files.end()));
    return listing;
}

std::unique_ptr<ResourceNode> CQuarrowDoc::NodeForResource(const NetResource& resource,
                                                           const ResourceNode& parent) {
    // A missing remote name or comment becomes empty text.
    const std::string remote = resource.remoteName.value_or("");
    const std::string comment = resource.comment.value_or("");
    std::unique_ptr<ResourceNode> node;
    switch (resource.displayType) {
    case DisplayDomain: {
        const std::string name = Capitalized(remote);
        node = NewNode(NodeKind::Domain, ContainerFlags, name, name, comment, &parent);
        break;
    }
    case DisplayServer: {
        // A leading "//" is dropped before capitalizing, and the path puts it back: remote
        // "//host" gives the path "//host/".
        const std::string name =
            Capitalized(std::string_view(remote).substr(remote.starts_with("//") ? 2 : 0));
        node = NewNode(NodeKind::Server, ContainerFlags, name, "//" + name + "/", comment, &parent);
        break;
    }
    case DisplayShare: {
        // The share's name is whatever follows the last '/': "//host/docs" gives the name docs and
        // the path "//host/docs/".
        const size_t slash = remote.rfind('/');
        const std::string name = slash == std::string::npos ? remote : remote.substr(slash + 1);
        node = NewNode(NodeKind::NetShare, ContainerFlags, name, remote + "/", comment, &parent);
        break;
    }
    case DisplayNetwork:
        node = NewNode(NodeKind::NetProtocol, ContainerFlags, remote, remote, comment, &parent);
        break;
    case DisplayDirectory:
        node = NewNode(NodeKind::NetDirectory, ContainerFlags, remote, remote, comment, &parent);
        break;
    default:
        // Other display types give no node. EnumNetContainer skips the null, and EnumNeighborhood
        // passes only servers to this method.
        return nullptr;
    }
    // The containers the provider lists by their description keep it, to be listed in turn.
    if (FactsOf(node->kind).lister == Lister::NetContainer &&
        (resource.usage & UsageContainer) != 0) {
        // Of the kinds made here, only Domain, NetProtocol and NetDirectory have the NetContainer
        // lister. Each of them keeps the description only when the provider marks it a container,
        // and EnumNetContainer later opens that node's listing from the pointer.
        node->netResource = netResources_.Keep(resource);
        node->flags |= HasNetResource;
    }
    return node;
}

ChildListing CQuarrowDoc::EnumNeighborhood(const ResourceNode& parent) {
    ChildListing listing;
    NetworkServices::EnumHandle handle = 0;
    // Opens a context listing of disk resources; only the server entries are kept below.
    const uint32_t opened = network_.OpenEnum(ResourceContext, ResourceTypeDisk, nullptr, handle);
    if (opened != NetSuccess) {
        SetError(listing, ErrnoOf(opened), parent);
        return listing;
    }
    std::vector<NetResource> batch;
    // Ends at the end of the listing or at the first failed read, whichever comes first.
    while (network_.EnumResource(handle, batch) == NetSuccess)
        for (const NetResource& resource : batch)
            if (resource.displayType == DisplayServer)
                listing.children.push_back(NodeForResource(resource, parent));
    // The handle is closed whatever ended the loop; its result is not checked here.
    network_.CloseEnum(handle);
    return listing;
}

ChildListing CQuarrowDoc::EnumNetContainer(const ResourceNode& parent) {
    ChildListing listing;
    // "All Network" is always listed from the top of the network.
    const NetResource* container =
        parent.kind != NodeKind::Network && (parent.flags & HasNetResource) != 0
            ? parent.netResource
            : nullptr;
    NetworkServices::EnumHandle handle = 0;
    // A null container, which any node without a kept description also gives, opens the listing at
    // the top of the network.
    const uint32_t opened =
        network_.OpenEnum(ResourceGlobalNet, ResourceTypeDisk, container, handle);
    if (opened != NetSuccess) {
        SetError(listing, ErrnoOf(opened), parent);
        return listing;
    }
    std::vector<NetResource> batch;
    for (;;) {
        const uint32_t result = network_.EnumResource(handle, batch);
        if (result != NetSuccess) {
            // NetNoMoreItems is the normal end. Any other result is logged, and the listing keeps
            // what it has with no error set.
            if (result != NetNoMoreItems)
                ReportNetworkError("The network listing was cut off", result,
                                   network_.TimeoutSeconds());
            break;
        }
        for (const NetResource& resource : batch)
            if (std::unique_ptr<ResourceNode> node = NodeForResource(resource, parent))
                listing.children.push_back(std::move(node));
    }
    if (const uint32_t closed = network_.CloseEnum(handle); closed != NetSuccess)
        ReportNetworkError("A network listing could not be closed", closed,
                           network_.TimeoutSeconds());

    // Servers added by hand come after the provider's entries, each once: one the provider
    // lists (discovered, or in a browse list) is already there.
    const size_t listed = listing.children.size();
    // Each name is searched for only among the first listed entries, which are the provider's,
    // matching on server kind and on the name without regard to case.
    for (const std::string& name : addedNames_.Under(parent.name)) {
        const auto first = listing.children.begin();
        const bool known = std::any_of(first, first + static_cast<ptrdiff_t>(listed),
                                       [&](const std::unique_ptr<ResourceNode>& child) {
                                           return child->kind == NodeKind::Server &&
                                                  EqualsNoCase(child->name, name);
                                       });
        if (!known)
            listing.children.push_back(
                NewNode(NodeKind::Server, ContainerFlags, name, "//" + name + "/", {}, &parent));
    }
    return listing;
}

ChildListing CQuarrowDoc::EnumServerShares(const ResourceNode& server) {
    ChildListing listing;
    // Shares added by hand come before the server's own, and are listed even when the server
    // does not answer.
    for (const std::string& name : addedNames_.Under(server.name))
        listing.children.push_back(
            NewNode(NodeKind::Share, ContainerFlags, name, server.path + name + "/", {}, &server));
    const size_t added = listing.children.size();

    uint32_t resumeHandle = 0;
    std::vector<ShareInfo> shares;
    // Ends after the last answer. It also ends when NetMoreData arrives with no shares and an
    // unchanged resume handle, which would otherwise repeat forever.
    for (;;) {
        // ShareEnum advances resumeHandle; asked keeps the value that was sent, so a stalled
        // answer can be told apart from one that moved on.
        const uint32_t asked = resumeHandle;
        const uint32_t result = network_.ShareEnum(server.path, resumeHandle, shares);
        // The error is set on every round, so the listing's error reflects only the last answer.
        SetError(listing, ErrnoOf(result), server);
        if (result != NetSuccess && result != NetMoreData)
            break;
        for (const ShareInfo& share : shares) {
            // Only disk shares are shown.
            if (share.type != ShareDiskTree)
                continue;
            // A share added by hand that the server lists too is one share, in the added one's
            // place, named as the server spells it and with its remark.
            const auto addedEnd = listing.children.begin() + static_cast<ptrdiff_t>(added);
            const auto same = std::find_if(listing.children.begin(), addedEnd,
                                           [&](const std::unique_ptr<ResourceNode>& child) {
                                               return EqualsNoCase(child->name, share.name);
                                           });
            if (same != addedEnd) {
                (*same)->name = share.name;
                (*same)->path = server.path + share.name + "/";
                (*same)->comment = share.remark;
                continue;
            }
            listing.children.push_back(NewNode(NodeKind::Share, ContainerFlags, share.name,
                                               server.path + share.name + "/", share.remark,
                                               &server));
        }
        // Ends at the last answer, or at one that promises more without moving on.
        if (result != NetMoreData || (shares.empty() && resumeHandle == asked))
            break;
    }
    return listing;
}

ChildListing CQuarrowDoc::EnumChildren(uint32_t mode, const ResourceNode& parent) {
    // The mode matters only to folder listings; kinds with no lister get an empty listing and no
    // error.
    switch (FactsOf(parent.kind).lister) {
    case Lister::Desktop:
        return EnumDesktop(parent);
    case Lister::WorkArea:
        return EnumWorkArea(parent);
    case Lister::Neighborhood:
        return EnumNeighborhood(parent);
    case Lister::NetContainer:
        return EnumNetContainer(parent);
    case Lister::ServerShares:
        return EnumServerShares(parent);
    case Lister::Folder:
        return EnumDirectory(mode, parent);
    case Lister::None:
        break;
    }
    return {};
}

} // namespace quarrow
