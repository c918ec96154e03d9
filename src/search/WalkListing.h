#pragma once

#include "platform/DirectoryListing.h"
#include "platform/UniqueFd.h"
#include "resources/ResourceNode.h"
#include "search/DiskUsageMeasure.h"
#include "search/ListedFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class NetworkServices;

// A local folder's listing as it is kept (WalkListingRequest::whole): its sub-folders by
// name and attributes and its files with every detail, in the order they were listed. The
// names lie back to back in one text, so a folder of any size costs a few allocations.
class WholeListing {
public:
    // Empties it, keeping its room.
    void Clear() {
        names_.clear();
        ends_.clear();
        entries_.clear();
    }
    // Gives its room back once it holds more than entries.
    void Trim(size_t entries);
    void Reserve(size_t entries, size_t nameBytes) {
        names_.reserve(nameBytes);
        ends_.reserve(entries);
        entries_.reserve(entries);
    }
    // Adds entry under name; only the attributes of a sub-folder are kept.
    void Add(const DirectoryEntry& entry, std::string_view name);
    [[nodiscard]] size_t Size() const { return entries_.size(); }
    [[nodiscard]] size_t NameBytes() const { return names_.size(); }
    [[nodiscard]] std::string_view Name(size_t index) const {
        const size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(names_).substr(start, ends_[index] - start);
    }
    // The entry at index, its name left empty (Name gives it).
    [[nodiscard]] const DirectoryEntry& Entry(size_t index) const { return entries_[index]; }

private:
    std::string names_;
    std::vector<size_t> ends_; // where each name ends in names_
    std::vector<DirectoryEntry> entries_;
};

// How a walk wants one folder, drive or share listed.
struct WalkListingRequest {
    uint32_t mode = 0; // ListMode: sub-folders, files or both
    // Leaves out symbolic links to folders, and lists nothing when the folder is on another
    // file system than device (when known), so that a walk never loops and stays on its drive.
    bool confined = true;
    std::optional<uint64_t> device;
    // Reads the files' details while the folder is open (a walk that reports every file).
    bool statFiles = false;
    // The open folder the listed local folder lies in, to open it relative to that; -1: by
    // its path.
    int parentFolder = -1;
    // Disk usage: the size each local file read with its details counts for. Not owned.
    const DiskUsageMeasure* measure = nullptr;
    // Also fills whole with a local folder's whole listing, every file with every detail read
    // (blocks, inode and links too), for a listing that is kept as it is; the files the walk
    // gets then come with their details. Not owned: the caller's, so that its room serves one
    // folder after another.
    WholeListing* whole = nullptr;
};

// A folder's children as a search walk wants them: the sub-folders as nodes without their paths
// (the walk keeps one path for its whole chain), the files
// by name only unless the listing carried their details anyway (network listings do). The walk
// reads a file's details only when it reports the file, so a search costs one listing per
// folder.
struct WalkListing {
    std::vector<std::unique_ptr<ResourceNode>> folders; // without times until listed in turn
    ListedFiles files;
    bool fileDetailsKnown = false;
    int error = 0;            // errno value when the folder could not be listed
    bool cutShort = false;    // reading the listing failed part-way: it holds what was read
    bool otherDevice = false; // not listed: another file system is mounted there
    DirectoryEntry details;   // of the listed folder itself (local folders)
    bool detailsKnown = false;
    std::optional<uint64_t> device; // the file system of the listed folder (local folders)
    UniqueFd folder;                // the listed folder, still open (local folders)
};

// The children of folder (a folder, a drive or a share at path; network paths through network)
// in the order CQuarrowDoc::EnumDirectory lists them. A folder of more entries than
// CurrentTreeLimits allow lists nothing, with error ErrorTooManyEntries. Runs on the calling
// thread.
WalkListing ListForWalk(NetworkServices& network, const ResourceNode& folder,
                        const std::string& path, const WalkListingRequest& request);

// Where a walk's listings of folders, drives and shares come from. A walk without one lists
// them with ListForWalk; the catalog's lister answers from what it remembers instead, and
// remembers what it lists. Called on the walking threads.
class FolderLister {
public:
    virtual ~FolderLister() = default;
    // Lists folder, whose path is path (its node carries none), as ListForWalk does.
    virtual WalkListing List(const ResourceNode& folder, const std::string& path,
                             const WalkListingRequest& request) = 0;
};

// Replaces entry, a file a walk listing holds by name, by its details read through folder, the
// open folder it lies in; leaves it as it is when folder is -1 or the file cannot be read.
void ReadFileDetails(int folder, DirectoryEntry& entry);

} // namespace quarrow
