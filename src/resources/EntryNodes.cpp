/*
 * Builds folder and file nodes from listed directory entries, each pointing at the parent node it
 * was listed under. Folder nodes are made new on the heap, while file nodes are filled into a node
 * the caller already holds. Every routine reads the entry's name for the path and extension before
 * FillFromEntry moves that name out, so that order must stay.
 */
#include "resources/EntryNodes.h"

namespace quarrow {
namespace {

// Moves the name out of entry, so a caller must take anything it needs from entry.name before this
// call.
void FillFromEntry(ResourceNode& node, DirectoryEntry& entry) {
    node.name = std::move(entry.name);
    node.attributes = entry.attributes;
    // An entry without a creation time gets a Null time, which FormatNodeTime shows as empty text,
    // not as the epoch.
    node.created =
        entry.hasCreated ? ToNodeTime(entry.created) : NodeTime{0.0, NodeTimeStatus::Null};
    node.accessed = ToNodeTime(entry.accessed);
    node.modified = ToNodeTime(entry.modified);
}

void FillFileBasics(ResourceNode& file, const ResourceNode& parent, const DirectoryEntry& entry) {
    file.kind = NodeKind::File;
    // Only the address is kept, so parent must outlive the node.
    file.parent = &parent;
    file.path = parent.path + entry.name;
    file.extension = ExtensionOf(entry.name);
}

} // namespace

std::unique_ptr<ResourceNode> FolderNodeOf(const ResourceNode& parent, DirectoryEntry& entry) {
    // Built first because PathlessFolderNodeOf moves entry.name away: "/a/" and "b" give "/a/b/".
    std::string path = parent.path + entry.name + "/";
    std::unique_ptr<ResourceNode> node = PathlessFolderNodeOf(parent, entry);
    node->path = std::move(path);
    return node;
}

std::unique_ptr<ResourceNode> PathlessFolderNodeOf(const ResourceNode& parent,
                                                   DirectoryEntry& entry) {
    auto node = std::make_unique<ResourceNode>();
    node->kind = NodeKind::Directory;
    node->flags = FolderFlags;
    node->parent = &parent;
    FillFromEntry(*node, entry);
    return node;
}

void FillFileNode(ResourceNode& file, const ResourceNode& parent, DirectoryEntry& entry) {
    // Reads entry.name for path and extension before FillFromEntry moves it.
    FillFileBasics(file, parent, entry);
    file.flags = FileFlags;
    file.size = entry.size;
    FillFromEntry(file, entry);
}

void FillNamedFileNode(ResourceNode& file, const ResourceNode& parent, DirectoryEntry& entry) {
    FillFileBasics(file, parent, entry);
    // Clearing these flags marks size and times as unset; the fields themselves are not written.
    file.flags = FileFlags & ~(HasSize | HasTimes);
    file.name = std::move(entry.name);
}

} // namespace quarrow
