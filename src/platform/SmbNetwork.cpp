#include "platform/SmbNetwork.h"

#include "platform/FailureText.h"
#include "platform/ShareWatch.h"
#include "platform/SmbHelper.h"
#include "platform/SmbHelperPool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace quarrow {
namespace {

constexpr size_t EntriesPerBatch = 64; // about what a 16 KiB answer buffer holds

uint32_t NetResultOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return NetAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return NetBadNetName;
    case ETIMEDOUT:
        return NetTimeout;
    case ECONNREFUSED:
        return NetConnectionRefused;
    case ENETDOWN:
        return NetNoNetwork;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        return NetBadNetPath;
    default:
        return NetExtendedError;
    }
}

NetResource Description(uint32_t displayType, std::string remoteName, std::string comment) {
    NetResource resource;
    resource.scope = ResourceGlobalNet;
    resource.type = ResourceTypeAny;
    resource.displayType = displayType;
    resource.usage = UsageContainer;
    resource.remoteName = std::move(remoteName);
    resource.comment = std::move(comment);
    resource.provider = SmbNetwork::ProviderName;
    return resource;
}

std::string ServerNameOf(const std::string& remoteName) {
    std::string name = remoteName.starts_with("//") ? remoteName.substr(2) : remoteName;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

bool IsNumericAddress(const std::string& name) {
    return !name.empty() && (name.find(':') != std::string::npos ||
                             std::all_of(name.begin(), name.end(), [](char c) {
                                 return c == '.' || std::isdigit(static_cast<unsigned char>(c));
                             }));
}

// url ("smb://NAME/...") with its host replaced by a numeric address.
std::string WithHost(const std::string& url, const std::string& address) {
    constexpr std::string_view scheme = "smb://";
    const size_t end = url.find('/', scheme.size());
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return std::string(scheme) + host + (end == std::string::npos ? "" : url.substr(end));
}

} // namespace

SmbNetwork::SmbNetwork(SmbSettings settings, std::shared_ptr<CredentialStore> credentials)
    : settings_(std::move(settings)), credentials_(std::move(credentials)),
      timeoutMilliseconds_(settings_.timeoutMilliseconds) {
    SmbHelperPool::Settings pool;
    pool.program =
        settings_.helperProgram.empty() ? DefaultHelperProgram() : settings_.helperProgram;
    pool.configure.port = settings_.port;
    pool.configure.configFile = settings_.configFile;
    helpers_ = std::make_unique<SmbHelperPool>(std::move(pool));
}

SmbNetwork::~SmbNetwork() = default;

void SmbNetwork::SetTimeoutSeconds(int seconds) {
    timeoutMilliseconds_ = std::max(seconds, 0) * 1000;
}

int SmbNetwork::TimeoutSeconds() const {
    return timeoutMilliseconds_ > 0 ? (timeoutMilliseconds_ + 999) / 1000 : 20;
}

int SmbNetwork::Call(helper::RequestKind kind, const std::string& path, const std::string& url,
                     std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files,
                     PathNames names) {
    // Ends at the first answer that is no refusal of a login, or when the store has no other
    // login to try: each new one is the user's answer (or one entered meanwhile).
    for (;;) {
        std::optional<Credentials> used;
        const int error = CallOnce(kind, path, url, entries, files, names, used);
        if ((error != EACCES && error != EPERM) || !used || credentials_ == nullptr ||
            !credentials_->AfterRefusal(ServerOfPath(path), *used))
            return error;
        entries.clear();
        files.clear();
    }
}

