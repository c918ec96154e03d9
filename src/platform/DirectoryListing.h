#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// File attribute bits of a listed entry.
enum FileAttributes : uint32_t {
    AttrReadOnly = 0x01,      // no write permission for anyone
    AttrHidden = 0x02,        // the name starts with a dot
    AttrDirectory = 0x10,     // a folder, or a symbolic link to one
    AttrReparsePoint = 0x400, // a symbolic link
};

// One entry of a folder with what the folder enumerator needs of it.
struct DirectoryEntry {
    std::string name;
    uint32_t attributes = 0; // FileAttributes
    uint64_t size = 0;
    uint64_t device = 0; // the file system the entry lives on
    // Local entries: the space the file takes on its disk (blocks of 512 bytes), and what
    // tells its names apart from another file's (several names of one file share an inode).
    uint64_t allocated = 0;
    uint64_t inode = 0;
    uint32_t links = 0;
    bool hasCreated = false; // not every file system keeps a birth time
    timespec created{};
    timespec accessed{};
    timespec modified{};
};

// A name as readdir gives it, with its d_type (DT_UNKNOWN when the file system does not say).
struct DirectoryName {
    std::string name;
    unsigned char type = 0;
};

// Opens a folder for listing, following symbolic links, without ever blocking on a FIFO or a
// device (only folders open). Paths longer than PATH_MAX are opened piece by piece. On failure
// the result is invalid and error holds the errno value.
UniqueFd OpenDirectory(std::string_view path, int& error);
// Opens the folder name inside the open folder parent, as OpenDirectory does.
UniqueFd OpenDirectoryAt(int parent, const std::string& name, int& error);

// The names of an open folder in the file system's order, "." and ".." left out. Reads from
// the descriptor's position on; returns false (error set) when reading failed part-way,
// keeping what was read. A folder of more than limit names is refused whole: false, no names,
// error ErrorTooManyEntries.
bool ReadFolderNames(int directoryFd, std::vector<DirectoryName>& names, int& error,
                     size_t limit = SIZE_MAX);

// The attributes, size and times of one entry of an open folder (an empty name: the folder
// itself). A symbolic link reports its
// own size and times with AttrReparsePoint, and AttrDirectory when it leads to a folder.
bool StatEntry(int directoryFd, const DirectoryName& entry, DirectoryEntry& out);

// Lists a folder with metadata: false (error set) when it cannot be opened, or holds more
// entries than CurrentTreeLimits allow.
bool ReadFolder(std::string_view path, std::vector<DirectoryEntry>& entries, int& error);

} // namespace quarrow

namespace quarrow {

// The metadata of the file or folder at path, as its parent folder lists it (the root counts
// as a folder). False (error set) when it does not exist or cannot be reached.
bool StatPath(std::string_view path, DirectoryEntry& out, int& error);

} // namespace quarrow
