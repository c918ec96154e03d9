/*
 * Keeps the process-wide tree limits in two atomics that any thread may set or read.
 */
#include "platform/TreeLimits.h"

#include <atomic>

namespace quarrow {
namespace {

std::atomic<uint32_t> depthLimit{TreeLimits::DefaultDepth};
std::atomic<uint32_t> entriesLimit{TreeLimits::DefaultEntries};

} // namespace

void SetTreeLimits(TreeLimits limits) {
    // Each limit is stored on its own, so a reader running during SetTreeLimits may see the new
    // depth with the old entries bound.
    depthLimit.store(limits.depth, std::memory_order_relaxed);
    entriesLimit.store(limits.entries, std::memory_order_relaxed);
}

TreeLimits CurrentTreeLimits() {
    return TreeLimits{depthLimit.load(std::memory_order_relaxed),
                      entriesLimit.load(std::memory_order_relaxed)};
}

} // namespace quarrow
