#pragma once

#include "search/ResultPathList.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarrow {

// Identifies one item of the result tree: a container (work area, drive, network container,
// server, share, folder) or a file. Stable until the tree is emptied.
struct ResultItemId {
    uint32_t value = 0;
    static constexpr uint32_t FileBit = 0x80000000u;
    [[nodiscard]] bool IsFile() const { return (value & FileBit) != 0; }
    [[nodiscard]] uint32_t Index() const { return value & ~FileBit; }
    bool operator==(const ResultItemId&) const = default;
};

// What the views show of one item.
struct ResultItemData {
    ResultItemId id;
    NodeKind kind = NodeKind::File;
    std::string name;
    std::string path;
    uint64_t size = 0;    // a file's size, or the sum of the files inserted below a container
    bool hasSize = false; // containers show no size until a file is inserted below them
    std::string sizeText;
    std::string typeText;
    size_t childCount = 0;
};

// What changed since the last TakeChanges, for a view that mirrors the tree.
struct ResultTreeChanges {
    uint64_t generation = 0;           // grows at every ClearResults
    std::vector<ResultItemId> added;   // in insertion order; parents before children
    std::vector<ResultItemId> resized; // containers whose sums changed
    std::vector<ResultItemId>
        expanded; // containers that got a new child while "expand when found" was on
};

// The merged results of every search and disk-usage run since the tree was last emptied: one
// item per distinct container on the way to a file, one item per reported file, sums of the
// file sizes at every level. All operations take the tree's one lock briefly and may run on
// any thread: the walks insert while a view reads and the user empties or sorts.
//
// Memory: containers keep the reported node copy; files keep only what the views show and
// sort by (name, size, read-only flag, modification time), and give their whole chain back
// on demand.
class ResultTree {
public:
    static constexpr ResultItemId Root{0};

    ResultTree();
    ~ResultTree();
    ResultTree(const ResultTree&) = delete;
    ResultTree& operator=(const ResultTree&) = delete;

    // Merges one reported chain: the levels below the Desktop that are already shown are
    // reused (a node is the same when SameNode says so), the others are added, and the file's
    // size is added to every level above it. A file is never merged with another.
    void AddSearchResult(const ResultPathList& list, bool expandOnFound);
    // Empties the tree; reports arriving afterwards start a new one.
    void ClearResults();
    [[nodiscard]] bool Empty() const;

    [[nodiscard]] size_t ChildCount(ResultItemId parent) const;
    [[nodiscard]] ResultItemId Child(ResultItemId parent, size_t row) const;
    [[nodiscard]] ResultItemId Parent(ResultItemId item) const;
    [[nodiscard]] size_t RowOf(ResultItemId item) const;
    [[nodiscard]] ResultItemData Data(ResultItemId item) const;
    // The chain of an item: the item's node, then every node above it up to the Desktop.
    [[nodiscard]] ResultPathList PathList(ResultItemId item) const;

    // Sorts the children of every item by a column: 0 name, 1 size, 2 modification time.
    void Sort(int column, bool ascending);

    // Visits every item depth first in tree order with its depth (top-level items at 0).
    void Visit(const std::function<void(const ResultItemData&, int depth)>& visitor) const;

    // Writes the path of every file result, each followed by CR LF, depth first in tree order;
    // false with errno set when a write fails.
    bool WriteResults(std::FILE* file) const;

    // Turns on the recording of changes for TakeChanges.
    void TrackChanges(bool on);
    ResultTreeChanges TakeChanges();

private:
    struct Container;
    struct File;

    uint32_t FindOrAddContainer(uint32_t parent, const std::shared_ptr<const ChainLink>& link,
                                bool expandOnFound);
    void AddFile(uint32_t parent, const ResourceNode& file, bool expandOnFound);
    void AddToSums(uint32_t container, uint64_t size);
    void NoteChild(uint32_t parent, bool expandOnFound);
    ResultItemData DataLocked(ResultItemId item) const;
    std::string_view NameLocked(ResultItemId item) const;
    int CompareLocked(ResultItemId a, ResultItemId b, int column) const;
    std::string PathLocked(ResultItemId item) const;

    mutable std::mutex lock_;           // the result tree lock: guards everything below
    std::vector<Container> containers_; // [0] is the invisible root
    std::vector<File> files_;
    std::string names_; // the names of the file items, back to back
    bool trackChanges_ = false;
    ResultTreeChanges changes_;
};

} // namespace quarrow
