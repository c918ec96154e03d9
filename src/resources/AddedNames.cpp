/*
 * Keeps, for each container, the names added by hand in the order they were added, under one
 * mutex. Add's linear search keeps each name once per container, and Under hands back a copy that
 * callers read outside the lock.
 */
#include "resources/AddedNames.h"

#include <algorithm>

namespace quarrow {

bool AddedNames::Add(const std::string& container, const std::string& name) {
    std::lock_guard guard(lock_);
    // operator[] creates the container's entry on first use, even when the name turns out to be a
    // duplicate.
    std::vector<std::string>& names = names_[container];
    if (std::find(names.begin(), names.end(), name) != names.end())
        return false;
    names.push_back(name);
    return true;
}

std::vector<std::string> AddedNames::Under(const std::string& container) const {
    std::lock_guard guard(lock_);
    const auto found = names_.find(container);
    return found == names_.end() ? std::vector<std::string>{} : found->second;
}

} // namespace quarrow
