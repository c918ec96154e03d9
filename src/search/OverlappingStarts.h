#pragma once

#include <vector>

namespace quarrow {

struct ResourceNode;

// The start nodes of a search without those that another one already covers: a node below
// another selected node (by the chain of its parents: a folder below a selected folder or drive,
// a drive below a selected Work Area) or equal to one met earlier. Such a node would be walked
// twice and its files counted twice. Paths compare as the file systems do: network paths
// ignoring letter case, local paths exactly. The order of the others is kept.
std::vector<const ResourceNode*> WithoutOverlaps(const std::vector<const ResourceNode*>& starts);

} // namespace quarrow
