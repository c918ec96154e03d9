#include "platform/DirectoryListing.h"

#include "platform/TreeLimits.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quarrow {
namespace {

constexpr int DirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// Longest piece handed to one openat when a path is longer than the kernel takes at once.
constexpr size_t PieceLength = PATH_MAX / 2;

UniqueFd OpenLongPath(std::string_view path, int& error) {
    UniqueFd current(::open(path.front() == '/' ? "/" : ".", DirectoryOpenFlags));
    if (!current.Valid()) {
        error = errno;
        return {};
    }
    size_t position = path.front() == '/' ? 1 : 0;
    while (position < path.size()) {
        // Cut at the last separator that keeps the piece short enough.
        size_t end = path.size();
        if (end - position > PieceLength) {
            end = path.rfind('/', position + PieceLength);
            if (end == std::string_view::npos || end <= position) {
                error = ENAMETOOLONG; // a single name longer than any file system allows
                return {};
            }
        }
        const std::string piece(path.substr(position, end - position));
        position = end + 1;
        if (piece.empty())
            continue;
        UniqueFd next(::openat(current.Get(), piece.c_str(), DirectoryOpenFlags));
        if (!next.Valid()) {
            error = errno;
            return {};
        }
        current = std::move(next);
    }
    return current;
}

} // namespace

UniqueFd OpenDirectory(std::string_view path, int& error) {
    if (path.empty()) {
        error = ENOENT;
        return {};
    }
    if (path.size() < PATH_MAX) {
        const std::string text(path);
        UniqueFd fd(::open(text.c_str(), DirectoryOpenFlags));
        if (fd.Valid())
            return fd;
        error = errno;
        if (error != ENAMETOOLONG)
            return {};
    }
    return OpenLongPath(path, error);
}

UniqueFd OpenDirectoryAt(int parent, const std::string& name, int& error) {
    UniqueFd fd(::openat(parent, name.c_str(), DirectoryOpenFlags));
    if (!fd.Valid())
        error = errno;
    return fd;
}

bool ReadFolderNames(int directoryFd, FolderNames& names, int& error, size_t limit) {
    // Straight from the kernel in large batches: a folder costs its getdents64 calls and
    // nothing else.
    struct LinuxDirent64 {
        uint64_t inode;
        int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    alignas(LinuxDirent64) static thread_local char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::getdents64(directoryFd, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0) {
            error = errno;
            return false;
        }
        // Room for every name the batch may hold, taken at once: a record is at least 24
        // bytes long and holds its name with its NUL.
        names.Reserve(static_cast<size_t>(read) / 24, static_cast<size_t>(read));
        for (ssize_t position = 0; position < read;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + position);
            position += entry->length;
            const char* name = entry->name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (names.Size() >= limit) {
                names = FolderNames();
                error = ErrorTooManyEntries;
                return false;
            }
            names.Add(name, entry->type);
        }
    }
}

bool StatEntry(int directoryFd, const char* name, DirectoryEntry& out) {
    struct statx info {};
    constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME |
                              STATX_BTIME | STATX_BLOCKS | STATX_INO | STATX_NLINK;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(directoryFd, name, flags, mask, &info) != 0)
        return false;
    uint32_t attributes = 0;
    bool isFolder = S_ISDIR(info.stx_mode);
    if (S_ISLNK(info.stx_mode)) {
        // A link is sized and dated as itself, so that nothing is counted twice; only where
        // it leads decides whether it is shown as a folder.
        attributes |= AttrReparsePoint;
        struct statx target {};
        isFolder = ::statx(directoryFd, name, AT_NO_AUTOMOUNT, STATX_TYPE, &target) == 0 &&
                   S_ISDIR(target.stx_mode);
    }
    if (isFolder)
        attributes |= AttrDirectory;
    if ((info.stx_mode & 0222) == 0)
        attributes |= AttrReadOnly;
    if (name[0] == '.')
        attributes |= AttrHidden;

    out.name = name;
    out.attributes = attributes;
    out.size = info.stx_size;
    out.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    out.allocated = info.stx_blocks * 512;
    out.inode = info.stx_ino;
    out.links = info.stx_nlink;
    const auto toTimespec = [](const struct statx_timestamp& t) {
        return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    };
    out.hasCreated = (info.stx_mask & STATX_BTIME) != 0;
    out.created = toTimespec(info.stx_btime);
    out.accessed = toTimespec(info.stx_atime);
    out.modified = toTimespec(info.stx_mtime);
    return true;
}

bool ReadFolder(std::string_view path, std::vector<DirectoryEntry>& entries, int& error) {
    UniqueFd fd = OpenDirectory(path, error);
    if (!fd.Valid())
        return false;
    FolderNames names;
    if (!ReadFolderNames(fd.Get(), names, error, CurrentTreeLimits().entries) &&
        error == ErrorTooManyEntries)
        return false;
    entries.reserve(entries.size() + names.Size());
    for (size_t i = 0; i < names.Size(); ++i) {
        DirectoryEntry entry;
        if (StatEntry(fd.Get(), names.Name(i).data(), entry))
            entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace quarrow

namespace quarrow {

bool StatPath(std::string_view path, DirectoryEntry& out, int& error) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (path == "/" || slash == std::string_view::npos) {
        UniqueFd fd = OpenDirectory(path.empty() ? "." : path, error);
        if (!fd.Valid())
            return false;
        out = DirectoryEntry{};
        out.name = std::string(path);
        out.attributes = AttrDirectory;
        return true;
    }
    // The parent is opened only to be passed through (O_PATH), so a folder that may be
    // traversed but not read still leads to what lies below it.
    const std::string parentPath(slash == 0 ? "/" : path.substr(0, slash));
    UniqueFd parent(parentPath.size() < PATH_MAX
                        ? ::open(parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                        : -1);
    if (!parent.Valid()) {
        error = errno;
        if (parentPath.size() < PATH_MAX && error != ENAMETOOLONG)
            return false;
        parent = OpenDirectory(parentPath, error);
    }
    if (!parent.Valid())
        return false;
    const std::string name(path.substr(slash + 1));
    if (!StatEntry(parent.Get(), name.c_str(), out)) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace quarrow
