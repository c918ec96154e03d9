#include "resources/QuarrowDoc.h"

#include "platform/DirectoryListing.h"
#include "platform/EngineLog.h"
#include "platform/FailureText.h"
#include "platform/LocalSystem.h"
#include "platform/NetworkServices.h"
#include "resources/TextCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace quarrow {
namespace {

using NodeList = std::vector<std::unique_ptr<ResourceNode>>;

// Hands the nodes over in order; those not handed over when the visitor refuses are freed with
// the list.
bool HandOver(NodeList& nodes, ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    for (auto& node : nodes)
        if (!visitor(node.release(), parent, userValue))
            return false;
    return true;
}

constexpr size_t VolumeLabelBuffer = 16;

std::string DriveName(const MountEntry& drive, const std::optional<std::string>& label) {
    std::string name = "(" + drive.mountPoint + ")";
    return label ? *label + " " + name : name;
}

std::string DrivePath(const MountEntry& drive) {
    return drive.mountPoint == "/" ? "/" : drive.mountPoint + "/";
}

void FillFromEntry(ResourceNode& node, DirectoryEntry& entry) {
    node.name = std::move(entry.name);
    node.attributes = entry.attributes;
    node.created =
        entry.hasCreated ? ToNodeTime(entry.created) : NodeTime{0.0, NodeTimeStatus::Null};
    node.accessed = ToNodeTime(entry.accessed);
    node.modified = ToNodeTime(entry.modified);
}

std::unique_ptr<ResourceNode> FileNode(ResourceNode* parent, DirectoryEntry& entry) {
    auto node = std::make_unique<ResourceNode>();
    CQuarrowDoc::FileForWalk(*node, parent, entry, true, true, -1); // the entry has its details
    return node;
}

std::unique_ptr<ResourceNode> FolderNode(ResourceNode* parent, DirectoryEntry& entry) {
    auto node = std::make_unique<ResourceNode>();
    node->kind = NodeKind::Directory;
    node->flags = FolderFlags;
    node->parent = parent;
    node->path = parent->path + entry.name + "/";
    FillFromEntry(*node, entry);
    return node;
}

// Why the calling thread's last folder, share or browse listing failed (0: it opened), for
// ListChildren to hand over with the children: the enumerators alone cannot tell an empty
// container from an unreadable one.
thread_local int lastListingError = 0;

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

CQuarrowDoc::CQuarrowDoc(const LocalSystem& local, NetworkServices* network)
    : local_(local), ownNetwork_(network ? nullptr : MakeEmptyNetwork()),
      network_(network ? *network : *ownNetwork_) {
}

CQuarrowDoc::~CQuarrowDoc() = default;

bool CQuarrowDoc::EnumDesktop(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    NodeList nodes;
    if (const std::optional<std::string> documents = local_.DocumentsFolder())
        nodes.emplace_back(NewNode(NodeKind::Directory, ContainerFlags, "My Documents",
                                   *documents + "/", "My Documents", parent));
    for (const auto& [kind, name] : {std::pair{NodeKind::WorkArea, "Work Area"},
                                     std::pair{NodeKind::NetNeighborhood, "Network Neighborhood"},
                                     std::pair{NodeKind::Network, "All Network"}})
        nodes.emplace_back(NewNode(kind, ContainerFlags, name, name, name, parent));
    return HandOver(nodes, parent, visitor, userValue);
}

bool CQuarrowDoc::EnumWorkArea(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    for (const MountEntry& drive : local_.Drives()) {
        // Only drives that keep their medium are asked for a label: a removable or CD drive is
        // never touched beyond its type.
        const DriveType type = local_.TypeOf(drive);
        std::optional<std::string> label;
        if (type == DriveType::Fixed || type == DriveType::Remote || type == DriveType::RamDisk)
            label = local_.VolumeLabel(drive, VolumeLabelBuffer);
        ResourceNode* node = NewNode(NodeKind::Drive, DriveFlags, DriveName(drive, label),
                                     DrivePath(drive), {}, parent);
        if (!visitor(node, parent, userValue))
            return false;
    }
    return true;
}

bool CQuarrowDoc::EnumDirectory(uint32_t mode, ResourceNode* parent, NodeVisitor visitor,
                                void* userValue) {
    if (visitor == nullptr || mode == 0)
        return false;
    std::vector<DirectoryEntry> entries;
    int error = 0;
    const bool opened = IsNetworkPath(parent->path)
                            ? network_.ReadFolder(parent->path, entries, error)
                            : ReadDirectory(parent->path, entries, error);
    lastListingError = opened ? 0 : error;
    if (!opened)
        return true; // a folder that cannot be read has no children

    NodeList folders;
    NodeList files;
    for (DirectoryEntry& entry : entries) {
        const bool isFolder = (entry.attributes & AttrDirectory) != 0;
        if (!isFolder && (mode & ListFiles) != 0)
            files.push_back(FileNode(parent, entry));
        else if (isFolder && (mode & ListDirectories) != 0)
            folders.push_back(FolderNode(parent, entry));
    }
    return HandOver(folders, parent, visitor, userValue) &&
           HandOver(files, parent, visitor, userValue);
}

const NetResourceCopy* CQuarrowDoc::KeepNetResource(const NetResource& resource) {
    std::lock_guard guard(lock_);
    netResources.push_back(std::make_unique<NetResourceCopy>(resource));
    return netResources.back().get();
}

ResourceNode* CQuarrowDoc::NodeForResource(const NetResource& resource, ResourceNode* parent) {
    const std::string remote = resource.remoteName.value_or("");
    const std::string comment = resource.comment.value_or("");
    ResourceNode* node = nullptr;
    switch (resource.displayType) {
    case DisplayDomain: {
        const std::string name = Capitalized(remote);
        node = NewNode(NodeKind::Domain, ContainerFlags, name, name, comment, parent);
        break;
    }
    case DisplayServer: {
        const std::string name =
            Capitalized(std::string_view(remote).substr(remote.starts_with("//") ? 2 : 0));
        node = NewNode(NodeKind::Server, ContainerFlags, name, "//" + name + "/", comment, parent);
        break;
    }
    case DisplayShare: {
        const size_t slash = remote.rfind('/');
        const std::string name = slash == std::string::npos ? remote : remote.substr(slash + 1);
        node = NewNode(NodeKind::NetShare, ContainerFlags, name, remote + "/", comment, parent);
        break;
    }
    case DisplayNetwork:
        node = NewNode(NodeKind::NetProtocol, ContainerFlags, remote, remote, comment, parent);
        break;
    case DisplayDirectory:
        node = NewNode(NodeKind::NetDirectory, ContainerFlags, remote, remote, comment, parent);
        break;
    default:
        return nullptr;
    }
    const bool listable = node->kind == NodeKind::Domain || node->kind == NodeKind::NetProtocol ||
                          node->kind == NodeKind::NetDirectory;
    if (listable && (resource.usage & UsageContainer) != 0) {
        node->netResource = KeepNetResource(resource);
        node->flags |= HasNetResource;
    }
    return node;
}

bool CQuarrowDoc::EnumNeighborhood(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    NetworkServices::EnumHandle handle = 0;
    const uint32_t opened = network_.OpenEnum(ResourceContext, ResourceTypeDisk, nullptr, handle);
    lastListingError = ErrnoOf(opened);
    if (opened != NetSuccess)
        return false;
    bool refused = false;
    std::vector<NetResource> batch;
    // Ends at the end of the listing or at the first failed read, whichever comes first.
    while (!refused && network_.EnumResource(handle, batch) == NetSuccess) {
        for (const NetResource& resource : batch) {
            if (resource.displayType != DisplayServer)
                continue;
            if (!visitor(NodeForResource(resource, parent), parent, userValue)) {
                refused = true;
                break;
            }
        }
    }
    network_.CloseEnum(handle);
    return !refused;
}

bool CQuarrowDoc::EnumNetContainer(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    // "All Network" is always listed from the top of the network.
    const NetResource* container =
        parent->kind != NodeKind::Network && (parent->flags & HasNetResource) != 0
            ? parent->netResource
            : nullptr;
    NetworkServices::EnumHandle handle = 0;
    const uint32_t opened =
        network_.OpenEnum(ResourceGlobalNet, ResourceTypeDisk, container, handle);
    lastListingError = ErrnoOf(opened);
    if (opened != NetSuccess)
        return false;
    bool refused = false;
    std::vector<NetResource> batch;
    while (!refused) {
        const uint32_t result = network_.EnumResource(handle, batch);
        if (result != NetSuccess) {
            if (result != NetNoMoreItems)
                ReportNetworkError("The network listing was cut off", result,
                                   network_.TimeoutSeconds());
            break;
        }
        for (const NetResource& resource : batch) {
            ResourceNode* node = NodeForResource(resource, parent);
            if (node != nullptr && !visitor(node, parent, userValue)) {
                refused = true;
                break;
            }
        }
    }
    if (const uint32_t closed = network_.CloseEnum(handle); closed != NetSuccess)
        ReportNetworkError("A network listing could not be closed", closed,
                           network_.TimeoutSeconds());
    if (refused)
        return false;

    // Servers added by hand come after the provider's entries.
    for (const std::string& name : AddedNames(parent->name))
        if (!visitor(NewNode(NodeKind::Server, ContainerFlags, name, "//" + name + "/", {}, parent),
                     parent, userValue))
            return false;
    return true;
}

bool CQuarrowDoc::EnumServerShares(ResourceNode* server, NodeVisitor visitor, void* userValue) {
    // Shares added by hand come before the server's own, and are listed even when the server
    // does not answer.
    for (const std::string& name : AddedNames(server->name))
        if (!visitor(NewNode(NodeKind::Share, ContainerFlags, name, server->path + name + "/", {},
                             server),
                     server, userValue))
            return false;

    uint32_t resumeHandle = 0;
    std::vector<ShareInfo> shares;
    for (;;) {
        const uint32_t asked = resumeHandle;
        const uint32_t result = network_.ShareEnum(server->path, resumeHandle, shares);
        lastListingError = ErrnoOf(result);
        if (result != NetSuccess && result != NetMoreData)
            break;
        for (const ShareInfo& share : shares) {
            if (share.type != ShareDiskTree)
                continue;
            ResourceNode* node = NewNode(NodeKind::Share, ContainerFlags, share.name,
                                         server->path + share.name + "/", share.remark, server);
            if (!visitor(node, server, userValue))
                return false;
        }
        // Ends at the last answer, or at one that promises more without moving on.
        if (result != NetMoreData || (shares.empty() && resumeHandle == asked))
            break;
    }
    return true;
}

bool CQuarrowDoc::EnumChildren(uint32_t mode, ResourceNode* parent, NodeVisitor visitor,
                               void* userValue) {
    switch (parent->kind) {
    case NodeKind::Desktop:
        return EnumDesktop(parent, visitor, userValue);
    case NodeKind::WorkArea:
        return EnumWorkArea(parent, visitor, userValue);
    case NodeKind::NetNeighborhood:
        return EnumNeighborhood(parent, visitor, userValue);
    case NodeKind::Network:
    case NodeKind::NetProtocol:
    case NodeKind::NetDirectory:
    case NodeKind::Domain:
        return EnumNetContainer(parent, visitor, userValue);
    case NodeKind::Server:
        return EnumServerShares(parent, visitor, userValue);
    case NodeKind::Drive:
    case NodeKind::NetShare:
    case NodeKind::Share:
    case NodeKind::Directory:
        return EnumDirectory(mode, parent, visitor, userValue);
    case NodeKind::SelectedDirectory:
    case NodeKind::File:
        break;
    }
    return true;
}

void CQuarrowDoc::ListForWalk(ResourceNode* parent, uint32_t mode, bool confined,
                              std::optional<uint64_t> confinedDevice, bool statFiles,
                              int parentFolder, WalkListing& listing) {
    if (IsNetworkPath(parent->path)) {
        std::vector<DirectoryEntry> entries;
        if (!network_.ReadFolder(parent->path, entries, listing.error))
            return;
        listing.fileDetailsKnown = true;
        for (DirectoryEntry& entry : entries) {
            if ((entry.attributes & AttrDirectory) != 0) {
                if ((mode & ListDirectories) != 0 &&
                    !(confined && (entry.attributes & AttrReparsePoint) != 0))
                    listing.folders.push_back(FolderNode(parent, entry));
            } else if ((mode & ListFiles) != 0) {
                listing.files.push_back(std::move(entry));
            }
        }
        return;
    }

    UniqueFd folder = parentFolder >= 0 ? OpenDirectoryAt(parentFolder, parent->name, listing.error)
                                        : OpenDirectory(parent->path, listing.error);
    if (!folder.Valid())
        return;
    // The folder's own details and file system come with the open folder, not a lookup.
    listing.detailsKnown = StatEntry(folder.Get(), DirectoryName{"", DT_DIR}, listing.details);
    listing.device = listing.details.device;
    if (confined && confinedDevice && listing.detailsKnown && listing.device != *confinedDevice) {
        listing.otherDevice = true;
        return;
    }
    std::vector<DirectoryName> names;
    ReadDirectoryNames(folder.Get(), names, listing.error);
    listing.error = 0; // a listing cut off part-way keeps what was read
    for (DirectoryName& name : names) {
        // The type that comes with the name decides without a lookup, except for links and
        // file systems that do not tell.
        if (name.type == DT_DIR) {
            if ((mode & ListDirectories) != 0) {
                DirectoryEntry entry;
                entry.name = std::move(name.name);
                entry.attributes = AttrDirectory | (entry.name.front() == '.' ? AttrHidden : 0u);
                listing.folders.push_back(FolderNode(parent, entry));
                listing.folders.back()->flags &= ~HasTimes;
            }
            continue;
        }
        if (name.type != DT_LNK && name.type != DT_UNKNOWN) {
            if ((mode & ListFiles) == 0)
                continue;
            DirectoryEntry entry;
            if (!statFiles || !StatEntry(folder.Get(), name, entry))
                entry = DirectoryEntry{.name = std::move(name.name)};
            listing.files.push_back(std::move(entry));
            continue;
        }
        DirectoryEntry entry;
        if (!StatEntry(folder.Get(), name, entry))
            continue; // vanished since the listing
        if ((entry.attributes & AttrDirectory) != 0) {
            if ((mode & ListDirectories) != 0 &&
                !(confined && (entry.attributes & AttrReparsePoint) != 0))
                listing.folders.push_back(FolderNode(parent, entry));
        } else if ((mode & ListFiles) != 0) {
            listing.files.push_back(statFiles ? std::move(entry)
                                              : DirectoryEntry{.name = std::move(entry.name)});
        }
    }
    listing.fileDetailsKnown = statFiles;
    listing.folder = std::move(folder);
}

void CQuarrowDoc::FileForWalk(ResourceNode& file, ResourceNode* parent, DirectoryEntry& entry,
                              bool readDetails, bool detailsKnown, int folder) {
    file.kind = NodeKind::File;
    file.parent = parent;
    file.path = parent->path + entry.name;
    file.extension = ExtensionOf(entry.name);
    if (!readDetails) {
        file.flags = FileFlags & ~(HasSize | HasTimes);
        file.name = std::move(entry.name);
        return;
    }
    if (!detailsKnown) {
        DirectoryEntry details;
        if (folder >= 0 && StatEntry(folder, DirectoryName{entry.name, 0}, details))
            entry = std::move(details);
    }
    file.flags = FileFlags;
    file.size = entry.size;
    FillFromEntry(file, entry);
}

ChildListing CQuarrowDoc::ListChildren(uint32_t mode, ResourceNode* parent) {
    ChildListing listing;
    const auto collect = [](ResourceNode* child, ResourceNode*, void* userValue) {
        static_cast<NodeList*>(userValue)->emplace_back(child);
        return true;
    };
    lastListingError = 0;
    EnumChildren(mode, parent, collect, &listing.children);
    listing.error = lastListingError;
    if (listing.error != 0)
        listing.reason = FailureText(listing.error, parent->path, network_.TimeoutSeconds());
    return listing;
}

bool CQuarrowDoc::AddName(const std::string& container, const std::string& name) {
    std::lock_guard guard(lock_);
    std::vector<std::string>& names = addedNames[container];
    if (std::find(names.begin(), names.end(), name) != names.end())
        return false;
    names.push_back(name);
    return true;
}

std::vector<std::string> CQuarrowDoc::AddedNames(const std::string& container) const {
    std::lock_guard guard(lock_);
    const auto found = addedNames.find(container);
    return found == addedNames.end() ? std::vector<std::string>{} : found->second;
}

std::string CQuarrowDoc::Title() const {
    std::lock_guard guard(lock_);
    return title_;
}

void CQuarrowDoc::SetTitle(std::string title) {
    std::lock_guard guard(lock_);
    title_ = std::move(title);
}

} // namespace quarrow
