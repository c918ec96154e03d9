#include "SmbClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace quarrow::helper {
namespace {

static_assert(BrowseWorkgroup == SMBC_WORKGROUP && BrowseServer == SMBC_SERVER &&
              BrowseFileShare == SMBC_FILE_SHARE && BrowsePrinterShare == SMBC_PRINTER_SHARE &&
              BrowseCommsShare == SMBC_COMMS_SHARE && BrowseIpcShare == SMBC_IPC_SHARE);

constexpr int LibraryDefaultTimeout = 20000; // milliseconds, as a new context has it

// The login of the call under way; read by the library's auth callback on this same thread.
std::optional<Login> currentLogin;

void CopyInto(char* buffer, int size, const std::string& text) {
    if (size <= 0)
        return;
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void AuthCallback(SMBCCTX*, const char*, const char*, char* workgroup, int workgroupLength,
                  char* user, int userLength, char* password, int passwordLength) {
    if (!currentLogin)
        return; // guest
    CopyInto(user, userLength, currentLogin->user);
    CopyInto(password, passwordLength, currentLogin->password);
    if (!currentLogin->domain.empty())
        CopyInto(workgroup, workgroupLength, currentLogin->domain);
}

bool UsableName(const char* name) {
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr)
        return false;
    return !(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')));
}

// The port written after the host of an "smb://host:port/..." URL; empty when there is none.
std::string PortOf(std::string_view url) {
    constexpr std::string_view scheme = "smb://";
    if (!url.starts_with(scheme))
        return {};
    std::string_view host = url.substr(scheme.size());
    host = host.substr(0, host.find('/'));
    const size_t colon = host.rfind(':');
    return colon == std::string_view::npos ? std::string() : std::string(host.substr(colon + 1));
}

// errno after a failed library call, never 0: a failure without a reason is still a failure.
int LastError() {
    return errno != 0 ? errno : EIO;
}

// The root of the share of an "smb://host/share/..." URL: "smb://host/share/".
std::string ShareRootOf(const std::string& url) {
    constexpr std::string_view scheme = "smb://";
    const size_t host = url.find('/', scheme.size());
    if (host == std::string::npos)
        return url;
    const size_t share = url.find('/', host + 1);
    return share == std::string::npos ? url + "/" : url.substr(0, share + 1);
}

// What a watch needs in the library's callback.
struct WatchState {
    const SmbClient::WatchCalls* calls = nullptr;
    bool announced = false;
};

int OnChanges(const smbc_notify_callback_action* actions, size_t count, void* data) {
    auto& state = *static_cast<WatchState*>(data);
    // The library calls back only once the request for changes is on its way to the server:
    // from then on nothing that changes goes unreported.
    if (!state.announced) {
        state.announced = true;
        state.calls->watching();
    }
    std::vector<Change> changes;
    for (size_t i = 0; i < count; ++i) {
        if (actions[i].filename == nullptr)
            continue;
        std::string path = actions[i].filename;
        std::replace(path.begin(), path.end(), '\\', '/');
        changes.push_back({actions[i].action, std::move(path)});
    }
    if (!changes.empty())
        state.calls->take(std::move(changes));
    return state.calls->ended() ? 1 : 0;
}

} // namespace

bool SmbClient::Open(const Configure& configure) {
    context_ = smbc_new_context();
    if (context_ == nullptr)
        return false;
    smbc_setDebug(context_, 0);
    smbc_setOptionDebugToStderr(context_, 1); // the socket to the program is the only output
    smbc_setFunctionAuthDataWithContext(context_, AuthCallback);
    smbc_setOptionUseCCache(context_, 0);
    // A wrong password must fail, not fall back to an anonymous login; a guest (no login)
    // still gets in where the server allows guests.
    smbc_setOptionNoAutoAnonymousLogin(context_, 1);
    smbc_setPort(context_, configure.port);
    if (smbc_init_context(context_) == nullptr) {
        smbc_free_context(context_, 1);
        context_ = nullptr;
        return false;
    }
    if (!configure.configFile.empty())
        smbc_setConfiguration(context_, configure.configFile.c_str());
    smbc_setDebug(context_, 0);
    return true;
}

SmbClient::~SmbClient() {
    if (context_ != nullptr)
        smbc_free_context(context_, 1);
}

void SmbClient::Prepare(const std::optional<Login>& login, uint32_t timeoutMilliseconds,
                        const std::string& url) {
    currentLogin = login;
    // The library keeps its connections by server name alone, whatever port reached them: a
    // call to another port of a server already connected would go to the old port.
    if (std::string port = PortOf(url); port != port_) {
        smbc_getFunctionPurgeCachedServers(context_)(context_);
        port_ = std::move(port);
    }
    smbc_setTimeout(context_, timeoutMilliseconds > 0 ? static_cast<int>(timeoutMilliseconds)
                                                      : LibraryDefaultTimeout);
}

int SmbClient::ListEntries(const std::string& url, const std::function<void(BrowseEntry)>& take) {
    errno = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(context_)(context_, url.c_str());
    if (dir == nullptr)
        return LastError();
    while (const smbc_dirent* entry = smbc_getFunctionReaddir(context_)(context_, dir)) {
        if (!UsableName(entry->name))
            continue;
        take({entry->name, entry->smbc_type,
              entry->comment ? std::string(entry->comment) : std::string()});
    }
    smbc_getFunctionClosedir(context_)(context_, dir);
    return 0;
}

int SmbClient::ReadFolder(const std::string& url, const std::function<void(DirectoryEntry)>& take) {
    errno = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(context_)(context_, url.c_str());
    if (dir == nullptr)
        return LastError();
    // Sizes, times and attributes come with the listing itself: no request per entry.
    struct stat info {};
    while (const libsmb_file_info* file =
               smbc_getFunctionReaddirPlus2(context_)(context_, dir, &info)) {
        if (!UsableName(file->name))
            continue;
        DirectoryEntry entry;
        entry.name = file->name;
        entry.attributes = file->attrs;
        entry.size = file->size;
        entry.hasCreated = file->btime_ts.tv_sec != 0;
        entry.created = file->btime_ts;
        entry.accessed = file->atime_ts;
        entry.modified = file->mtime_ts;
        take(std::move(entry));
    }
    smbc_getFunctionClosedir(context_)(context_, dir);
    return 0;
}

int SmbClient::Stat(const std::string& url, DirectoryEntry& details) {
    struct stat info {};
    errno = 0;
    if (smbc_getFunctionStat(context_)(context_, url.c_str(), &info) != 0)
        return LastError();
    std::string_view path = url;
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    details.name = std::string(path.substr(path.rfind('/') + 1));
    details.attributes = S_ISDIR(info.st_mode) ? 0x10 : 0;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        details.attributes |= 0x01;
    details.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    details.accessed = info.st_atim;
    details.modified = info.st_mtim;
    return 0;
}

int SmbClient::OpenFolder(const std::string& url) {
    errno = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(context_)(context_, url.c_str());
    if (dir == nullptr)
        return LastError();
    smbc_getFunctionClosedir(context_)(context_, dir);
    return 0;
}

int SmbClient::WatchShare(const std::string& url, const WatchCalls& calls) {
    errno = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(context_)(context_, ShareRootOf(url).c_str());
    if (dir == nullptr)
        return LastError();
    constexpr uint32_t filter = SMBC_NOTIFY_CHANGE_FILE_NAME | SMBC_NOTIFY_CHANGE_DIR_NAME |
                                SMBC_NOTIFY_CHANGE_ATTRIBUTES | SMBC_NOTIFY_CHANGE_SIZE |
                                SMBC_NOTIFY_CHANGE_LAST_WRITE | SMBC_NOTIFY_CHANGE_CREATION;
    WatchState state{&calls};
    errno = 0;
    const int watched = smbc_getFunctionNotify(context_)(context_, dir, 1, filter,
                                                         WatchPollMilliseconds, OnChanges, &state);
    const int error = watched == 0 ? 0 : LastError();
    smbc_getFunctionClosedir(context_)(context_, dir);
    return error;
}

} // namespace quarrow::helper
