/*
 * Builds test copies of the node chains a walk reports. MakeNode fills one ResourceNode, and the
 * Desktop, Work Area, root, folder and file helpers name and place it. Chain links such nodes top
 * down into a ResultPathList, and LocalFile composes a whole chain to a file below /data/.
 */
#pragma once

#include "search/ResultPathList.h"

#include <initializer_list>
#include <string>

namespace quarrow::test {

inline ResourceNode MakeNode(NodeKind kind, std::string name, std::string path, uint64_t size = 0,
                             uint32_t attributes = 0) {
    ResourceNode node;
    node.kind = kind;
    // Files get FileFlags; every other kind, the Desktop included, gets ContainerFlags.
    node.flags = kind == NodeKind::File ? FileFlags : ContainerFlags;
    node.name = std::move(name);
    node.path = std::move(path);
    node.size = size;
    node.attributes = attributes;
    return node;
}

// A reported chain, given from the top (the Desktop) down to the reported node.
inline ResultPathList Chain(std::initializer_list<ResourceNode> topDown) {
    std::shared_ptr<const ChainLink> link;
    // Each node is linked onto the link built from the nodes before it, so the last node given is
    // the reported one.
    for (const ResourceNode& node : topDown)
        link = ResultPathList::Link(node, link);
    return ResultPathList(link);
}

inline ResourceNode Desktop() {
    return MakeNode(NodeKind::Desktop, "Desktop", "Desktop");
}
inline ResourceNode WorkArea() {
    return MakeNode(NodeKind::WorkArea, "Work Area", "Work Area");
}
inline ResourceNode Root() {
    return MakeNode(NodeKind::Drive, "(/)", "/");
}
inline ResourceNode Folder(const std::string& path) {
    // The path must end in '/': "/data/x/" is trimmed to "/data/x", giving the name "x".
    const std::string trimmed = path.substr(0, path.size() - 1);
    return MakeNode(NodeKind::Directory, trimmed.substr(trimmed.rfind('/') + 1), path);
}
inline ResourceNode File(const std::string& path, uint64_t size, uint32_t attributes = 0) {
    // With no '/' in the path, rfind yields npos, npos + 1 wraps to 0, and the whole path is the
    // name.
    return MakeNode(NodeKind::File, path.substr(path.rfind('/') + 1), path, size, attributes);
}

// A local file below /data/ with the chain the walk would report.
inline ResultPathList LocalFile(const std::string& folder, const std::string& name, uint64_t size) {
    // The folder is joined to the name as is, so it needs its trailing '/': "/data/x/" with "f"
    // gives "/data/x/f".
    return Chain({Desktop(), WorkArea(), Root(), Folder("/data/"), Folder(folder),
                  File(folder + name, size)});
}

} // namespace quarrow::test
