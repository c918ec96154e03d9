#include "platform/SmbNetwork.h"

#include "platform/SmbLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quarrow {
namespace {

// libsmbclient is not safe across threads, even with a context per thread: every call into
// it, context set-up and tear-down included, holds this lock.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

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
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        return NetBadNetPath;
    default:
        return NetExtendedError;
    }
}

void CopyInto(char* buffer, int size, const std::string& text) {
    if (size <= 0)
        return;
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The library, once loaded; call with the library lock held.
const SmbLibrary* Library() {
    std::string error;
    return SmbLibrary::Shared(error);
}

// Runs inside a library call, on the calling thread, with the library lock held: it only
// reads the logins the program already has.
void AuthCallback(SMBCCTX* context, const char* server, const char*, char* workgroup,
                  int workgroupLength, char* user, int userLength, char* password,
                  int passwordLength) {
    const auto* network = static_cast<const SmbNetwork*>(Library()->getOptionUserData(context));
    const std::optional<Credentials> credentials =
        network ? network->CredentialsFor(server ? server : "") : std::nullopt;
    if (!credentials)
        return; // guest
    CopyInto(user, userLength, credentials->user);
    CopyInto(password, passwordLength, credentials->password);
    if (!credentials->domain.empty())
        CopyInto(workgroup, workgroupLength, credentials->domain);
}

// One library context, made and freed under the library lock.
struct ContextDeleter {
    void operator()(SMBCCTX* context) const { Library()->freeContext(context, 1); }
};
using ContextPtr = std::unique_ptr<SMBCCTX, ContextDeleter>;

ContextPtr MakeContext(const SmbLibrary& library, const SmbSettings& settings, SmbNetwork* owner) {
    ContextPtr context(library.newContext());
    if (!context)
        return nullptr;
    SMBCCTX* ctx = context.get();
    library.setDebug(ctx, 0);
    library.setOptionDebugToStderr(ctx, 1); // standard output belongs to the program
    library.setOptionUserData(ctx, owner);
    library.setFunctionAuthDataWithContext(ctx, AuthCallback);
    library.setOptionUseCCache(ctx, 0);
    // A wrong password must fail, not fall back to an anonymous login; a guest (no login)
    // still gets in where the server allows guests.
    library.setOptionNoAutoAnonymousLogin(ctx, 1);
    library.setPort(ctx, settings.port);
    library.setTimeout(ctx, settings.timeoutMilliseconds);
    if (library.initContext(ctx) == nullptr)
        return nullptr;
    if (!settings.configFile.empty())
        library.setConfiguration(ctx, settings.configFile.c_str());
    library.setDebug(ctx, 0);
    return context;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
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

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

namespace {

// Each SmbNetwork gets its context on first use; kept here so that nothing else includes
// libsmbclient.
std::map<const SmbNetwork*, ContextPtr>& Contexts() {
    static std::map<const SmbNetwork*, ContextPtr> contexts;
    return contexts;
}

// The context of network, made on first use; call with the library lock held. Null with
// error set (ELIBACC: the library could not be loaded) when there is none.
SMBCCTX* ContextOf(const SmbNetwork* network, const SmbSettings& settings, int& error) {
    std::string reason;
    const SmbLibrary* library = SmbLibrary::Shared(reason);
    if (library == nullptr) {
        error = ELIBACC;
        return nullptr;
    }
    ContextPtr& context = Contexts()[network];
    if (!context)
        context = MakeContext(*library, settings, const_cast<SmbNetwork*>(network));
    if (!context)
        error = ENOMEM;
    return context.get();
}

} // namespace

SmbNetwork::SmbNetwork(SmbSettings settings, std::shared_ptr<const CredentialStore> credentials)
    : settings_(std::move(settings)), credentials_(std::move(credentials)) {
}

SmbNetwork::~SmbNetwork() {
    std::lock_guard guard(LibraryLock());
    Contexts().erase(this);
}

std::optional<Credentials> SmbNetwork::CredentialsFor(const std::string& server) const {
    return credentials_ ? credentials_->For(server) : std::nullopt;
}

std::string SmbNetwork::UrlFor(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "smb://";
    const std::string_view rest = std::string_view(path).substr(path.starts_with("//") ? 2 : 0);
    for (const char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("-._~/!$&'()*,=", c);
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

bool SmbNetwork::ListUrl(const std::string& url, std::vector<Entry>& entries, int& error) {
    std::lock_guard guard(LibraryLock());
    SMBCCTX* context = ContextOf(this, settings_, error);
    if (context == nullptr)
        return false;
    const SmbLibrary& library = *Library();
    SMBCFILE* dir = library.getFunctionOpendir(context)(context, url.c_str());
    if (dir == nullptr) {
        error = errno;
        return false;
    }
    while (const smbc_dirent* entry = library.getFunctionReaddir(context)(context, dir)) {
        if (IsDotEntry(entry->name))
            continue;
        entries.push_back({entry->name, entry->smbc_type,
                           entry->comment ? std::string(entry->comment) : std::string()});
    }
    library.getFunctionClosedir(context)(context, dir);
    return true;
}

uint32_t SmbNetwork::OpenEnum(uint32_t scope, uint32_t, const NetResource* container,
                              EnumHandle& handle) {
    std::vector<NetResource> resources;
    if (scope == ResourceGlobalNet && container == nullptr) {
        resources.push_back(Description(DisplayNetwork, ProviderName, {}));
    } else {
        // This machine's workgroup, the workgroups of the whole network, or one workgroup.
        std::string url = "smb://";
        if (scope == ResourceContext)
            url += settings_.workgroup + "/";
        else if (container->displayType == DisplayDomain)
            url = UrlFor("//" + container->remoteName.value_or("") + "/");
        else if (container->displayType != DisplayNetwork)
            return NetBadNetName;
        std::vector<Entry> entries;
        int error = 0;
        if (!ListUrl(url, entries, error))
            return NetResultOf(error);
        for (const Entry& entry : entries) {
            if (entry.type == SMBC_WORKGROUP)
                resources.push_back(Description(DisplayDomain, entry.name, entry.comment));
            else if (entry.type == SMBC_SERVER)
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

uint32_t SmbNetwork::FindInBrowseLists(const std::string& remoteName, Entry& server,
                                       Entry& workgroup) {
    const std::string name = ServerNameOf(remoteName);
    std::vector<Entry> workgroups;
    int error = 0;
    if (!ListUrl("smb://", workgroups, error))
        return NetResultOf(error);
    for (const Entry& candidate : workgroups) {
        if (candidate.type != SMBC_WORKGROUP)
            continue;
        std::vector<Entry> servers;
        if (!ListUrl(UrlFor("//" + candidate.name + "/"), servers, error))
            continue;
        for (const Entry& entry : servers) {
            if (entry.type == SMBC_SERVER && EqualsIgnoringAsciiCase(entry.name, name)) {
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
    if (!ListUrl(UrlFor(serverPath), entries, error))
        return NetResultOf(error);
    for (const Entry& entry : entries) {
        uint32_t type = 0;
        switch (entry.type) {
        case SMBC_FILE_SHARE:
            type = entry.name.ends_with('$') ? (ShareDiskTree | ShareSpecial) : ShareDiskTree;
            break;
        case SMBC_PRINTER_SHARE:
            type = SharePrintQueue;
            break;
        case SMBC_COMMS_SHARE:
            type = ShareDevice;
            break;
        case SMBC_IPC_SHARE:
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
    std::lock_guard guard(LibraryLock());
    int error = 0;
    SMBCCTX* context = ContextOf(this, settings_, error);
    if (context == nullptr)
        return NetResultOf(error);
    const SmbLibrary& library = *Library();
    const std::string url = UrlFor("//" + serverName + "/" + shareName + "/");
    SMBCFILE* dir = library.getFunctionOpendir(context)(context, url.c_str());
    if (dir == nullptr)
        return NetResultOf(errno);
    library.getFunctionClosedir(context)(context, dir);
    return NetSuccess;
}

bool SmbNetwork::ReadFolder(const std::string& path, std::vector<DirectoryEntry>& entries,
                            int& error) {
    std::lock_guard guard(LibraryLock());
    SMBCCTX* context = ContextOf(this, settings_, error);
    if (context == nullptr)
        return false;
    const SmbLibrary& library = *Library();
    SMBCFILE* dir = library.getFunctionOpendir(context)(context, UrlFor(path).c_str());
    if (dir == nullptr) {
        error = errno;
        return false;
    }
    // Sizes, times and attributes come with the listing itself: no request per entry.
    struct stat info {};
    while (const libsmb_file_info* file =
               library.getFunctionReaddirPlus2(context)(context, dir, &info)) {
        if (file->name == nullptr || IsDotEntry(file->name))
            continue;
        DirectoryEntry entry;
        entry.name = file->name;
        entry.attributes = file->attrs;
        entry.size = file->size;
        entry.hasCreated = file->btime_ts.tv_sec != 0;
        entry.created = file->btime_ts;
        entry.accessed = file->atime_ts;
        entry.modified = file->mtime_ts;
        entries.push_back(std::move(entry));
    }
    library.getFunctionClosedir(context)(context, dir);
    return true;
}

} // namespace quarrow
