#pragma once

#include "resources/ResourceNode.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quarrow {

// A node copy in a reported chain, linked to the copy of the node above it. Reports from one
// folder share the copies of that folder and everything above it, so a chain costs one node
// per report, not one per level. Immutable once made; its node's parent points at above's node.
//
// A folder below another folder may keep an empty path (the walk's do): its path is above's
// path, its name and a '/', which PathOf puts together. So a chain takes memory linear in its
// depth, not in the sum of its levels' paths; the reported node (element 0) always carries its
// whole path. A chain is freed level by level in a loop, never by a recursion as deep as the chain.
struct ChainLink {
    ChainLink() = default;
    ChainLink(const ChainLink&) = delete;
    ChainLink& operator=(const ChainLink&) = delete;
    ~ChainLink();

    ResourceNode node;
    std::shared_ptr<const ChainLink> above; // null at the top of the chain
    size_t level = 0;                       // the links above this one
};

// The path of the node of link, put together from the nearest link above that keeps its own.
std::string PathOf(const ChainLink& link);

// A copy of the chain that leads to one reported node: element 0 is the reported node, element
// 1 its parent, and so on up to a node without a parent (the Desktop). Each element's parent
// is the next element. Cheap to copy and move; whoever receives it may keep it.
class ResultPathList {
public:
    ResultPathList() = default;
    explicit ResultPathList(std::shared_ptr<const ChainLink> first) : first_(std::move(first)) {}

    // Links a copy of node above the given chain, for use as the chain of the nodes below it.
    static std::shared_ptr<const ChainLink> Link(const ResourceNode& node,
                                                 std::shared_ptr<const ChainLink> above);

    [[nodiscard]] bool Empty() const { return first_ == nullptr; }
    [[nodiscard]] size_t Size() const { return first_ ? first_->level + 1 : 0; }
    // The reported node.
    [[nodiscard]] const ResourceNode& Front() const { return first_->node; }
    [[nodiscard]] const std::shared_ptr<const ChainLink>& First() const { return first_; }

    // Iterates from the reported node up to the top.
    class Iterator {
    public:
        explicit Iterator(const ChainLink* link) : link_(link) {}
        const ResourceNode& operator*() const { return link_->node; }
        const ResourceNode* operator->() const { return &link_->node; }
        Iterator& operator++() {
            link_ = link_->above.get();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const ChainLink* link_;
    };
    [[nodiscard]] Iterator begin() const { return Iterator(first_.get()); }
    [[nodiscard]] Iterator end() const { return Iterator(nullptr); }

private:
    std::shared_ptr<const ChainLink> first_;
};

} // namespace quarrow
