#pragma once

#include "resources/NodeKind.h"
#include "resources/NodeTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarrow {

struct NetResource;
using NetResourceCopy = NetResource;

// Everything the user can browse or search: the top of the hierarchy, the local machine, a
// drive, a network container, a server, a share, a folder, a file. A node knows its parent but
// not its children; whoever holds nodes (a view, the walk) keeps the hierarchy, and a view keeps
// its own items beside the nodes it shows. A node is plain data: copying copies every member,
// the parent pointer as it is.
struct ResourceNode {
    const ResourceNode* parent = nullptr; // not owned: the parent outlives its children
    NodeKind kind = NodeKind::Desktop;
    uint32_t flags = 0; // NodeFlags
    std::string name;
    std::string extension; // files: the upper-cased text after the last dot of the name
    std::string path;      // containers end with '/'; network paths begin with "//"
    std::string comment;
    NodeTime created;
    NodeTime accessed;
    NodeTime modified;
    uint32_t attributes = 0; // FileAttributes of files and folders
    uint32_t shareAccess =
        0;             // share rights: R 0x01, W 0x02, C 0x04, X 0x08, D 0x10, A 0x20, P 0x40
    uint64_t size = 0; // files: length in bytes
    const NetResourceCopy* netResource = nullptr; // not owned: kept by the document
};

// A new node of the given kind and texts, with the flags the creator gives.
std::unique_ptr<ResourceNode> NewNode(NodeKind kind, uint32_t flags, std::string name,
                                      std::string path, std::string comment,
                                      const ResourceNode* parent);

// The type text of a file name: what follows its last dot, a to z upper-cased; empty when the
// name has no dot or ends with one.
std::string ExtensionOf(std::string_view name);

// Whether the node's names compare with case: nodes of the local file systems (paths that
// begin with a single '/'), where "a" and "A" are two folders. Network names ignore case, as
// the servers do.
bool NamedWithCase(const ResourceNode& node);

// Same kind, and both names and paths equal (ignoring case unless NamedWithCase).
bool SameNode(const ResourceNode& a, const ResourceNode& b);

// Orderings: negative when a comes first.
int CompareByName(const ResourceNode& a, const ResourceNode& b);
int CompareBySize(const ResourceNode& a, const ResourceNode& b);     // then by name
int CompareByModified(const ResourceNode& a, const ResourceNode& b); // then by name, with case

} // namespace quarrow
