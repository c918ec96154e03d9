#pragma once

#include "platform/DirectoryListing.h"
#include "resources/NetResourceCopy.h"
#include "resources/ResourceNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class LocalSystem;
class NetworkServices;

// Hands one new child to whoever asked for a listing. The visitor owns the child from then on
// (it may keep it or delete it); parent is the node being listed; userValue is passed through
// unchanged. Returns true to go on, false to stop the listing.
using NodeVisitor = bool (*)(ResourceNode* child, ResourceNode* parent, void* userValue);

// A folder's children as a search walk wants them: the sub-folders as complete nodes, the files
// by name only unless the listing carried their details anyway (network listings do). The walk
// reads a file's details only when it reports the file, so a search costs one listing per
// folder.
struct WalkListing {
    std::vector<std::unique_ptr<ResourceNode>> folders; // without times until listed in turn
    std::vector<DirectoryEntry> files;
    bool fileDetailsKnown = false;
    int error = 0;            // errno value when the folder could not be listed
    bool otherDevice = false; // not listed: another file system is mounted there
    DirectoryEntry details;   // of the listed folder itself (local folders)
    bool detailsKnown = false;
    uint64_t device = 0; // the file system of the listed folder (local folders)
    UniqueFd folder;     // the listed folder, still open (local folders)
};

// The children of a node with why the listing failed, as ListChildren returns them.
struct ChildListing {
    std::vector<std::unique_ptr<ResourceNode>> children; // each child's parent is the listed node
    int error = 0;      // errno value: the listing could not be opened, or was cut off part-way
    std::string reason; // error in words naming what failed; empty when error is 0
};

// What EnumDirectory lists.
enum ListMode : uint32_t { ListFiles = 1, ListDirectories = 2 };

// The document: hosts the enumerators that list the children of a node, one per kind of
// parent. Each enumerator runs on the calling thread, creates a new node per child with its
// parent set, hands it to the visitor, returns false as soon as the visitor refuses one (the
// nodes built but not yet handed over are freed) and true otherwise. A listing that cannot be
// opened lists nothing. Enumerators may run on several threads at once; the added names and
// network resource copies are guarded by one lock.
class CQuarrowDoc {
public:
    // Lists the network through network, or through an empty network when none is given.
    explicit CQuarrowDoc(const LocalSystem& local, NetworkServices* network = nullptr);
    ~CQuarrowDoc();
    CQuarrowDoc(const CQuarrowDoc&) = delete;
    CQuarrowDoc& operator=(const CQuarrowDoc&) = delete;

    // "My Documents" (when the user has a documents folder), "Work Area", "Network
    // Neighborhood", "All Network".
    bool EnumDesktop(ResourceNode* parent, NodeVisitor visitor, void* userValue);
    // The drives, in mount-table order.
    bool EnumWorkArea(ResourceNode* parent, NodeVisitor visitor, void* userValue);
    // The folder's sub-folders, then its files, each group in the file system's order.
    bool EnumDirectory(uint32_t mode, ResourceNode* parent, NodeVisitor visitor, void* userValue);
    bool EnumNeighborhood(ResourceNode* parent, NodeVisitor visitor, void* userValue);
    bool EnumNetContainer(ResourceNode* parent, NodeVisitor visitor, void* userValue);
    bool EnumServerShares(ResourceNode* server, NodeVisitor visitor, void* userValue);

    // The children of a folder, a drive or a share for a search walk (see WalkListing), in
    // the order EnumDirectory hands them over. Confined, it leaves out symbolic links to
    // folders, and lists nothing when the folder is on another file system than
    // confinedDevice (when given), so that a walk never loops and stays on its drive.
    // With statFiles (a walk that reports every file), the files' details are read while the
    // folder is open. A local folder is opened relative to its open parent folder when one is
    // given (parentFolder, else -1), by its path otherwise, and stays open in the listing.
    void ListForWalk(ResourceNode* parent, uint32_t mode, bool confined,
                     std::optional<uint64_t> confinedDevice, bool statFiles, int parentFolder,
                     WalkListing& listing);
    // Makes file the node of an entry of a walk listing below parent; with readDetails, its
    // size, times and attributes too, read now through the open parent folder (folder, -1
    // when it could not be opened) when the listing did not carry them.
    static void FileForWalk(ResourceNode& file, ResourceNode* parent, DirectoryEntry& entry,
                            bool readDetails, bool detailsKnown, int folder);

    // The enumerator that lists nodes of the parent's kind; mode applies to folders only.
    // Kinds without children list nothing and return true.
    bool EnumChildren(uint32_t mode, ResourceNode* parent, NodeVisitor visitor, void* userValue);

    // The children of parent as EnumChildren hands them over, with why the listing failed.
    // Folders list sub-folders then files when mode asks for both.
    ChildListing ListChildren(uint32_t mode, ResourceNode* parent);

    // Adds name to the list of added names under container, unless it holds that text already.
    // True when the name was not there yet.
    bool AddName(const std::string& container, const std::string& name);
    // A copy of the names added under container.
    [[nodiscard]] std::vector<std::string> AddedNames(const std::string& container) const;

    // The network the document lists.
    [[nodiscard]] NetworkServices& Network() { return network_; }

    // The caption text of whatever shows this document's listing.
    [[nodiscard]] std::string Title() const;
    void SetTitle(std::string title);

private:
    // A description kept for the document's life, for a container node to point at.
    const NetResourceCopy* KeepNetResource(const NetResource& resource);
    // Servers ("Network Neighborhood") or any browse entry below a container.
    ResourceNode* NodeForResource(const NetResource& resource, ResourceNode* parent);

    const LocalSystem& local_;
    std::unique_ptr<NetworkServices> ownNetwork_; // when no network was given
    NetworkServices& network_;

    mutable std::mutex lock_; // guards addedNames, netResources and title_
    // Names added by hand under a container: servers under "All Network", shares under a
    // server. Keys and names compare exactly.
    std::map<std::string, std::vector<std::string>> addedNames;
    // Network resource descriptions that container nodes point at; kept until destruction.
    std::vector<std::unique_ptr<NetResourceCopy>> netResources;
    std::string title_;
};

} // namespace quarrow
