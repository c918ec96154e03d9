#pragma once

#include "platform/Credentials.h"
#include "platform/NetworkServices.h"

#include <map>
#include <memory>
#include <mutex>

namespace quarrow {

// How the program reaches SMB servers.
struct SmbSettings {
    uint16_t port = 445;
    int timeoutMilliseconds = 5000;      // bounds every request to a server
    std::string workgroup = "WORKGROUP"; // the workgroup "Network Neighborhood" shows
    std::string configFile; // an smb.conf for the library instead of the machine's; may be empty
};

// The network through libsmbclient: one provider, "Windows Network", whose domains are the
// workgroups of the browse lists, servers below them, shares below servers. The library is not
// safe across threads, so every call into it holds one process-wide lock; a listing is read
// completely under the lock and handed out afterwards.
class SmbNetwork : public NetworkServices {
public:
    SmbNetwork(SmbSettings settings, std::shared_ptr<const CredentialStore> credentials);
    ~SmbNetwork() override;
    SmbNetwork(const SmbNetwork&) = delete;
    SmbNetwork& operator=(const SmbNetwork&) = delete;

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

    // The provider's name, as the top of the network lists it.
    static constexpr const char* ProviderName = "Windows Network";

    // Asks the login of a server when the library wants one; runs inside a library call.
    [[nodiscard]] std::optional<Credentials> CredentialsFor(const std::string& server) const;

    // "//server/share/dir/" as a library URL, with the bytes the URL syntax would misread
    // percent-encoded.
    static std::string UrlFor(const std::string& path);

private:
    struct Entry {
        std::string name;
        unsigned type = 0; // SMBC_* entry type
        std::string comment;
    };
    // Reads every entry of a library URL; false with an errno value on failure.
    bool ListUrl(const std::string& url, std::vector<Entry>& entries, int& error);
    // The server of a remote name ("//server") as a workgroup's browse list holds it.
    uint32_t FindInBrowseLists(const std::string& remoteName, Entry& server, Entry& workgroup);

    SmbSettings settings_;
    std::shared_ptr<const CredentialStore> credentials_;

    std::mutex enumLock_; // guards the open browse enumerations
    std::map<EnumHandle, std::pair<std::vector<NetResource>, size_t>> open_;
    EnumHandle nextHandle_ = 1;
};

} // namespace quarrow
