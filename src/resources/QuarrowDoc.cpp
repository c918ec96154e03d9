#include "resources/QuarrowDoc.h"

#include "platform/DirectoryListing.h"
#include "platform/LocalSystem.h"

#include <algorithm>

namespace quarrow {
namespace {

using NodeList = std::vector<std::unique_ptr<ResourceNode>>;

// Hands the nodes over in order; those not handed over when the visitor refuses are freed with
// the list.
bool HandOver(NodeList& nodes, ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    for (auto& node : nodes)
        if (!visitor(node.release(), parent, userValue))
            return false;
    return true;
}

constexpr size_t VolumeLabelBuffer = 16;

std::string DriveName(const MountEntry& drive, const std::optional<std::string>& label) {
    std::string name = "(" + drive.mountPoint + ")";
    return label ? *label + " " + name : name;
}

std::string DrivePath(const MountEntry& drive) {
    return drive.mountPoint == "/" ? "/" : drive.mountPoint + "/";
}

void FillFromEntry(ResourceNode& node, DirectoryEntry& entry) {
    node.name = std::move(entry.name);
    node.attributes = entry.attributes;
    node.created =
        entry.hasCreated ? ToNodeTime(entry.created) : NodeTime{0.0, NodeTimeStatus::Null};
    node.accessed = ToNodeTime(entry.accessed);
    node.modified = ToNodeTime(entry.modified);
}

} // namespace

CQuarrowDoc::CQuarrowDoc(const LocalSystem& local) : local_(local) {
}

CQuarrowDoc::~CQuarrowDoc() = default;

bool CQuarrowDoc::EnumDesktop(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    NodeList nodes;
    if (const std::optional<std::string> documents = local_.DocumentsFolder())
        nodes.emplace_back(NewNode(NodeKind::Directory, ContainerFlags, "My Documents",
                                   *documents + "/", "My Documents", parent));
    for (const auto& [kind, name] : {std::pair{NodeKind::WorkArea, "Work Area"},
                                     std::pair{NodeKind::NetNeighborhood, "Network Neighborhood"},
                                     std::pair{NodeKind::Network, "All Network"}})
        nodes.emplace_back(NewNode(kind, ContainerFlags, name, name, name, parent));
    return HandOver(nodes, parent, visitor, userValue);
}

bool CQuarrowDoc::EnumWorkArea(ResourceNode* parent, NodeVisitor visitor, void* userValue) {
    for (const MountEntry& drive : local_.Drives()) {
        // Only drives that keep their medium are asked for a label: a removable or CD drive is
        // never touched beyond its type.
        const DriveType type = local_.TypeOf(drive);
        std::optional<std::string> label;
        if (type == DriveType::Fixed || type == DriveType::Remote || type == DriveType::RamDisk)
            label = local_.VolumeLabel(drive, VolumeLabelBuffer);
        ResourceNode* node = NewNode(NodeKind::Drive, DriveFlags, DriveName(drive, label),
                                     DrivePath(drive), {}, parent);
        if (!visitor(node, parent, userValue))
            return false;
    }
    return true;
}

bool CQuarrowDoc::EnumDirectory(uint32_t mode, ResourceNode* parent, NodeVisitor visitor,
                                void* userValue) {
    if (visitor == nullptr || mode == 0)
        return false;
    std::vector<DirectoryEntry> entries;
    int error = 0;
    if (!ReadDirectory(parent->path, entries, error))
        return true; // a folder that cannot be read has no children

    NodeList folders;
    NodeList files;
    for (DirectoryEntry& entry : entries) {
        const bool isFolder = (entry.attributes & AttrDirectory) != 0;
        if (!isFolder && (mode & ListFiles) != 0) {
            auto node = std::make_unique<ResourceNode>();
            node->kind = NodeKind::File;
            node->flags = FileFlags;
            node->parent = parent;
            node->path = parent->path + entry.name;
            node->extension = ExtensionOf(entry.name);
            node->size = entry.size;
            FillFromEntry(*node, entry);
            files.push_back(std::move(node));
        } else if (isFolder && (mode & ListDirectories) != 0) {
            auto node = std::make_unique<ResourceNode>();
            node->kind = NodeKind::Directory;
            node->flags = FolderFlags;
            node->parent = parent;
            node->path = parent->path + entry.name + "/";
            FillFromEntry(*node, entry);
            folders.push_back(std::move(node));
        }
    }
    return HandOver(folders, parent, visitor, userValue) &&
           HandOver(files, parent, visitor, userValue);
}

bool CQuarrowDoc::EnumNeighborhood(ResourceNode*, NodeVisitor, void*) {
    return true;
}

bool CQuarrowDoc::EnumNetContainer(ResourceNode*, NodeVisitor, void*) {
    return true;
}

bool CQuarrowDoc::EnumServerShares(ResourceNode*, NodeVisitor, void*) {
    return true;
}

bool CQuarrowDoc::EnumChildren(uint32_t mode, ResourceNode* parent, NodeVisitor visitor,
                               void* userValue) {
    switch (parent->kind) {
    case NodeKind::Desktop:
        return EnumDesktop(parent, visitor, userValue);
    case NodeKind::WorkArea:
        return EnumWorkArea(parent, visitor, userValue);
    case NodeKind::NetNeighborhood:
        return EnumNeighborhood(parent, visitor, userValue);
    case NodeKind::Network:
    case NodeKind::NetProtocol:
    case NodeKind::NetDirectory:
    case NodeKind::Domain:
        return EnumNetContainer(parent, visitor, userValue);
    case NodeKind::Server:
        return EnumServerShares(parent, visitor, userValue);
    case NodeKind::Drive:
    case NodeKind::NetShare:
    case NodeKind::Share:
    case NodeKind::Directory:
        return EnumDirectory(mode, parent, visitor, userValue);
    case NodeKind::SelectedDirectory:
    case NodeKind::File:
        break;
    }
    return true;
}

void CQuarrowDoc::AddName(const std::string& container, const std::string& name) {
    std::lock_guard guard(lock_);
    std::vector<std::string>& names = addedNames[container];
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

std::vector<std::string> CQuarrowDoc::AddedNames(const std::string& container) const {
    std::lock_guard guard(lock_);
    const auto found = addedNames.find(container);
    return found == addedNames.end() ? std::vector<std::string>{} : found->second;
}

std::string CQuarrowDoc::Title() const {
    std::lock_guard guard(lock_);
    return title_;
}

void CQuarrowDoc::SetTitle(std::string title) {
    std::lock_guard guard(lock_);
    title_ = std::move(title);
}

} // namespace quarrow
