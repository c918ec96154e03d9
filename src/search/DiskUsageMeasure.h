#pragma once

#include "platform/DirectoryListing.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace quarrow {

// What disk usage counts for a file: its apparent size (the bytes it holds), or the space
// allocated for it on its disk (less for a sparse file, rounded up to whole blocks otherwise).
enum class DiskUsageSize { Apparent, Allocated };

// The local files of several names (hard links) one disk-usage run has met, so that each counts
// once, at the first name met. Only files with more than one link are remembered, so memory
// grows with those alone. Every worker of the run calls it at once.
class LinkedFiles {
public:
    // True the first time the run meets the file of this device and inode.
    bool FirstMeeting(uint64_t device, uint64_t inode);
    // Forgets every file: a new run counts them again.
    void Clear();

private:
    struct Identity {
        uint64_t device;
        uint64_t inode;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& identity) const {
            return std::hash<uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ULL ^ identity.device);
        }
    };
    std::mutex lock_; // guards met_
    std::unordered_set<Identity, IdentityHash> met_;
};

// How one disk-usage run sizes the files its walks list. Read by every worker at once; linked
// is not owned and outlives the run.
struct DiskUsageMeasure {
    DiskUsageSize size = DiskUsageSize::Apparent;
    LinkedFiles* linked = nullptr;

    // Gives a listed local file the size the run counts for it: none for a name of a file met
    // before, else its apparent or allocated size. Network entries carry no inode and keep their
    // size.
    void Apply(DirectoryEntry& file) const;
};

} // namespace quarrow
