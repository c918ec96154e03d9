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
#include <vector>

namespace quarrow {

class NetworkServices;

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
    // Puts a local folder's files in WalkListing::wholeFiles with every detail read (blocks,
    // inode and links too) instead of in files, for a listing that is kept as it is.
    bool wholeFiles = false;
};

// A folder's children as a search walk wants them: the sub-folders as nodes without their paths
// (the walk keeps one path for its whole chain), the files
// by name only unless the listing carried their details anyway (network listings do). The walk
// reads a file's details only when it reports the file, so a search costs one listing per
// folder.
struct WalkListing {
    std::vector<std::unique_ptr<ResourceNode>> folders; // without times until listed in turn
    ListedFiles files;
    std::vector<DirectoryEntry> wholeFiles; // what WalkListingRequest::wholeFiles asked for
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
