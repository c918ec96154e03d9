#pragma once

#include "search/ResultTree.h"

#include <cstdint>
#include <vector>

namespace quarrow {

// One item of a ResultTreeSnapshot.
struct SnapshotNode {
    ResultItemId id;         // the item in the tree it was copied from
    uint32_t parent = 0;     // index of the parent node; the root's is 0, itself
    uint32_t firstChild = 0; // the children are nodes [firstChild, firstChild + childCount)
    uint32_t childCount = 0;
    // A file's type: a hash of its extension (as ExtensionOf gives it), the same for the same
    // extension in every run; 0 for a file without one and for containers.
    uint32_t typeKey = 0;
    uint64_t size = 0; // a file's size, or the sum of the files below a container in the copy
    [[nodiscard]] bool IsFile() const { return id.IsFile(); }
};

// What a picture of the result tree needs of it, copied in one short hold of the tree's lock
// so that laying it out takes no lock at all: sizes, kinds, file types and parent links of
// every item, in breadth-first order so that the children of an item sit side by side. Names
// stay in the tree (ResultTree::Name) and are read for the few items a picture labels.
// Immutable once taken; any thread may read it.
struct ResultTreeSnapshot {
    static constexpr uint32_t NoNode = UINT32_MAX;

    std::vector<SnapshotNode> nodes; // [0] is the tree's invisible root
    // The node of each tree item by its index, NoNode for none.
    std::vector<uint32_t> containerNodes;
    std::vector<uint32_t> fileNodes;
    uint64_t generation = 0; // the tree's emptying count when taken: ids of another are void
    uint64_t revision = 0;   // ResultTree::Revision when taken

    // The node of an item, NoNode when the snapshot does not hold it.
    [[nodiscard]] uint32_t NodeOf(ResultItemId id) const {
        const std::vector<uint32_t>& table = id.IsFile() ? fileNodes : containerNodes;
        return id.Index() < table.size() ? table[id.Index()] : NoNode;
    }
};

} // namespace quarrow
