/*
 * Reads a small regular file whole into a string under a byte bound, and writes a buffer to a
 * descriptor until every byte is written. Both retry a call interrupted by a signal (EINTR).
 */
#include "platform/RegularFile.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

bool ReadRegularFile(const std::string& path, size_t largest, std::string& content,
                     std::string& reason) {
    // Every failure goes through here: the reason starts with the path, and content is emptied so
    // the caller never keeps part of a read.
    const auto fail = [&](const std::string& why) {
        reason = path + ": " + why;
        content.clear();
        return false;
    };
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return fail(std::strerror(errno));
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return fail("not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(largest) + " bytes";
    // Checked before any read, from fstat's size: with largest 4096, a 5000-byte file fails here.
    if (static_cast<uint64_t>(status.st_size) > largest)
        return fail(tooLarge);
    content.clear();
    content.reserve(static_cast<size_t>(status.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t read = ::read(fd.Get(), buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return fail(std::strerror(errno));
        if (read == 0)
            return true;
        // Checked again for each chunk because the file can grow after fstat: with largest 100 and
        // 90 bytes held, a 20-byte read fails.
        if (content.size() + static_cast<size_t>(read) > largest)
            return fail(tooLarge);
        content.append(buffer, static_cast<size_t>(read));
    }
}

bool WriteWhole(int fd, std::string_view bytes) {
    constexpr size_t Piece = size_t{64} << 10;
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), std::min(Piece, bytes.size()));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes also fails, so the loop cannot spin without progress.
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

} // namespace quarrow
