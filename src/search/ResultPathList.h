#pragma once

#include "resources/ResourceNode.h"

#include <cstddef>
#include <memory>

namespace quarrow {

// A node copy in a reported chain, linked to the copy of the node above it. Reports from one
// folder share the copies of that folder and everything above it, so a chain costs one node
// per report, not one per level. Immutable once made; its node's parent points at above's node.
struct ChainLink {
    ResourceNode node;
    std::shared_ptr<const ChainLink> above; // null at the top of the chain
};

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
    [[nodiscard]] size_t Size() const;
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
