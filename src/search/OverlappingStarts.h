#pragma once

#include <vector>

namespace quarrow {

struct ResourceNode;

// The start nodes of a search without those that another one already covers: a node below
// another selected node or equal to one met earlier. Such a node would be walked twice and its
// files counted twice. Local files and folders compare by device and inode, where they lie once
// links are followed: a folder given once by its path and once through a symbolic link is one
// start, and a start through a link below another start, or on another file system mounted
// below it, is not covered by it (its walk follows no link and stays on its file system). Other
// nodes compare by the chain of their parents (a drive below a selected Work Area) and by path,
// network paths ignoring letter case. The order of the others is kept.
std::vector<const ResourceNode*> WithoutOverlaps(const std::vector<const ResourceNode*>& starts);

} // namespace quarrow
