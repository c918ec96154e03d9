#pragma once

#include "platform/DirectoryListing.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// One folder of an indexed place as the catalog remembers it: the entries a complete listing
// gave (sub-folders and files, with their details), when it was read, and the folder's own
// modification time then, so that a later check can tell whether the listing changed.
struct CatalogFolder {
    std::string path;    // the folder's path as its node carries it, ending with '/'
    int64_t readAt = 0;  // when the listing was read, in seconds since 1970 (UTC)
    timespec modified{}; // the folder's own modification time at that moment
    std::vector<DirectoryEntry> entries; // without device numbers, which a reboot may change
};

// The entries of a folder packed into one value for the catalog's file, and back. The packing
// starts with its own version, so that a reader refuses what it does not know instead of
// misreading it.
std::string PackEntries(const std::vector<DirectoryEntry>& entries);
// The entries packed in text; nothing when the text is damaged or of an unknown version.
std::optional<std::vector<DirectoryEntry>> UnpackEntries(std::string_view text);

} // namespace quarrow
