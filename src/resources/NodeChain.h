#pragma once

#include "resources/ResourceNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CQuarrowDoc;

// A node with every node above it, top first: each node is the parent of the next, and the
// chain owns them all.
class NodeChain {
public:
    // Appends node as the child of the current last node; returns it, still owned by the chain.
    ResourceNode* Append(std::unique_ptr<ResourceNode> node);
    [[nodiscard]] ResourceNode* Target() const {
        return nodes_.empty() ? nullptr : nodes_.back().get();
    }
    [[nodiscard]] bool Empty() const { return nodes_.empty(); }
    // Hands the last node over to the caller; the rest stay owned by the chain, and the node's
    // parent stays valid as long as the chain does.
    std::unique_ptr<ResourceNode> ReleaseTarget();

private:
    std::vector<std::unique_ptr<ResourceNode>> nodes_;
};

// The chain for an address as a user types it on the command line or in the address bar:
// "Desktop", one of the Desktop's children by name ("Work Area", "My Documents", ...), a
// network address (server, share and folders below "All Network"), "~" or "~/..." (the home
// folder and below), or a local path (relative to the working folder when it does not start
// with '/'), which hangs below the drive whose mount point is its longest prefix. False, with a
// one-line reason, when the address names nothing.
bool ChainForAddress(CQuarrowDoc& document, std::string_view address, NodeChain& chain,
                     std::string& reason);

// A local path as ChainForAddress takes it: absolute (relative to the working folder when it
// does not start with '/'), with "." and ".." levels, repeated slashes and a trailing slash
// taken out as written, without looking at the file system.
std::string LocalPath(std::string_view address);

} // namespace quarrow
