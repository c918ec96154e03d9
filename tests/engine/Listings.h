#pragma once

#include "resources/QuarrowDoc.h"

#include <string>
#include <vector>

namespace quarrow::test {

// The names of a listing's children, in the listing's order.
inline std::vector<std::string> NamesOf(const ChildListing& listing) {
    std::vector<std::string> names;
    for (const auto& node : listing.children)
        names.push_back(node->name);
    return names;
}

// The first child of that name; null when there is none.
inline const ResourceNode* FindChild(const ChildListing& listing, const std::string& name) {
    for (const auto& node : listing.children)
        if (node->name == name)
            return node.get();
    return nullptr;
}

} // namespace quarrow::test
