#pragma once

#include "platform/NetworkServices.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

namespace quarrow {

// A network held in memory, for scripting what a real one answers: browse entries in batches,
// share listings in several answers, resource information, folders, and the error codes of
// each call. Thread-safe; tests set it up before use.
class MemoryNetwork : public NetworkServices {
public:
    // One browse listing and how it answers.
    struct Listing {
        std::vector<NetResource> entries;
        size_t batchSize = 1000; // entries per EnumResource answer
        uint32_t openResult = NetSuccess;
        size_t failAfterBatches = SIZE_MAX; // answers before failResult is returned
        uint32_t failResult = NetExtendedError;
        uint32_t closeResult = NetSuccess;
    };
    struct Shares {
        std::vector<ShareInfo> shares;
        size_t answerSize = 1000;     // entries per ShareEnum answer
        uint32_t result = NetSuccess; // anything else: the server cannot be asked
    };
    struct Folder {
        std::vector<DirectoryEntry> entries;
        int openError = 0;
    };

    // The listing of scope ResourceContext.
    Listing& Context();
    // The listing below a container: "" is the top of the whole network, anything else the
    // remote name of the container description.
    Listing& Container(const std::string& remoteName);
    Shares& ServerShares(const std::string& serverPath);
    Folder& FolderAt(const std::string& path);
    void SetResourceInformation(const std::string& remoteName, const NetResource& info,
                                std::optional<NetResource> parent);
    void SetShareReadable(const std::string& serverName, const std::string& shareName);

    // How often each call was made, for tests that check what was asked.
    [[nodiscard]] size_t OpenEnumCalls() const;
    [[nodiscard]] size_t ShareEnumCalls() const;
    [[nodiscard]] size_t ShareGetInfoCalls() const;

    uint32_t OpenEnum(uint32_t scope, uint32_t type, const NetResource* container,
                      EnumHandle& handle) override;
    uint32_t EnumResource(EnumHandle handle, std::vector<NetResource>& batch) override;
    uint32_t CloseEnum(EnumHandle handle) override;
    uint32_t GetResourceInformation(const std::string& remoteName, NetResource& info) override;
    uint32_t GetResourceParent(const NetResource& resource, NetResource& parent) override;
    uint32_t ShareEnum(const std::string& serverPath, uint32_t& resumeHandle,
                       std::vector<ShareInfo>& shares) override;
    uint32_t ShareGetInfo(const std::string& serverName, const std::string& shareName) override;
    bool ReadFolder(const std::string& path, std::vector<DirectoryEntry>& entries,
                    int& error) override;

private:
    struct OpenListing {
        const Listing* listing = nullptr;
        size_t position = 0;
        size_t batches = 0;
    };
    struct Known {
        NetResource info;
        std::optional<NetResource> parent;
    };

    mutable std::mutex lock_; // guards everything below
    Listing context_;
    std::map<std::string, Listing> containers_;
    std::map<std::string, Shares> shares_;
    std::map<std::string, Folder> folders_;
    std::map<std::string, Known> known_;
    std::set<std::pair<std::string, std::string>> readableShares_;
    std::map<EnumHandle, OpenListing> open_;
    EnumHandle nextHandle_ = 1;
    size_t openEnumCalls_ = 0;
    size_t shareEnumCalls_ = 0;
    size_t shareGetInfoCalls_ = 0;
};

} // namespace quarrow
