#include "search/ResultSaving.h"

#include "search/ResultTree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {
namespace {

std::string Failure(const std::string& path, int error) {
    return "cannot save the results to " + path + ": " + std::strerror(error);
}

// Writes the results to an open descriptor and closes it; false with errno set.
bool WriteAndClose(const ResultTree& results, int fd, bool sync) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    bool written = results.WriteResults(file) && std::fflush(file) == 0;
    int error = errno;
    if (written && sync && ::fsync(::fileno(file)) != 0) {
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

} // namespace

bool SaveResults(const ResultTree& results, const std::string& path, std::string& error) {
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 || !WriteAndClose(results, fd, false)) {
            error = Failure(path, errno);
            return false;
        }
        return true;
    }

    // Aside in the same folder, so that the final rename stays on one file system.
    std::string aside = path + ".XXXXXX";
    const int fd = ::mkstemp(aside.data());
    if (fd < 0) {
        error = Failure(path, errno);
        return false;
    }
    ::fchmod(
        fd, exists ? (target.st_mode & 07777) : 0644 & ~[] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());
    if (!WriteAndClose(results, fd, true) || ::rename(aside.c_str(), path.c_str()) != 0) {
        const int reason = errno;
        ::unlink(aside.c_str());
        error = Failure(path, reason);
        return false;
    }
    return true;
}

} // namespace quarrow
