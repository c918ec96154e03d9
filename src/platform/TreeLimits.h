#pragma once

#include <cstdint>

namespace quarrow {

// How deep a walk goes and how many entries one folder listing may hold: bounds that no real
// tree reaches but that keep a hostile server or file system (a folder inside every folder, a
// listing without end) from growing the program without end. A folder past either bound is
// refused whole and reported as a place that could not be read; nothing else is lost.
// Process-wide, as a resource limit is: each program sets them from its options as it starts
// (the desktop program again when its options change); walks and listings read them on any
// thread.
struct TreeLimits {
    static constexpr uint32_t DefaultDepth = 100000;    // levels of nesting below the Desktop
    static constexpr uint32_t DefaultEntries = 1000000; // entries of one listing
    uint32_t depth = DefaultDepth;
    uint32_t entries = DefaultEntries;
};

void SetTreeLimits(TreeLimits limits);
[[nodiscard]] TreeLimits CurrentTreeLimits();

// The refusals as error values beside the system's errno values, which never reach these.
inline constexpr int ErrorTooDeep = 0x10001;        // nested deeper than the depth bound
inline constexpr int ErrorTooManyEntries = 0x10002; // a listing longer than the entries bound

} // namespace quarrow
