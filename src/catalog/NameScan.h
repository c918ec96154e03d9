#pragma once

#include "catalog/NameTable.h"
#include "search/NameMatcher.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace quarrow {

// A file whose name matched, as the name table has it.
struct NameHit {
    uint32_t folder; // its folder in the table
    uint64_t file;   // its place among the table's files (for NameTable::Details)
    std::string_view name;
};

// Calls take for every file in the trees of the table's folders tops whose name matches, tree
// after tree, each in the order a one-worker walk of its top reports them. Stops early when
// cancel becomes true. False when the table is found damaged: a damaged sum is found before
// anything is reported; a name that does not fit its folder's part of the table (which a sound
// sum rules out) stops the scan where it is.
bool ScanNames(const NameTable& table, std::span<const uint32_t> tops, const NameMatcher& matcher,
               const std::function<void(const NameHit&)>& take,
               const std::atomic<bool>* cancel = nullptr);

// The oldest listing in the tree of top among the folders outside every path of live (0 when
// all are inside): how old an answer from there may be. None when the table is found damaged.
std::optional<int64_t> OldestListing(const NameTable& table, uint32_t top,
                                     const std::vector<std::string>& live);

} // namespace quarrow
