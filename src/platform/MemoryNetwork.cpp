/*
 * Answers the NetworkServices calls from maps that tests fill through the setters: browse listings
 * by scope or container name, share lists by server path, resource information by remote name and
 * folder contents by path. OpenEnum hands out a handle that EnumResource and CloseEnum look up,
 * each keeping its own position in its listing. Every call takes the same mutex, and three of them
 * count how often they were made.
 */
#include "platform/MemoryNetwork.h"

#include "platform/TreeLimits.h"

#include <algorithm>
#include <cerrno>

namespace quarrow {

MemoryNetwork::Listing& MemoryNetwork::Context() {
    std::lock_guard guard(lock_);
    return context_;
}

// operator[] creates an empty Listing on first use, so a container becomes browsable once it is
// named, with no entries.
MemoryNetwork::Listing& MemoryNetwork::Container(const std::string& remoteName) {
    std::lock_guard guard(lock_);
    return containers_[remoteName];
}

MemoryNetwork::Shares& MemoryNetwork::ServerShares(const std::string& serverPath) {
    std::lock_guard guard(lock_);
    return shares_[serverPath];
}

MemoryNetwork::Folder& MemoryNetwork::FolderAt(const std::string& path) {
    std::lock_guard guard(lock_);
    return folders_[path];
}

void MemoryNetwork::SetResourceInformation(const std::string& remoteName, const NetResource& info,
                                           std::optional<NetResource> parent) {
    std::lock_guard guard(lock_);
    known_[remoteName] = {info, std::move(parent)};
}

void MemoryNetwork::SetShareReadable(const std::string& serverName, const std::string& shareName) {
    std::lock_guard guard(lock_);
    readableShares_.emplace(serverName, shareName);
}

size_t MemoryNetwork::OpenEnumCalls() const {
    std::lock_guard guard(lock_);
    return openEnumCalls_;
}

size_t MemoryNetwork::ShareEnumCalls() const {
    std::lock_guard guard(lock_);
    return shareEnumCalls_;
}

size_t MemoryNetwork::ShareGetInfoCalls() const {
    std::lock_guard guard(lock_);
    return shareGetInfoCalls_;
}

uint32_t MemoryNetwork::OpenEnum(uint32_t scope, uint32_t, const NetResource* container,
                                 EnumHandle& handle) {
    std::lock_guard guard(lock_);
    ++openEnumCalls_;
    const Listing* listing = nullptr;
    // Only ResourceContext ignores container; any other scope looks up the container's remote
    // name, with a missing container or name taken as "".
    if (scope == ResourceContext) {
        listing = &context_;
    } else {
        const std::string key = container && container->remoteName ? *container->remoteName : "";
        const auto found = containers_.find(key);
        if (found == containers_.end())
            return NetBadNetName;
        listing = &found->second;
    }
    if (listing->openResult != NetSuccess)
        return listing->openResult;
    // Handles count up from 1, so no two open listings share one.
    handle = nextHandle_++;
    // The stored pointer stays valid because a std::map never moves its elements.
    open_[handle] = {listing, 0, 0};
    return NetSuccess;
}

uint32_t MemoryNetwork::EnumResource(EnumHandle handle, std::vector<NetResource>& batch) {
    std::lock_guard guard(lock_);
    batch.clear();
    const auto found = open_.find(handle);
    if (found == open_.end())
        return NetExtendedError;
    OpenListing& state = found->second;
    // The failure is checked before the end of the entries, so with failAfterBatches 2 the third
    // call fails even when no entries are left.
    if (state.batches >= state.listing->failAfterBatches)
        return state.listing->failResult;
    const std::vector<NetResource>& entries = state.listing->entries;
    if (state.position >= entries.size())
        return NetNoMoreItems;
    // With 2500 entries and batchSize 1000 the answers hold 1000, 1000 and 500 entries, then
    // NetNoMoreItems.
    const size_t count = std::min(state.listing->batchSize, entries.size() - state.position);
    batch.assign(entries.begin() + static_cast<ptrdiff_t>(state.position),
                 entries.begin() + static_cast<ptrdiff_t>(state.position + count));
    state.position += count;
    ++state.batches;
    return NetSuccess;
}

uint32_t MemoryNetwork::CloseEnum(EnumHandle handle) {
    std::lock_guard guard(lock_);
    const auto found = open_.find(handle);
    if (found == open_.end())
        return NetExtendedError;
    // The handle is forgotten whatever closeResult says.
    const uint32_t result = found->second.listing->closeResult;
    open_.erase(found);
    return result;
}

uint32_t MemoryNetwork::GetResourceInformation(const std::string& remoteName, NetResource& info) {
    std::lock_guard guard(lock_);
    const auto found = known_.find(remoteName);
    if (found == known_.end())
        return NetBadNetName;
    info = found->second.info;
    return NetSuccess;
}

uint32_t MemoryNetwork::GetResourceParent(const NetResource& resource, NetResource& parent) {
    std::lock_guard guard(lock_);
    // A resource without a remote name is looked up as "".
    const auto found = known_.find(resource.remoteName.value_or(""));
    if (found == known_.end() || !found->second.parent)
        return NetBadNetName;
    parent = *found->second.parent;
    return NetSuccess;
}

uint32_t MemoryNetwork::ShareEnum(const std::string& serverPath, uint32_t& resumeHandle,
                                  std::vector<ShareInfo>& shares) {
    std::lock_guard guard(lock_);
    ++shareEnumCalls_;
    shares.clear();
    const auto found = shares_.find(serverPath);
    if (found == shares_.end())
        return NetBadNetPath;
    const Shares& server = found->second;
    if (server.result != NetSuccess)
        return server.result;
    // resumeHandle is the index of the next share; a value past the end is clamped and gives an
    // empty answer.
    const size_t start = std::min<size_t>(resumeHandle, server.shares.size());
    const size_t count = std::min(server.answerSize, server.shares.size() - start);
    shares.assign(server.shares.begin() + static_cast<ptrdiff_t>(start),
                  server.shares.begin() + static_cast<ptrdiff_t>(start + count));
    resumeHandle = static_cast<uint32_t>(start + count);
    // With 2500 shares and answerSize 1000, resumeHandle goes 0, 1000, 2000, 2500: two NetMoreData
    // answers, then NetSuccess. An empty list gives NetSuccess at once.
    return resumeHandle < server.shares.size() ? NetMoreData : NetSuccess;
}

uint32_t MemoryNetwork::ShareGetInfo(const std::string& serverName, const std::string& shareName) {
    std::lock_guard guard(lock_);
    ++shareGetInfoCalls_;
    // Only pairs set with SetShareReadable are readable; every call is counted, whatever its
    // answer.
    return readableShares_.contains({serverName, shareName}) ? NetSuccess : NetBadNetName;
}

bool MemoryNetwork::ReadFolder(const std::string& path, std::vector<DirectoryEntry>& entries,
                               int& error) {
    std::lock_guard guard(lock_);
    const auto found = folders_.find(path);
    if (found == folders_.end()) {
        error = ENOENT;
        return false;
    }
    if (found->second.openError != 0) {
        error = found->second.openError;
        return false;
    }
    // As the real network refuses a listing past the bound.
    if (found->second.entries.size() > CurrentTreeLimits().entries) {
        error = ErrorTooManyEntries;
        return false;
    }
    // Appends to what entries already holds; on failure it is left as it was.
    entries.insert(entries.end(), found->second.entries.begin(), found->second.entries.end());
    return true;
}

// A network with nothing in it: the context listing opens with no entries, and every other lookup
// finds nothing.
std::unique_ptr<NetworkServices> MakeEmptyNetwork() {
    return std::make_unique<MemoryNetwork>();
}

} // namespace quarrow
