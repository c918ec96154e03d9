#pragma once

#include "platform/Credentials.h"
#include "platform/HelperProtocol.h"
#include "platform/NetworkServices.h"
#include "platform/ServerDirectory.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace quarrow {

// How the program reaches SMB servers.
struct SmbSettings {
    uint16_t port = 445;
    int timeoutMilliseconds = 5000;      // bounds every request to a server; 0: the library's 20 s
    std::string workgroup = "WORKGROUP"; // the workgroup "Network Neighborhood" shows
    std::string configFile;    // an smb.conf for the library instead of the machine's; may be empty
    std::string helperProgram; // the SMB helper to run; empty: DefaultHelperProgram()
};

class SmbHelperPool;

// The network through libsmbclient: one provider, "Windows Network", whose domains are the
// workgroups of the browse lists, servers below them, shares below servers. The library is not
// safe across threads, so it runs in helper processes (SmbHelperPool): every call gets a helper
// of its own, so calls from several threads run at once, and each is bounded by the timeout on
// this side: a helper that overstays is killed and the call fails with ETIMEDOUT. The logins
// stay here and go to the helper with each request.
class SmbNetwork : public NetworkServices {
public:
    SmbNetwork(SmbSettings settings, std::shared_ptr<CredentialStore> credentials);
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
    [[nodiscard]] int TimeoutSeconds() const override;
    // Each watch gets a helper of its own, with the login and address a call to that server
    // would use.
    std::unique_ptr<ShareWatch> WatchShare(const std::string& share, std::string& problem) override;

    // The metadata of one file or folder of a share ("//server/share/dir/name"); false, with an
    // errno value, when it cannot be reached.
    bool StatPath(const std::string& path, DirectoryEntry& details, int& error);

    // The bound of every call from now on, in seconds (0: the library's own 20 s); any thread.
    void SetTimeoutSeconds(int seconds);

    // Adds the servers that announce themselves to the browse lists: Network Neighborhood lists
    // those of the own workgroup and those without one, All Network groups each under its
    // workgroup (else the configured one), and a discovered server is reached at the address
    // it was discovered at, whether or not its name resolves. Set before the first call.
    void SetServerDirectory(std::shared_ptr<ServerDirectory> directory) {
        directory_ = std::move(directory);
    }
    // The helper processes now running (for tests and measurements).
    [[nodiscard]] SmbHelperPool& Helpers() { return *helpers_; }

    // The provider's name, as the top of the network lists it.
    static constexpr const char* ProviderName = "Windows Network";

    // "//server[:port]/share/dir/" as a library URL, with the bytes the URL syntax would
    // misread percent-encoded.
    static std::string UrlFor(const std::string& path);

private:
    using Entry = helper::BrowseEntry;
    // Which name a path starts with: a workgroup's browse list ("//GROUP/") is never sought
    // among the servers that announce themselves.
    enum class PathNames { Server, Workgroup };
    // Runs one request on a helper, with the login of the server of path, and again with each
    // login the credential store gives after a refusal; an errno value.
    int Call(helper::RequestKind kind, const std::string& path, const std::string& url,
             std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files,
             PathNames names = PathNames::Server);
    // One try of Call; used is the login it went with (none: as a guest).
    int CallOnce(helper::RequestKind kind, const std::string& path, const std::string& url,
                 std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files,
                 PathNames names, std::optional<Credentials>& used);
    // Reads every entry of a library URL; false with an errno value on failure.
    bool ListUrl(const std::string& path, const std::string& url, std::vector<Entry>& entries,
                 int& error, PathNames names = PathNames::Server);
    // The discovered servers grouped under workgroup (ignoring case), as browse entries.
    std::vector<Entry> DiscoveredIn(const std::string& workgroup);
    // The server of a remote name ("//server") as a workgroup's browse list holds it.
    uint32_t FindInBrowseLists(const std::string& remoteName, Entry& server, Entry& workgroup);

    SmbSettings settings_;
    std::shared_ptr<CredentialStore> credentials_; // may be null: every call as a guest
    std::atomic<int> timeoutMilliseconds_;
    std::unique_ptr<SmbHelperPool> helpers_;
    std::shared_ptr<ServerDirectory> directory_; // may be null: no discovery

    std::mutex enumLock_; // guards the open browse enumerations
    std::map<EnumHandle, std::pair<std::vector<NetResource>, size_t>> open_;
    EnumHandle nextHandle_ = 1;
};

} // namespace quarrow
