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

// The names of one open folder as ReadFolderNames reads them, each with the d_type that came
// with it (DT_UNKNOWN when the file system does not say). They lie back to back in one text,
// each followed by a NUL so that it goes to the system as it is: a folder's names cost a few
// allocations rather than one for every name too long to fit in a string of its own.
class FolderNames {
public:
    [[nodiscard]] size_t Size() const { return types_.size(); }
    // The name at index; a NUL follows it in memory.
    [[nodiscard]] std::string_view Name(size_t index) const {
        const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
        return std::string_view(text_).substr(starts_[index], end - 1 - starts_[index]);
    }
    [[nodiscard]] unsigned char Type(size_t index) const { return types_[index]; }
    // The bytes of every name together, NULs left out.
    [[nodiscard]] size_t NameBytes() const { return text_.size() - starts_.size(); }
    void Add(std::string_view name, unsigned char type) {
        starts_.push_back(text_.size());
        text_.append(name);
        text_.push_back('\0');
        types_.push_back(type);
    }
    // Makes room for as many more names, which take textBytes together with their NULs.
    void Reserve(size_t names, size_t textBytes) {
        text_.reserve(text_.size() + textBytes);
        starts_.reserve(starts_.size() + names);
        types_.reserve(types_.size() + names);
    }

private:
    std::string text_;
    std::vector<size_t> starts_; // where each name begins in text_
    std::vector<unsigned char> types_;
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
bool ReadFolderNames(int directoryFd, FolderNames& names, int& error, size_t limit = SIZE_MAX);

// The attributes, size and times of the entry name (NUL-ended) of an open folder (an empty
// name: the folder itself). A symbolic link reports its
// own size and times with AttrReparsePoint, and AttrDirectory when it leads to a folder.
bool StatEntry(int directoryFd, const char* name, DirectoryEntry& out);

// Lists a folder with metadata: false (error set) when it cannot be opened, or holds more
// entries than CurrentTreeLimits allow.
bool ReadFolder(std::string_view path, std::vector<DirectoryEntry>& entries, int& error);

} // namespace quarrow

namespace quarrow {

// The metadata of the file or folder at path, as its parent folder lists it (the root counts
// as a folder). False (error set) when it does not exist or cannot be reached.
bool StatPath(std::string_view path, DirectoryEntry& out, int& error);

} // namespace quarrow
