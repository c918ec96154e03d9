#pragma once

#include "resources/NetResourceCopy.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quarrow {

// The network resource descriptions that container nodes point at (ResourceNode::netResource).
// Nodes anywhere may hold such a pointer and copies of nodes keep it, so every description is
// kept until the store goes, and never changes. Any thread.
class NetResourceStore {
public:
    // A deep copy of resource, kept for the store's life.
    const NetResourceCopy* Keep(const NetResource& resource);

private:
    std::mutex lock_; // guards copies_
    std::vector<std::unique_ptr<NetResourceCopy>> copies_;
};

} // namespace quarrow
