#pragma once

#include "resources/AddedNames.h"
#include "resources/NetResourceStore.h"
#include "resources/ResourceNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

class LocalSystem;
class NetworkServices;

// The children of a node as an enumerator lists them, with why the listing failed. The
// listing owns the children; each child's parent is the listed node.
struct ChildListing {
    std::vector<std::unique_ptr<ResourceNode>> children;
    int error = 0;      // errno value: the listing could not be opened, or was cut off part-way
    std::string reason; // error in words naming what failed; empty when error is 0
};

// What EnumDirectory lists.
enum ListMode : uint32_t { ListFiles = 1, ListDirectories = 2 };

// The document: hosts the enumerators that list the children of a node, one per kind of
// parent (FactsOf(kind).lister names it). Each enumerator runs on the calling thread and
// returns the children it made, in its order, with the error that cut the listing short; a
// listing that cannot be opened has no children. Enumerators may run on several threads at
// once.
class CQuarrowDoc {
public:
    // Lists the network through network, or through an empty network when none is given.
    explicit CQuarrowDoc(const LocalSystem& local, NetworkServices* network = nullptr);
    ~CQuarrowDoc();
    CQuarrowDoc(const CQuarrowDoc&) = delete;
    CQuarrowDoc& operator=(const CQuarrowDoc&) = delete;

    // "My Documents" (when the user has a documents folder), "Work Area", "Network
    // Neighborhood", "All Network".
    ChildListing EnumDesktop(const ResourceNode& parent);
    // The drives, in mount-table order.
    ChildListing EnumWorkArea(const ResourceNode& parent);
    // The folder's sub-folders, then its files, each group in the file system's order; mode
    // says which of the two groups are listed (none: nothing, and no error).
    ChildListing EnumDirectory(uint32_t mode, const ResourceNode& parent);
    // The servers of the network's context listing ("Network Neighborhood").
    ChildListing EnumNeighborhood(const ResourceNode& parent);
    // The entries the provider lists below a container (its description, or the top of the
    // network for "All Network"), then the servers added by hand under it. A listing cut off
    // part-way is logged and keeps what arrived.
    ChildListing EnumNetContainer(const ResourceNode& parent);
    // The shares added by hand under the server, then the server's disk shares; the added
    // ones are listed even when the server does not answer.
    ChildListing EnumServerShares(const ResourceNode& server);

    // The enumerator that lists nodes of the parent's kind; mode applies to folders only.
    // Kinds without children list nothing.
    ChildListing EnumChildren(uint32_t mode, const ResourceNode& parent);

    // The servers and shares added by hand, which the enumerators list.
    [[nodiscard]] AddedNames& Added() { return addedNames_; }
    [[nodiscard]] const AddedNames& Added() const { return addedNames_; }

    // The network the document lists.
    [[nodiscard]] NetworkServices& Network() { return network_; }

private:
    // Servers ("Network Neighborhood") or any browse entry below a container; null for entries
    // of no kind the tree shows.
    std::unique_ptr<ResourceNode> NodeForResource(const NetResource& resource,
                                                  const ResourceNode& parent);
    // Sets the listing's error (0: none) and the reason that names parent.
    void SetError(ChildListing& listing, int error, const ResourceNode& parent);

    const LocalSystem& local_;
    std::unique_ptr<NetworkServices> ownNetwork_; // when no network was given
    NetworkServices& network_;
    AddedNames addedNames_;
    NetResourceStore netResources_;
};

} // namespace quarrow
