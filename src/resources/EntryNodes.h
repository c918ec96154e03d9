#pragma once

#include "platform/DirectoryListing.h"
#include "resources/ResourceNode.h"

#include <memory>

namespace quarrow {

// The nodes of listed folder entries, as the enumerators and the walk make them. Each takes
// the entry's name over (it is moved from).

// The node of a folder below parent, with the entry's attributes and times.
std::unique_ptr<ResourceNode> FolderNodeOf(const ResourceNode& parent, DirectoryEntry& entry);
// The same with an empty path, for a walk: it keeps one path for its whole chain of folders,
// not one per level (a sub-folder's path is its folder's path, its name and a '/').
std::unique_ptr<ResourceNode> PathlessFolderNodeOf(const ResourceNode& parent,
                                                   DirectoryEntry& entry);

// Makes file the node of a file below parent, with the entry's size, attributes and times.
// Fills a node in place, so that a walk can fill the copy it reports without another copy.
void FillFileNode(ResourceNode& file, const ResourceNode& parent, DirectoryEntry& entry);
// The same by name only: the node carries no size and no times.
void FillNamedFileNode(ResourceNode& file, const ResourceNode& parent, DirectoryEntry& entry);

} // namespace quarrow