int SmbNetwork::CallOnce(helper::RequestKind kind, const std::string& path, const std::string& url,
                         std::vector<helper::BrowseEntry>& entries,
                         std::vector<DirectoryEntry>& files, PathNames names,
                         std::optional<Credentials>& used) {
    // The helper's library gives up on a server that does not answer a request within the
    // timeout itself, and the helper then answers at once (a silent server fails after the
    // timeout). The program's own deadline catches what the library cannot bound: a helper
    // stuck or gone astray, a name lookup that hangs. It allows a listing that the server
    // answers round trip after round trip (a huge folder over a slow link, which the library
    // reads whole before handing out its first entry) twice the timeout, and is never off.
    constexpr int LibraryDefault = 20000; // milliseconds, what a timeout of 0 leaves
    const int timeout = timeoutMilliseconds_ > 0 ? timeoutMilliseconds_.load() : LibraryDefault;
    const int deadline = 2 * timeout + 1000;
    const std::string server = ServerOfPath(path);
    const auto call = [&](const std::string& target) {
        helper::Request request;
        request.kind = kind;
        request.timeoutMilliseconds = static_cast<uint32_t>(timeout);
        request.url = target;
        if (credentials_) {
            // A login belongs to the server's name, whatever address reaches it.
            used = credentials_->For(server);
            if (used)
                request.login = helper::Login{used->user, used->domain, used->password};
        }
        return helpers_->Call(std::move(request), deadline, entries, files);
    };
    if (directory_ == nullptr || names == PathNames::Workgroup || server.empty() ||
        IsNumericAddress(server))
        return call(url);
    // A discovered server is reached where it was discovered. A name not discovered yet is
    // tried as it is; only when the library cannot reach it by that name (it says EINVAL or
    // ENXIO for a name it cannot resolve, or a connection error, depending on its resolve
    // order) are the servers that announce themselves asked, once per session.
    if (const std::optional<std::string> address = directory_->AddressOf(server, false))
        return call(WithHost(url, *address));
    const int error = call(url);
    if (error != EINVAL && error != ENXIO && error != ECONNREFUSED && error != EHOSTUNREACH &&
        error != ENETUNREACH && error != EHOSTDOWN)
        return error;
    const std::optional<std::string> address = directory_->AddressOf(server, true);
    return address ? call(WithHost(url, *address)) : error;
}

std::string SmbNetwork::UrlFor(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "smb://";
    const std::string_view rest = std::string_view(path).substr(path.starts_with("//") ? 2 : 0);
    // The ':' of "host:port" stays as it is, for the library to reach that port.
    const size_t hostEnd = std::min(rest.find('/'), rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("-._~/!$&'()*,=", c) ||
                           (c == ':' && i < hostEnd);
        if (plain && byte != 0) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0x0F];
        }
    }
    return url;
}

bool SmbNetwork::ListUrl(const std::string& path, const std::string& url,
                         std::vector<Entry>& entries, int& error, PathNames names) {
    std::vector<DirectoryEntry> unused;
    error = Call(helper::RequestKind::ListEntries, path, url, entries, unused, names);
    return error == 0;
}

uint32_t SmbNetwork::OpenEnum(uint32_t scope, uint32_t, const NetResource* container,
                              EnumHandle& handle) {
    std::vector<NetResource> resources;
    if (scope == ResourceGlobalNet && container == nullptr) {
        resources.push_back(Description(DisplayNetwork, ProviderName, {}));
    } else {
        // This machine's workgroup, the workgroups of the whole network, or one workgroup.
        // Servers that announce themselves are asked meanwhile.
        if (directory_ != nullptr)
            directory_->Start();
        std::string path = "//";
        if (scope == ResourceContext)
            path += settings_.workgroup + "/";
        else if (container->displayType == DisplayDomain)
            path += container->remoteName.value_or("") + "/";
        else if (container->displayType != DisplayNetwork)
            return NetBadNetName;
        std::vector<Entry> entries;
        int error = 0;
        const bool listed = ListUrl(path, UrlFor(path), entries, error, PathNames::Workgroup);
        // Servers that announce themselves join the browse lists, which modern networks
        // often leave empty or switch off altogether.
        if (directory_ != nullptr) {
            std::vector<Entry> discovered;
            if (scope == ResourceContext)
                discovered = DiscoveredIn(settings_.workgroup);
            else if (container->displayType == DisplayDomain)
                discovered = DiscoveredIn(container->remoteName.value_or(""));
            else
                discovered = DiscoveredIn({});
            for (Entry& entry : discovered) {
                const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                    return e.type == entry.type && SameServerName(e.name, entry.name);
                });
                if (!known)
                    entries.push_back(std::move(entry));
            }
        }
        if (!listed && entries.empty())
            return NetResultOf(error);
        for (const Entry& entry : entries) {
            if (entry.type == helper::BrowseWorkgroup)
                resources.push_back(Description(DisplayDomain, entry.name, entry.comment));
            else if (entry.type == helper::BrowseServer)
                resources.push_back(Description(DisplayServer, "//" + entry.name, entry.comment));
        }
    }
    std::lock_guard guard(enumLock_);
    handle = nextHandle_++;
    open_[handle] = {std::move(resources), 0};
    return NetSuccess;
}

