#pragma once

#include "platform/DirectoryListing.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// One folder of an indexed place as the catalog remembers it: the entries a complete listing
// gave (sub-folders by name and attributes, files with their details), when it was read, and
// the folder's own details then (its modification time tells a later check whether the listing
// changed). A file's device number is kept only when it has several names, which disk usage
// counts once by device and inode.
struct CatalogFolder {
    std::string path;   // the folder's path as its node carries it, ending with '/'
    int64_t readAt = 0; // when the listing was read, in seconds since 1970 (UTC)
    // Another file system is mounted there: a walk reports the folder but does not enter it,
    // so it has no entries.
    bool otherDevice = false;
    DirectoryEntry details; // the folder's own attributes and times; its name is not kept
    std::vector<DirectoryEntry> entries;
};

// A folder as the catalog keeps it in memory and writes it to its file: its entries packed once
// (PackEntries), then shared by the walks that answer from it and the writer.
struct PackedFolder {
    int64_t readAt = 0;
    bool otherDevice = false;
    DirectoryEntry details;
    std::string entries;
};

// A packed folder with its path, as the writer queues it.
struct PackedFolderAt {
    std::string path;
    std::shared_ptr<const PackedFolder> folder;
};

// The entries of a folder packed into one value for the catalog's file, and back. The packing
// starts with its own version, so that a reader refuses what it does not know instead of
// misreading it.
std::string PackEntries(const std::vector<DirectoryEntry>& entries);
// The entries packed in text; nothing when the text is damaged or of an unknown version.
std::optional<std::vector<DirectoryEntry>> UnpackEntries(std::string_view text);
// The files among the entries packed in text, counted and their sizes summed without unpacking
// them; nothing when UnpackEntries would refuse the text.
struct PackedFileTotals {
    uint64_t files = 0;
    uint64_t bytes = 0;
};
std::optional<PackedFileTotals> FileTotalsOf(std::string_view text);
// Packs a folder's entries one by one into what PackEntries gives, for entries that are not
// gathered in one vector.
class EntryPacker {
public:
    // count: how many entries will be added; nameBytes: the length of their names together.
    // room: a text whose memory the packing may reuse (what a former Take gave).
    EntryPacker(size_t count, size_t nameBytes, std::string room = {});
    // Adds entry under name (a sub-folder is kept by its name and attributes alone).
    void Add(const DirectoryEntry& entry, std::string_view name);
    // The packing, once the count of entries given at the start has been added.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// The same for a folder's own details (a nameless entry).
std::string PackDetails(const DirectoryEntry& details);
std::optional<DirectoryEntry> UnpackDetails(std::string_view text);

} // namespace quarrow
