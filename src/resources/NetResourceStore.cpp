/*
 * Copies each description onto the heap under a lock, so returned pointers stay valid as the
 * vector grows.
 */
#include "resources/NetResourceStore.h"

namespace quarrow {

const NetResourceCopy* NetResourceStore::Keep(const NetResource& resource) {
    auto copy = std::make_unique<NetResourceCopy>(resource);
    const NetResourceCopy* kept = copy.get();
    std::lock_guard guard(lock_);
    copies_.push_back(std::move(copy));
    return kept;
}

} // namespace quarrow
