#include "search/ResultSaving.h"

#include "search/ResultTree.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int MostLinksFollowed = 40;

// Where a save goes: the file a path names once its links are followed.
struct Target {
    std::string path;
    bool exists = false;
    struct stat status {};
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows path while it names a symbolic link; false with errno set when a step cannot be read
// for another reason than the last name being missing.
bool Resolve(const std::string& path, Target& target) {
    target.path = path;
    for (int followed = 0;; ++followed) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            if (errno != ENOENT)
                return false;
            target.exists = false;
            return true;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return true;
        }
        if (followed == MostLinksFollowed) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) == buffer.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string content(buffer.data(), static_cast<size_t>(length));
        target.path = content.starts_with('/') ? content : FolderOf(target.path) + content;
    }
}

// The process's file-creation mask, read without changing it: umask() would change it for
// every thread for a moment.
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// Writes the results to an open descriptor, flushes them to disk and closes it; false with
// errno set.
bool WriteAndClose(const ResultTree& results, int fd) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    bool written = results.WriteResults(file) && std::fflush(file) == 0;
    int error = errno;
    if (written && ::fsync(::fileno(file)) != 0) {
        written = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    return written;
}

size_t PathsWithLineBreaks(const ResultTree& results) {
    std::vector<ResultItemId> files;
    results.Visit([&files](const ResultItemData& data, int) {
        if (data.id.IsFile())
            files.push_back(data.id);
    });
    size_t count = 0;
    for (const ResultItemId file : files)
        if (results.Data(file).path.find_first_of("\r\n") != std::string::npos)
            ++count;
    return count;
}

// The message of a save to path that failed for reason, naming the file a link led to.
std::string SaveError(const std::string& path, const Target& target, const std::string& reason) {
    std::string error = "cannot save the results to " + path;
    if (target.path != path && !target.path.empty())
        error += " (a link to " + target.path + ")";
    return error + ": " + reason;
}

// The file a save to path writes, checked as far as it can be before anything is written:
// false with the message naming the file and the reason.
bool CheckTarget(const std::string& path, Target& target, std::string& error) {
    const auto fail = [&](const std::string& reason) {
        error = SaveError(path, target, reason);
        return false;
    };
    if (path.empty())
        return fail("no file name was given");
    if (!Resolve(path, target))
        return fail(std::strerror(errno));
    // Opening a FIFO for writing would wait for a reader, and a device or socket is no file to
    // replace: refuse them before anything is opened.
    if (target.exists && !S_ISREG(target.status.st_mode))
        return fail(target.path + " is not a regular file");
    // The file would be replaced, not written, so the folder's permissions would allow it:
    // keep a file the user may not write as the user has set it.
    if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(std::strerror(errno));
    // The new file is made in the folder, which must take it.
    const std::string folder = FolderOf(target.path);
    if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return fail(std::strerror(errno));
    return true;
}

} // namespace

bool CheckSaveTarget(const std::string& path, std::string& error) {
    Target target;
    return CheckTarget(path, target, error);
}

bool SaveResults(const ResultTree& results, const std::string& path, std::string& error,
                 size_t& pathsWithLineBreaks) {
    Target target;
    if (!CheckTarget(path, target, error))
        return false;
    const auto fail = [&](const std::string& reason) {
        error = SaveError(path, target, reason);
        return false;
    };
    const size_t withLineBreaks = PathsWithLineBreaks(results);
    // Aside in the same folder, so that the final rename stays on one file system; a short
    // name, so that a target name near the longest allowed still leaves room for it.
    const std::string folder = FolderOf(target.path);
    std::string aside = folder + ".quarrow-save-XXXXXX";
    const int fd = ::mkstemp(aside.data());
    if (fd < 0)
        return fail(std::strerror(errno));
    const mode_t mode = target.exists ? target.status.st_mode & 07777 : 0666 & ~CreationMask();
    if (::fchmod(fd, mode) != 0 || !WriteAndClose(results, fd) ||
        ::rename(aside.c_str(), target.path.c_str()) != 0) {
        const int reason = errno;
        ::unlink(aside.c_str());
        return fail(std::strerror(reason));
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    pathsWithLineBreaks = withLineBreaks;
    return true;
}

bool SaveResults(const ResultTree& results, const std::string& path, std::string& error) {
    size_t pathsWithLineBreaks = 0;
    return SaveResults(results, path, error, pathsWithLineBreaks);
}

} // namespace quarrow
