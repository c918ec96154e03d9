#pragma once

// A socket of the test on an address of 127.0.0.0/8, standing in for a server that hangs or
// refuses: the network tests point the program at its port.

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quarrow::test {

// A TCP socket bound to address on port (0: a free one): listening, it takes connections (the
// kernel completes them) and never answers; not listening, every connection is refused.
class LocalSocket {
public:
    LocalSocket(const char* address, bool listening, uint16_t port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &where.sin_addr);
        socklen_t length = sizeof where;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
            (listening && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            return;
        port_ = ntohs(where.sin_port);
    }
    ~LocalSocket() { Close(); }
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Closing a listener resets the connections it holds, so a client waiting on one ends.
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // 0 when the socket could not be set up.
    [[nodiscard]] uint16_t Port() const { return port_; }
    [[nodiscard]] std::string PortText() const { return std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

} // namespace quarrow::test
