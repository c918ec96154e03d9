#pragma once

#include "catalog/CatalogFolder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// What the catalog remembers, in memory, for the walks that answer from it: each folder's
// listing kept packed as the file keeps it, unpacked only when a walk lists the folder.
// Thread-safe: walks read it while others put newer listings in.
class CatalogIndex {
public:
    using Folder = PackedFolder;

    // Sums over the folders of one tree.
    struct Totals {
        uint64_t folders = 0;
        uint64_t files = 0;
        uint64_t bytes = 0;     // the files' sizes
        int64_t oldestRead = 0; // the oldest listing's time; 0 when there is none
    };

    // The remembered folder at path; null when there is none.
    [[nodiscard]] std::shared_ptr<const Folder> Find(std::string_view path) const;
    void Put(const CatalogFolder& folder);
    // A folder packed already, which the caller may share further (with the writer).
    void Put(const std::string& path, std::shared_ptr<const Folder> folder);
    void Put(std::vector<CatalogFolder> folders);
    // A folder whose entries come packed already (folder's own entries are ignored).
    void PutPacked(const CatalogFolder& folder, std::string_view entries);
    // Forgets the folder at path and everything below it.
    void ForgetTree(std::string_view path);
    [[nodiscard]] Totals TotalsOf(std::string_view top) const;
    // The paths of the folders remembered at top and below it that were entered (not those on
    // another file system), in byte order.
    [[nodiscard]] std::vector<std::string> EnteredFolders(std::string_view top) const;

private:
    mutable std::shared_mutex lock_; // guards folders_
    // By path, so that a tree is one range.
    std::map<std::string, std::shared_ptr<const Folder>, std::less<>> folders_;
};

} // namespace quarrow
