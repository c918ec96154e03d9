#include "search/OverlappingStarts.h"

#include "resources/ResourceNode.h"
#include "resources/TextCompare.h"

namespace quarrow {
namespace {

bool SamePlace(const ResourceNode& a, const ResourceNode& b) {
    if (a.path.starts_with("//") != b.path.starts_with("//"))
        return false;
    return a.path.starts_with("//") ? EqualsNoCase(a.path, b.path) : a.path == b.path;
}

// Whether outer is inner or one of the nodes above it.
bool Covers(const ResourceNode& outer, const ResourceNode& inner) {
    for (const ResourceNode* node = &inner; node != nullptr; node = node->parent)
        if (SamePlace(outer, *node))
            return true;
    return false;
}

} // namespace

std::vector<const ResourceNode*> WithoutOverlaps(const std::vector<const ResourceNode*>& starts) {
    std::vector<const ResourceNode*> kept;
    for (size_t i = 0; i < starts.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < starts.size() && !covered; ++j) {
            if (i == j)
                continue;
            // Of two equal nodes the first is kept; a node below another one is dropped.
            covered = SamePlace(*starts[i], *starts[j]) ? j < i : Covers(*starts[j], *starts[i]);
        }
        if (!covered)
            kept.push_back(starts[i]);
    }
    return kept;
}

} // namespace quarrow
