#pragma once

#include "search/ResultPathList.h"
#include "search/ResultTreeRecords.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarrow {

struct ResultTreeSnapshot;

// Identifies one item of the result tree: a container (work area, drive, network container,
// server, share, folder) or a file. Stable until the tree is emptied or the item removed; never
// handed out again for another item.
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
    uint64_t size = 0;       // a file's size, or the sum of the files inserted below a container
    uint64_t parentSize = 0; // the parent's sum; for a top-level item, the sum of all of them
    bool hasSize = false;    // containers show no size until a file is inserted below them
    std::string sizeText;
    std::string typeText;
    size_t childCount = 0;
};

// What changed since the last TakeChanges, for a view that mirrors the tree.
struct ResultTreeChanges {
    uint64_t generation = 0;           // grows at every ClearResults
    std::vector<ResultItemId> added;   // in insertion order; parents before children
    std::vector<ResultItemId> resized; // containers whose sums changed, files whose size did
    // Items taken out, each with everything below it (not listed); their ids read as gone.
    std::vector<ResultItemId> removed;
    std::vector<ResultItemId>
        expanded; // containers that got a new child while "expand when found" was on
};

// One folder as a fresh listing found it, for ResultTree::ApplyFolder.
struct FolderState {
    ResultPathList folder;            // the folder's chain: the folder is its reported node
    bool gone = false;                // the folder is no more: it goes with everything below it
    std::vector<ResourceNode> files;  // the files in it that the run reports, with their details
    std::vector<std::string> folders; // the names of its sub-folders
};

// The merged results of every search and disk-usage run since the tree was last emptied: one
// item per distinct container on the way to a file, one item per reported file, sums of the
// file sizes at every level. All operations take the tree's one lock briefly and may run on
// any thread: the walks insert while a view reads and the user empties or sorts.
//
// Memory: items keep only what the views show and sort by (a file: name, size, attributes,
// modification time; a container also its kind and, where it cannot be derived from its
// parent's, its path and comment) and give their whole chain back on demand. A file is a
// record of its name and those fields in as few bytes as their values take (FileRecords) and
// its id in its folder's children: its name and about 14 bytes. A container is 64 bytes and
// its name, with what few containers need (their own path, a comment, an index of many
// sub-containers) behind one pointer. The tree holds up to 2^31 - 1 containers and as many
// files, 4 GiB of files' records and as much of names; reports past that are left out.
// Taking a folder's current state (ApplyFolder) leaves the records of removed items unused,
// notes them in a bit per item, and keeps the new fields of a changed file beside its record:
// the memory of a live tree grows with its changes, not with its size.
class ResultTree {
public:
    static constexpr ResultItemId Root{0};

    ResultTree();
    ~ResultTree();
    ResultTree(const ResultTree&) = delete;
    ResultTree& operator=(const ResultTree&) = delete;

    // Merges one reported chain: the levels below the Desktop that are already shown are
    // reused (a node is the same when SameNode says so), the others are added, and the file's
    // size is added to every level above it. A file already listed in its folder by an
    // earlier run is left out.
    void AddSearchResult(const ResultPathList& list, bool expandOnFound);
    // Merges several chains at once, under one lock.
    void AddSearchResults(const std::vector<ResultPathList>& lists, bool expandOnFound);
    // Starts a run (a search or disk-usage run): files that earlier runs added are not added
    // again under the same folder, so that every sum counts each file once.
    void BeginRun();
    // Empties the tree; reports arriving afterwards start a new one.
    void ClearResults();
    // Which tree and which run of it: a state read under one stamp applies under it alone.
    struct Stamp {
        uint64_t generation = 0; // grows at every ClearResults
        uint32_t runs = 0;       // counts BeginRun calls
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] Stamp CurrentStamp() const;
    enum class Applied { Changed, Unchanged, Outdated };
    // Makes the folder's items what a fresh listing of it found, unless the tree was emptied
    // or a run began since stamp (Outdated: a run may be adding to the folder, and it adds
    // each file once only where it knows what came before it): files no longer there are removed,
    // files whose size, time or attributes changed take the new ones, new files are added (with the
    // containers above them where the folder was not shown), sub-folders no longer there are
    // removed with everything below them, and a container left without items goes too, as a run
    // would not have shown it. The sums above follow. Removed ids are never handed out again and
    // read as an id from before an emptying does.
    Applied ApplyFolder(const FolderState& state, Stamp stamp);
    [[nodiscard]] bool Empty() const;

    // Reading: an id from before the last ClearResults (or out of range) reads as the root,
    // empty data or an empty chain.
    [[nodiscard]] size_t ChildCount(ResultItemId parent) const;
    [[nodiscard]] ResultItemId Child(ResultItemId parent, size_t row) const;
    [[nodiscard]] ResultItemId Parent(ResultItemId item) const;
    [[nodiscard]] size_t RowOf(ResultItemId item) const;
    [[nodiscard]] ResultItemData Data(ResultItemId item) const;
    // Data without the path, which takes a walk up the chain to build and which a view
    // painting a row does not need.
    [[nodiscard]] ResultItemData ShownData(ResultItemId item) const;
    // The chain of an item: the item's node, then every node above it up to the Desktop; a
    // folder above the item whose path follows from its parent's carries none (see ChainLink).
    [[nodiscard]] ResultPathList PathList(ResultItemId item) const;
    // Just the name, for a picture that labels a few of many items.
    [[nodiscard]] std::string Name(ResultItemId item) const;