uint32_t SmbNetwork::EnumResource(EnumHandle handle, std::vector<NetResource>& batch) {
    std::lock_guard guard(enumLock_);
    batch.clear();
    const auto found = open_.find(handle);
    if (found == open_.end())
        return NetExtendedError;
    auto& [resources, position] = found->second;
    if (position >= resources.size())
        return NetNoMoreItems;
    const size_t count = std::min(EntriesPerBatch, resources.size() - position);
    batch.assign(resources.begin() + static_cast<ptrdiff_t>(position),
                 resources.begin() + static_cast<ptrdiff_t>(position + count));
    position += count;
    return NetSuccess;
}

uint32_t SmbNetwork::CloseEnum(EnumHandle handle) {
    std::lock_guard guard(enumLock_);
    return open_.erase(handle) == 1 ? NetSuccess : NetExtendedError;
}

std::vector<SmbNetwork::Entry> SmbNetwork::DiscoveredIn(const std::string& workgroup) {
    // An empty workgroup asks for the workgroups themselves.
    std::vector<Entry> entries;
    for (const DiscoveredServer& server : directory_->FirstServers()) {
        const std::string& group =
            server.workgroup.empty() ? settings_.workgroup : server.workgroup;
        if (workgroup.empty()) {
            const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                return SameServerName(e.name, group);
            });
            if (!listed)
                entries.push_back(Entry{group, helper::BrowseWorkgroup, {}});
        } else if (SameServerName(group, workgroup)) {
            entries.push_back(Entry{server.name, helper::BrowseServer, {}});
        }
    }
    return entries;
}

uint32_t SmbNetwork::FindInBrowseLists(const std::string& remoteName, Entry& server,
                                       Entry& workgroup) {
    const std::string name = ServerNameOf(remoteName);
    if (directory_ != nullptr) {
        for (const DiscoveredServer& found : directory_->Servers()) {
            if (SameServerName(found.name, name)) {
                server = Entry{found.name, helper::BrowseServer, {}};
                workgroup = Entry{found.workgroup.empty() ? settings_.workgroup : found.workgroup,
                                  helper::BrowseWorkgroup,
                                  {}};
                return NetSuccess;
            }
        }
    }
    std::vector<Entry> workgroups;
    int error = 0;
    if (!ListUrl("//", "smb://", workgroups, error))
        return NetResultOf(error);
    for (const Entry& candidate : workgroups) {
        if (candidate.type != helper::BrowseWorkgroup)
            continue;
        std::vector<Entry> servers;
        const std::string path = "//" + candidate.name + "/";
        if (!ListUrl(path, UrlFor(path), servers, error, PathNames::Workgroup))
            continue;
        for (const Entry& entry : servers) {
            if (entry.type == helper::BrowseServer && SameServerName(entry.name, name)) {
                server = entry;
                workgroup = candidate;
                return NetSuccess;
            }
        }
    }
    return NetBadNetName;
}

uint32_t SmbNetwork::GetResourceInformation(const std::string& remoteName, NetResource& info) {
    Entry server;
    Entry workgroup;
    const uint32_t result = FindInBrowseLists(remoteName, server, workgroup);
    if (result == NetSuccess)
        info = Description(DisplayServer, "//" + server.name, server.comment);
    return result;
}

uint32_t SmbNetwork::GetResourceParent(const NetResource& resource, NetResource& parent) {
    // The parent of a server is the workgroup whose browse list holds it.
    Entry server;
    Entry workgroup;
    const uint32_t result = FindInBrowseLists(resource.remoteName.value_or(""), server, workgroup);
    if (result == NetSuccess)
        parent = Description(DisplayDomain, workgroup.name, workgroup.comment);
    return result;
}

