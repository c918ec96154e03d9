#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarrow {

// Reads the whole of a small file the user names (an authentication file, a settings file),
// never waiting on what is no file: a FIFO, a device or a socket is refused before anything is
// read (the open itself does not block), and so is a file larger than largest bytes, or one
// that grows past it while it is read. False with a reason that names the file.
bool ReadRegularFile(const std::string& path, size_t largest, std::string& content,
                     std::string& reason);

// Writes all of bytes to fd (errno tells why not). In pieces of 64 KiB: the kernel keeps what
// one write brings in as one unit of its page cache, and a reader that maps the file then holds
// a whole unit for every byte it reads; small units keep its memory to the parts it reads.
bool WriteWhole(int fd, std::string_view bytes);

} // namespace quarrow