    // Grows whenever items or sums change (and when the tree is emptied); read without the
    // lock, so that a picture of the tree can tell cheaply whether it is out of date.
    [[nodiscard]] uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
    // A copy of the structure and sums for a picture of the tree (ResultTreeSnapshot), taken
    // under the lock in slices, given up in between: items added meanwhile are left out (and
    // the copy's sums are of what it holds), an emptying meanwhile starts the copy over.
    [[nodiscard]] ResultTreeSnapshot TakeSnapshot() const;

    // Sorts the children of every item by a column: 0 name, 1 size, 2 modification time. It
    // takes the lock for one item's children at a time, so it may run on a thread of its own
    // beside readers; items added meanwhile are sorted when their parent's turn comes.
    void Sort(int column, bool ascending);
    // Containers and files, the root not counted.
    [[nodiscard]] size_t ItemCount() const;

    // Visits every item depth first in tree order with its depth (top-level items at 0), down
    // to maxDepth (negative: all); the data carries no path.
    void Visit(const std::function<void(const ResultItemData&, int depth)>& visitor,
               int maxDepth = -1) const;

    // Writes the path of every file result, each followed by CR LF, depth first in tree order;
    // false with errno set when a write fails.
    bool WriteResults(std::FILE* file) const;

    // Turns on the recording of changes for TakeChanges.
    void TrackChanges(bool on);
    ResultTreeChanges TakeChanges();

private:
    struct Container;
    struct Extras;

    void AddSearchResultLocked(const ResultPathList& list, bool expandOnFound);
    uint32_t FindOrAddContainer(uint32_t parent, const ResourceNode& node, bool expandOnFound);
    bool ValidLocked(ResultItemId item) const;
    bool IsSameNode(uint32_t container, const ResourceNode& node) const;
    Extras& ExtrasOf(Container& container);
    void AddFile(uint32_t parent, const ResourceNode& file, bool expandOnFound);
    void AddToSums(uint32_t container, uint64_t size);
    // Adds the sizes a batch of files deferred for one folder to every level above it.
    void FlushDeferredSums();
    void NoteChild(uint32_t parent, bool expandOnFound);
    // The container below parent that is node; 0 for none. siblings counts the containers
    // compared on the way, where there is no index.
    uint32_t FindContainer(uint32_t parent, const ResourceNode& node, uint32_t hash,
                           size_t& siblings) const;
    // The container the chain leads to; 0 when the tree does not show it.
    uint32_t FindChain(const ResultPathList& chain) const;
    void SubtractFromSums(uint32_t container, uint64_t size);
    // Takes an item out of its parent's lists, with everything below it, and its size out of
    // the sums above.
    void RemoveItem(ResultItemId item);
    void MarkRemoved(ResultItemId item);
    // Removes container and the containers above it while they hold nothing.
    void RemoveIfEmpty(uint32_t container);
    bool RemovedLocked(ResultItemId item) const;
    ResultItemData DataLocked(ResultItemId item, bool withPath) const;
    std::string_view NameLocked(ResultItemId item) const;
    FileFields FileLocked(uint32_t file) const;
    uint32_t ParentLocked(ResultItemId item) const;
    std::string PathLocked(ResultItemId item) const;
    // Without withPath, the node carries only a path that does not follow from its parent's.
    ResourceNode NodeLocked(ResultItemId item, bool withPath) const;

    mutable std::mutex lock_;          // the result tree lock: guards everything below
    std::deque<Container> containers_; // [0] is the invisible root
    FileRecords files_;
    NameRecords names_; // of the containers
    // The chain above the last reported file and the container it ended in: the files of one
    // folder arrive together and share that chain, so most reports skip the lookup from the
    // top. Holding the chain keeps its address from being reused.
    std::shared_ptr<const ChainLink> lastParentLink_;
    uint32_t lastParent_ = 0;
    // In a batch, the files of one folder add their sizes to the levels above it once, as a
    // total: the folder, its total, and whether any file was added since the last flush.
    bool deferSums_ = false;
    uint32_t deferredFolder_ = 0;
    uint64_t deferredSize_ = 0;
    bool deferredAny_ = false;
    // The levels of lastParentLink_'s chain below the Desktop, top first, with their
    // containers. lastParentLink_ keeps those links alive, so a link of a new chain that is one
    // of them is the same node at the same level: its container needs no search.
    std::vector<std::pair<const ChainLink*, uint32_t>> lastChain_;
    // Items removed since the tree was last emptied, by index; sized at the first removal.
    std::vector<bool> removedContainers_;
    std::vector<bool> removedFiles_;
    size_t removedItems_ = 0;
    // The fields of files that changed after their record was written, which stays as it is.
    struct ChangedFile {
        uint32_t attributes = 0;
        NodeTime modified;
        uint64_t size = 0;
    };
    std::unordered_map<uint32_t, ChangedFile> changedFiles_;
    uint32_t run_ = 0; // counts BeginRun calls
    // The run of containers that ApplyFolder made or added to: a run that lists them again
    // looks for each file among those they hold, whenever it began.
    static constexpr uint32_t OutsideRuns = UINT32_MAX;
    bool applyingFolder_ = false;
    std::atomic<uint64_t> revision_{0}; // written under the lock, read without it
    bool trackChanges_ = false;
    ResultTreeChanges changes_;
};

} // namespace quarrow
