#pragma once

// Builds fixture trees in a fresh temporary folder and removes them, whatever they hold: names
// of any bytes, folders without permissions, chains deeper than PATH_MAX. Every failure throws,
// which fails the test that asked.

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quarrow::test {

inline void ThrowIf(bool failed, const std::string& what) {
    if (failed)
        throw std::system_error(errno, std::generic_category(), what);
}

// Removes name inside the folder dirFd, descending through directory descriptors so that no
// path is ever longer than one name.
inline void RemoveAt(int dirFd, const std::string& name) {
    if (::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT)
        return;
    ThrowIf(errno != EISDIR && errno != EPERM, "unlink " + name);
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        ::fchmodat(dirFd, name.c_str(), 0700, 0);
        return RemoveAt(dirFd, name);
    }
    ThrowIf(fd < 0, "open " + name);
    ::fchmod(fd, 0700);
    std::vector<std::string> names;
    DIR* dir = ::fdopendir(fd);
    ThrowIf(dir == nullptr, "fdopendir " + name);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view child = entry->d_name;
        if (child != "." && child != "..")
            names.emplace_back(child);
    }
    for (const std::string& child : names)
        RemoveAt(::dirfd(dir), child);
    ::closedir(dir);
    ThrowIf(::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0, "rmdir " + name);
}

// A temporary folder that lives as long as the object. Paths given to the builders are
// relative to the root and use '/' between names.
class TempTree {
public:
    TempTree() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarrow-test-XXXXXX";
        ThrowIf(::mkdtemp(pattern.data()) == nullptr, "mkdtemp");
        root_ = pattern;
        ::chmod(root_.c_str(), 0755); // readable by an unprivileged child process too
    }
    ~TempTree() {
        try {
            const size_t slash = root_.rfind('/');
            const int parent = ::open(root_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
            if (parent >= 0) {
                RemoveAt(parent, root_.substr(slash + 1));
                ::close(parent);
            }
        } catch (const std::exception&) {
            // Leave the rest for the system's cleaning of /tmp.
        }
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root without a trailing slash.
    [[nodiscard]] const std::string& Root() const { return root_; }
    [[nodiscard]] std::string Path(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }

    TempTree& Folder(std::string_view relative, mode_t mode = 0755) {
        ThrowIf(::mkdir(Path(relative).c_str(), mode) != 0, "mkdir " + std::string(relative));
        ::chmod(Path(relative).c_str(), mode); // past the umask
        return *this;
    }
    TempTree& File(std::string_view relative, std::string_view content = {}) {
        const int fd =
            ::open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ThrowIf(fd < 0, "create " + std::string(relative));
        const ssize_t written = ::write(fd, content.data(), content.size());
        ::close(fd);
        ThrowIf(written != static_cast<ssize_t>(content.size()), "write " + std::string(relative));
        return *this;
    }
    TempTree& Symlink(std::string_view relative, const std::string& target) {
        ThrowIf(::symlink(target.c_str(), Path(relative).c_str()) != 0,
                "symlink " + std::string(relative));
        return *this;
    }
    TempTree& Fifo(std::string_view relative) {
        ThrowIf(::mkfifo(Path(relative).c_str(), 0644) != 0, "mkfifo " + std::string(relative));
        return *this;
    }
    // Sets the access and modification times (seconds since 1970, UTC) of the entry itself.
    TempTree& Times(std::string_view relative, time_t modified) {
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        ThrowIf(::utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0,
                "utimensat " + std::string(relative));
        return *this;
    }
    TempTree& Mode(std::string_view relative, mode_t mode) {
        ThrowIf(::chmod(Path(relative).c_str(), mode) != 0, "chmod " + std::string(relative));
        return *this;
    }

private:
    std::string root_;
};

// Seconds since 1970 of a UTC calendar time.
inline time_t UtcTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return ::timegm(&fields);
}

} // namespace quarrow::test
