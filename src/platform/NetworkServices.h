#pragma once

#include "platform/DirectoryListing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class ShareWatch;

// One network resource description as a provider gives it. Remote names use the program's
// network path form: "//server", "//server/share"; workgroups and providers are bare names.
struct NetResource {
    uint32_t scope = 0;
    uint32_t type = 0;
    uint32_t displayType = 0;
    uint32_t usage = 0;
    std::optional<std::string> localName;
    std::optional<std::string> remoteName;
    std::optional<std::string> comment;
    std::optional<std::string> provider;
};

// Scopes, resource types, display types and usage bits of a description.
enum NetScope : uint32_t { ResourceGlobalNet = 2, ResourceContext = 5 };
enum NetResourceType : uint32_t { ResourceTypeAny = 0, ResourceTypeDisk = 1 };
enum NetDisplayType : uint32_t {
    DisplayGeneric = 0,
    DisplayDomain = 1,
    DisplayServer = 2,
    DisplayShare = 3,
    DisplayNetwork = 6,
    DisplayDirectory = 9,
};
inline constexpr uint32_t UsageConnectable = 0x01;
inline constexpr uint32_t UsageContainer = 0x02;

// One share of a server.
struct ShareInfo {
    std::string name;
    uint32_t type = 0; // ShareType bits
    std::string remark;
};
enum ShareType : uint32_t {
    ShareDiskTree = 0,
    SharePrintQueue = 1,
    ShareDevice = 2,
    ShareIpc = 3,
    ShareSpecial = 0x80000000, // administrative or hidden ("$" at the end of the name)
};

// Results of the network calls.
enum NetResult : uint32_t {
    NetSuccess = 0,
    NetAccessDenied = 5,
    NetBadNetName = 67,
    NetMoreData = 234,
    NetNoMoreItems = 259,
    NetBadNetPath = 53,
    NetNoNetwork = 1222,
    NetConnectionRefused = 1225,
    NetTimeout = 1460,
    NetExtendedError = 1208,
};

// The network as a multiple-provider router presents it: browse enumerations, resource
// information, and the share listings of a server. Every call may run on any thread; the
// implementation serialises what needs it. Every call ends within the configured timeout.
class NetworkServices {
public:
    using EnumHandle = uint64_t;

    virtual ~NetworkServices() = default;

    // Opens a browse enumeration of scope ResourceContext (this machine's workgroup) or
    // ResourceGlobalNet below container (null for the top of the whole network).
    virtual uint32_t OpenEnum(uint32_t scope, uint32_t type, const NetResource* container,
                              EnumHandle& handle) = 0;
    // The next batch of entries: NetSuccess with at least one entry, NetNoMoreItems at the end,
    // anything else on failure.
    virtual uint32_t EnumResource(EnumHandle handle, std::vector<NetResource>& batch) = 0;
    virtual uint32_t CloseEnum(EnumHandle handle) = 0;

    // What the providers know of "//server": the description, and its parent (the workgroup,
    // with the provider's name set).
    virtual uint32_t GetResourceInformation(const std::string& remoteName, NetResource& info) = 0;
    virtual uint32_t GetResourceParent(const NetResource& resource, NetResource& parent) = 0;

    // The shares of a server ("//server/"), in answers that may be cut into several: NetSuccess
    // for the last answer, NetMoreData when resumeHandle leads to more.
    virtual uint32_t ShareEnum(const std::string& serverPath, uint32_t& resumeHandle,
                               std::vector<ShareInfo>& shares) = 0;
    // NetSuccess when the share exists and may be read.
    virtual uint32_t ShareGetInfo(const std::string& serverName, const std::string& shareName) = 0;

    // The entries of a folder of a share ("//server/share/dir/") with their metadata, read in
    // one pass. False, with an errno value, when the folder cannot be opened; a listing cut
    // off part-way keeps what arrived and returns true.
    virtual bool ReadFolder(const std::string& path, std::vector<DirectoryEntry>& entries,
                            int& error) = 0;

    // The deadline of each call in seconds, for messages about calls that ran out of it (0:
    // none).
    [[nodiscard]] virtual int TimeoutSeconds() const { return 0; }

    // Starts watching the share at share ("//server/share/") and everything below it for
    // changes, as the server reports them; null, with the words why, when that cannot start.
    // A network without change notifications (the default) starts none.
    virtual std::unique_ptr<ShareWatch> WatchShare(const std::string& share, std::string& problem);
};

// A network with nothing on it, for programs and tests that do not browse the network.
std::unique_ptr<NetworkServices> MakeEmptyNetwork();

} // namespace quarrow
