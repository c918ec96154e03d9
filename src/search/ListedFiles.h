#pragma once

#include "platform/DirectoryListing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// The files of one listed folder as a walk keeps them until it visits them: the names back to
// back in one text and, when the listing read them, each file's details. A folder's files wait
// while everything below its sub-folders is walked, at every level of every worker's walk, so
// they take a few allocations instead of an entry (and often a name) each.
class ListedFiles {
public:
    // Appends the file entry, with its details when withDetails, else by name alone. Every
    // file of one listing is added the same way.
    void Add(const DirectoryEntry& entry, bool withDetails);
    // Appends a file by name alone.
    void AddName(std::string_view name) {
        names_.append(name);
        ends_.push_back(names_.size());
    }
    // Makes room for as many more files, whose names take nameBytes together: a listing that
    // knows its files takes no more memory than they need.
    void Reserve(size_t files, size_t nameBytes, bool withDetails);
    [[nodiscard]] size_t Size() const { return ends_.size(); }
    [[nodiscard]] bool Empty() const { return ends_.empty(); }
    [[nodiscard]] std::string_view Name(size_t index) const {
        const size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(names_).substr(start, ends_[index] - start);
    }
    // The file at index as an entry: its name, and the details it was added with.
    [[nodiscard]] DirectoryEntry Entry(size_t index) const;

private:
    // What a file entry carries beyond its name and the file system it is on.
    struct Details {
        uint64_t size = 0;
        uint32_t attributes = 0;
        bool hasCreated = false;
        timespec created{};
        timespec accessed{};
        timespec modified{};
    };

    std::string names_;
    std::vector<size_t> ends_;     // where each name ends in names_
    std::vector<Details> details_; // one per file, or none when added by name
};

} // namespace quarrow
