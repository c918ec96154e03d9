/*
 * Builds, from a typed address, the chain of nodes from the Desktop down to the node the address
 * names. ChainForAddress tries the home forms, then the network form, then anything shaped like a
 * path, then a Desktop child by name, and last a path relative to the working folder. Local paths
 * are split into components below the longest matching drive; network paths are split below All
 * Network into server, share and then folders.
 */
#include "resources/NodeChain.h"

#include "platform/DirectoryListing.h"
#include "platform/FailureText.h"
#include "resources/AddressForms.h"
#include "resources/QuarrowDoc.h"
#include "resources/TextCompare.h"

#include <filesystem>
#include <unistd.h>

namespace quarrow {

ResourceNode* NodeChain::Append(std::unique_ptr<ResourceNode> node) {
    // Target() is read before the push, so the new node's parent is the previous last node, or
    // null for the first node.
    node->parent = Target();
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

std::unique_ptr<ResourceNode> NodeChain::ReleaseTarget() {
    if (nodes_.empty())
        return nullptr;
    std::unique_ptr<ResourceNode> target = std::move(nodes_.back());
    nodes_.pop_back();
    return target;
}

namespace {

std::unique_ptr<ResourceNode> NewDesktop() {
    return NewNode(NodeKind::Desktop, 0, "Desktop", "Desktop", "Desktop", nullptr);
}

std::vector<std::unique_ptr<ResourceNode>> ListAll(CQuarrowDoc& document,
                                                   const ResourceNode& parent) {
    // Both sub-folders and files are asked for; EnumChildren uses the mode only for folder kinds.
    return document.EnumChildren(ListDirectories | ListFiles, parent).children;
}

bool ChainForLocalPath(CQuarrowDoc& document, std::string_view address, NodeChain& chain,
                       std::string& reason) {
    const std::string path = LocalPath(address);
    DirectoryEntry entry;
    int error = 0;
    // Fails when the path cannot be looked up, and the reason carries the address and the failure
    // text.
    if (!StatPath(path, entry, error)) {
        reason = std::string(address) + ": " + FailureText(error, {}, 0);
        return false;
    }
    const bool isFolder = (entry.attributes & AttrDirectory) != 0;
    // The trailing slash makes drive paths, which end in '/', match only whole components:
    // "/mnt/ab/" does not start with "/mnt/a/".
    const std::string pathWithSlash = path == "/" ? path : path + "/";

    chain.Append(NewDesktop());
    const ResourceNode* workArea = chain.Append(NewNode(
        NodeKind::WorkArea, ContainerFlags, "Work Area", "Work Area", "Work Area", nullptr));

    // The drive is the one whose mount point is the longest prefix of the path.
    std::unique_ptr<ResourceNode> drive;
    for (auto& candidate : ListAll(document, *workArea))
        if (pathWithSlash.starts_with(candidate->path) &&
            (!drive || candidate->path.size() > drive->path.size()))
            drive = std::move(candidate);
    // When no listed drive is a prefix, the root is used as the drive, so the walk below still
    // starts at '/'.
    if (!drive)
        drive = NewNode(NodeKind::Drive, DriveFlags, "(/)", "/", {}, nullptr);
    ResourceNode* current = chain.Append(std::move(drive));

    // One folder node per component below the drive; the last may be a file.
    std::string_view rest = std::string_view(pathWithSlash).substr(current->path.size());
    // For example, "/mnt/d/docs/a.txt/" below drive "/mnt/d/" leaves "docs/a.txt/", which gives a
    // folder docs and then a file a.txt.
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        // Every component ends in '/', because pathWithSlash does, so slash is never npos here.
        rest.remove_prefix(slash + 1);
        const bool last = rest.empty();
        if (last && !isFolder) {
            std::unique_ptr<ResourceNode> file =
                NewNode(NodeKind::File, FileFlags, name, current->path + name, {}, nullptr);
            file->extension = ExtensionOf(name);
            file->size = entry.size;
            file->attributes = entry.attributes;
            file->modified = ToNodeTime(entry.modified);
            file->accessed = ToNodeTime(entry.accessed);
            current = chain.Append(std::move(file));
        } else {
            current = chain.Append(NewNode(NodeKind::Directory, FolderFlags, name,
                                           current->path + name + "/", {}, nullptr));
            // Only the last component was looked up, so only that component gets the attributes
            // and times.
            if (last) {
                current->attributes = entry.attributes;
                current->modified = ToNodeTime(entry.modified);
                current->accessed = ToNodeTime(entry.accessed);
            }
        }
    }
    return true;
}

// Desktop, "All Network", the server, then the share and folders the path names.
void ChainForNetworkPath(const std::string& path, NodeChain& chain) {
    chain.Append(NewDesktop());
    chain.Append(NewNode(NodeKind::Network, ContainerFlags, "All Network", "All Network",
                         "All Network", nullptr));
    // Skips the leading "//"; empty components from repeated slashes are passed over below.
    std::string_view rest = std::string_view(path).substr(2);
    std::string current = "//";
    NodeKind kind = NodeKind::Server;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (name.empty())
            continue;
        current += name + "/";
        chain.Append(NewNode(kind, kind == NodeKind::Directory ? FolderFlags : ContainerFlags, name,
                             current, {}, nullptr));
        // The first component is the server, the second the share, and every later one a folder:
        // "//host/docs/a" gives Server host, Share docs and Directory a.
        kind = kind == NodeKind::Server ? NodeKind::Share : NodeKind::Directory;
    }
}

} // namespace

std::string LocalPath(std::string_view address) {
    std::filesystem::path path{std::string(address)};
    if (path.is_relative()) {
        std::error_code error;
        // On failure current_path gives an empty path, and the relative path is then left as it
        // is.
        path = std::filesystem::current_path(error) / path;
    }
    std::string text = path.lexically_normal().string();
    // Stops at one character, so a lone "/" stays the root.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool ChainForAddress(CQuarrowDoc& document, std::string_view address, NodeChain& chain,
                     std::string& reason) {
    if (address.empty()) {
        reason = "empty address";
        return false;
    }
    if (const std::optional<std::string> home = HomePathOf(address))
        return ChainForLocalPath(document, *home, chain, reason);
    if (const std::optional<std::string> networkPath = NetworkPathOf(address)) {
        // An address made only of slashes, such as "//", names no server.
        if (networkPath->find_first_not_of('/') == std::string::npos) {
            reason = std::string(address) + ": no server named";
            return false;
        }
        if (const AddressCheck check = CheckNetworkPath(*networkPath);
            check.problem != AddressProblem::None) {
            reason = std::string(address) + ": " + AddressProblemText(check);
            return false;
        }
        ChainForNetworkPath(*networkPath, chain);
        return true;
    }
    // Anything with a slash, or starting with '/' or '.', is taken as a local path before any
    // Desktop names are tried.
    if (address.front() == '/' || address.front() == '.' ||
        address.find('/') != std::string_view::npos)
        return ChainForLocalPath(document, address, chain, reason);

    const ResourceNode* desktop = chain.Append(NewDesktop());
    if (EqualsNoCase(address, "Desktop"))
        return true;
    for (auto& child : ListAll(document, *desktop)) {
        if (EqualsNoCase(child->name, address)) {
            chain.Append(std::move(child));
            return true;
        }
    }
    // Not a name on the Desktop: a file or folder relative to the working folder.
    NodeChain local;
    // A separate chain is built, so that only on success does it replace the one that holds the
    // Desktop.
    if (ChainForLocalPath(document, address, local, reason)) {
        chain = std::move(local);
        return true;
    }
    return false;
}

} // namespace quarrow
