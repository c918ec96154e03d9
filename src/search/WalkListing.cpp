#include "search/WalkListing.h"

#include "platform/NetworkServices.h"
#include "platform/TreeLimits.h"
#include "resources/EntryNodes.h"
#include "resources/QuarrowDoc.h"

#include <dirent.h>

namespace quarrow {
namespace {

// Keeps a listed local file as the request wants it: whole too, and for the walk sized for
// disk usage and held with its details only when they were read.
void AddLocalFile(DirectoryEntry& entry, const WalkListingRequest& request, WalkListing& listing) {
    if (request.whole != nullptr)
        request.whole->Add(entry, entry.name);
    if ((request.mode & ListFiles) == 0)
        return;
    const bool withDetails = request.statFiles || (request.whole != nullptr);
    if (withDetails && request.measure != nullptr)
        request.measure->Apply(entry);
    listing.files.Add(entry, withDetails);
}

// Adds a sub-folder the walk may enter, as its name and attributes alone: its times come with
// its own listing.
void AddLocalFolder(const ResourceNode& folder, std::string_view name, uint32_t attributes,
                    const WalkListingRequest& request, WalkListing& listing) {
    DirectoryEntry entry;
    entry.name = name;
    entry.attributes = attributes;
    if (request.whole != nullptr)
        request.whole->Add(entry, name);
    if ((request.mode & ListDirectories) == 0)
        return;
    listing.folders.push_back(PathlessFolderNodeOf(folder, entry));
    listing.folders.back()->flags &= ~HasTimes;
}

void ListNetworkFolder(NetworkServices& network, const ResourceNode& folder,
                       const std::string& path, const WalkListingRequest& request,
                       WalkListing& listing) {
    std::vector<DirectoryEntry> entries;
    if (!network.ReadFolder(path, entries, listing.error))
        return;
    listing.fileDetailsKnown = true;
    for (DirectoryEntry& entry : entries) {
        if ((entry.attributes & AttrDirectory) != 0) {
            if ((request.mode & ListDirectories) != 0 &&
                !(request.confined && (entry.attributes & AttrReparsePoint) != 0))
                listing.folders.push_back(PathlessFolderNodeOf(folder, entry));
        } else if ((request.mode & ListFiles) != 0) {
            listing.files.Add(entry, true);
        }
    }
}

void ListLocalFolder(const ResourceNode& folder, const std::string& path,
                     const WalkListingRequest& request, WalkListing& listing) {
    UniqueFd open = request.parentFolder >= 0
                        ? OpenDirectoryAt(request.parentFolder, folder.name, listing.error)
                        : OpenDirectory(path, listing.error);
    if (!open.Valid())
        return;
    // The folder's own details and file system come with the open folder, not a lookup.
    listing.detailsKnown = StatEntry(open.Get(), "", listing.details);
    if (listing.detailsKnown)
        listing.device = listing.details.device;
    if (request.confined && request.device && listing.device &&
        *listing.device != *request.device) {
        listing.otherDevice = true;
        return;
    }
    // A whole listing reads every entry, whatever the walk wants of them.
    const bool folders = (request.whole != nullptr) || (request.mode & ListDirectories) != 0;
    const bool files = (request.whole != nullptr) || (request.mode & ListFiles) != 0;
    FolderNames names;
    // A listing cut off part-way keeps what was read; one too long is refused whole.
    listing.cutShort =
        !ReadFolderNames(open.Get(), names, listing.error, CurrentTreeLimits().entries);
    if (listing.cutShort && listing.error == ErrorTooManyEntries)
        return;
    listing.error = 0;
    // Room for what is kept, taken once: links are counted as files until they are looked up.
    size_t folderCount = 0;
    size_t folderBytes = 0;
    for (size_t i = 0; i < names.Size(); ++i) {
        if (names.Type(i) == DT_DIR) {
            ++folderCount;
            folderBytes += names.Name(i).size();
        }
    }
    if ((request.mode & ListDirectories) != 0)
        listing.folders.reserve(folderCount);
    if (request.whole != nullptr) {
        request.whole->Clear();
        request.whole->Reserve(names.Size(), names.NameBytes());
    }
    if ((request.mode & ListFiles) != 0)
        listing.files.Reserve(names.Size() - folderCount, names.NameBytes() - folderBytes,
                              request.statFiles || (request.whole != nullptr));
    DirectoryEntry entry; // its name keeps its room from one file to the next
    for (size_t i = 0; i < names.Size(); ++i) {
        const std::string_view name = names.Name(i);
        const unsigned char type = names.Type(i);
        // The type that comes with the name decides without a lookup, except for links and
        // file systems that do not tell.
        if (type == DT_DIR) {
            if (folders)
                AddLocalFolder(folder, name,
                               AttrDirectory | (name.front() == '.' ? AttrHidden : 0u), request,
                               listing);
            continue;
        }
        if (type != DT_LNK && type != DT_UNKNOWN) {
            if (!files)
                continue;
            if (!request.statFiles && request.whole == nullptr) {
                listing.files.AddName(name);
                continue;
            }
            if (!StatEntry(open.Get(), name.data(), entry))
                entry = DirectoryEntry{.name = std::string(name)};
            AddLocalFile(entry, request, listing);
            continue;
        }
        if (!StatEntry(open.Get(), name.data(), entry))
            continue; // vanished since the listing
        if ((entry.attributes & AttrDirectory) != 0) {
            if (!folders || (request.confined && (entry.attributes & AttrReparsePoint) != 0))
                continue;
            // A whole listing keeps a sub-folder as it keeps every other one.
            if (request.whole != nullptr)
                AddLocalFolder(folder, name, entry.attributes, request, listing);
            else
                listing.folders.push_back(PathlessFolderNodeOf(folder, entry));
        } else if (files) {
            AddLocalFile(entry, request, listing);
        }
    }
    listing.fileDetailsKnown = request.statFiles || (request.whole != nullptr);
    listing.folder = std::move(open);
}

} // namespace

WalkListing ListForWalk(NetworkServices& network, const ResourceNode& folder,
                        const std::string& path, const WalkListingRequest& request) {
    WalkListing listing;
    if (path.starts_with("//"))
        ListNetworkFolder(network, folder, path, request, listing);
    else
        ListLocalFolder(folder, path, request, listing);
    return listing;
}

void WholeListing::Trim(size_t entries) {
    if (entries_.capacity() > entries)
        *this = WholeListing();
}

void WholeListing::Add(const DirectoryEntry& entry, std::string_view name) {
    names_.append(name);
    ends_.push_back(names_.size());
    // Field by field: the entry's own name stays where it is.
    DirectoryEntry& kept = entries_.emplace_back();
    kept.attributes = entry.attributes;
    if ((entry.attributes & AttrDirectory) != 0)
        return;
    kept.size = entry.size;
    kept.device = entry.device;
    kept.allocated = entry.allocated;
    kept.inode = entry.inode;
    kept.links = entry.links;
    kept.hasCreated = entry.hasCreated;
    kept.created = entry.created;
    kept.accessed = entry.accessed;
    kept.modified = entry.modified;
}

void ReadFileDetails(int folder, DirectoryEntry& entry) {
    DirectoryEntry details;
    if (folder >= 0 && StatEntry(folder, entry.name.c_str(), details))
        entry = std::move(details);
}

} // namespace quarrow
