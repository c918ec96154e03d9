/*
 * Sizes a run's listed local files, counting a hard-linked file only at the first name met,
 * through a lock-guarded set the workers share.
 */
#include "search/DiskUsageMeasure.h"

namespace quarrow {

bool LinkedFiles::FirstMeeting(uint64_t device, uint64_t inode) {
    std::lock_guard guard(lock_);
    // insert's second member is false when the identity is already present.
    return met_.insert(Identity{device, inode}).second;
}

void LinkedFiles::Clear() {
    std::lock_guard guard(lock_);
    met_ = {};
}

void DiskUsageMeasure::Apply(DirectoryEntry& file) const {
    if (file.inode == 0)
        return; // not read from a local file system
    if (file.links > 1 && linked != nullptr && !linked->FirstMeeting(file.device, file.inode)) {
        file.size = 0;
        return;
    }
    if (size == DiskUsageSize::Allocated)
        file.size = file.allocated;
}

} // namespace quarrow