uint32_t SmbNetwork::ShareEnum(const std::string& serverPath, uint32_t& resumeHandle,
                               std::vector<ShareInfo>& shares) {
    shares.clear();
    std::vector<Entry> entries;
    int error = 0;
    if (!ListUrl(serverPath, UrlFor(serverPath), entries, error))
        return NetResultOf(error);
    for (const Entry& entry : entries) {
        uint32_t type = 0;
        switch (entry.type) {
        case helper::BrowseFileShare:
            type = entry.name.ends_with('$') ? (ShareDiskTree | ShareSpecial) : ShareDiskTree;
            break;
        case helper::BrowsePrinterShare:
            type = SharePrintQueue;
            break;
        case helper::BrowseCommsShare:
            type = ShareDevice;
            break;
        case helper::BrowseIpcShare:
            type = ShareIpc | ShareSpecial;
            break;
        default:
            continue;
        }
        shares.push_back({entry.name, type, entry.comment});
    }
    resumeHandle = static_cast<uint32_t>(shares.size());
    return NetSuccess; // the library reads every answer of the server at once
}

uint32_t SmbNetwork::ShareGetInfo(const std::string& serverName, const std::string& shareName) {
    const std::string path = "//" + serverName + "/" + shareName + "/";
    std::vector<Entry> unusedEntries;
    std::vector<DirectoryEntry> unusedFiles;
    return NetResultOf(
        Call(helper::RequestKind::OpenFolder, path, UrlFor(path), unusedEntries, unusedFiles));
}

bool SmbNetwork::ReadFolder(const std::string& path, std::vector<DirectoryEntry>& entries,
                            int& error) {
    std::vector<Entry> unused;
    error = Call(helper::RequestKind::ReadFolder, path, UrlFor(path), unused, entries);
    return error == 0;
}

bool SmbNetwork::StatPath(const std::string& path, DirectoryEntry& details, int& error) {
    std::vector<Entry> unused;
    std::vector<DirectoryEntry> found;
    error = Call(helper::RequestKind::Stat, path, UrlFor(path), unused, found);
    if (error == 0 && found.size() != 1)
        error = EPROTO;
    if (error != 0)
        return false;
    details = std::move(found.front());
    std::string_view name = path;
    while (name.size() > 2 && name.back() == '/')
        name.remove_suffix(1);
    details.name = std::string(name.substr(name.rfind('/') + 1));
    return true;
}

} // namespace quarrow

namespace quarrow {

std::unique_ptr<ShareWatch> SmbNetwork::WatchShare(const std::string& share, std::string& problem) {
    const std::string server = ServerOfPath(share);
    helper::Request request;
    request.id = 1;
    request.kind = helper::RequestKind::WatchShare;
    request.timeoutMilliseconds = static_cast<uint32_t>(std::max(0, timeoutMilliseconds_.load()));
    request.url = UrlFor(share);
    if (credentials_)
        if (const std::optional<Credentials> login = credentials_->For(server))
            request.login = helper::Login{login->user, login->domain, login->password};
    // Where a call would reach the server: at the address it was discovered at, if it was.
    if (directory_ != nullptr && !server.empty() && !IsNumericAddress(server))
        if (const std::optional<std::string> address = directory_->AddressOf(server, false))
            request.url = WithHost(request.url, *address);
    helper::Configure configure;
    configure.port = settings_.port;
    configure.configFile = settings_.configFile;
    std::unique_ptr<SmbHelper> helper = SmbHelper::Start(
        settings_.helperProgram.empty() ? DefaultHelperProgram() : settings_.helperProgram,
        configure, problem);
    if (!helper)
        return nullptr;
    if (!helper::WriteFrame(helper->Socket(), helper::EncodeRequest(request))) {
        problem = "the network helper watching " + share + " " + helper->Kill() + " at once";
        return nullptr;
    }
    return std::make_unique<ShareWatch>(std::move(helper), request.id);
}

} // namespace quarrow
