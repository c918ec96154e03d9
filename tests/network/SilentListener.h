#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarrow::test {

// A TCP listener on a loopback address (127.0.0.1 unless told) that accepts every connection
// and never says a word, as a server that hangs. Port 0 picks a free one.
class SilentListener {
public:
    explicit SilentListener(const char* address = "127.0.0.1", uint16_t port = 0) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        socklen_t length = sizeof where;
        if (socket_ < 0 || ::inet_pton(AF_INET, address, &where.sin_addr) != 1 ||
            ::bind(socket_, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
            ::listen(socket_, 16) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            throw std::runtime_error(std::string("cannot listen on ") + address);
        port_ = ntohs(where.sin_port);
        // Ends when stop_ is set: every poll waits 100 ms at most.
        acceptor_ = std::thread([this] {
            while (!stop_) {
                pollfd ready{socket_, POLLIN, 0};
                if (::poll(&ready, 1, 100) == 1) {
                    const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (connection >= 0)
                        connections_.push_back(connection); // only this thread touches it
                }
            }
            for (const int connection : connections_)
                ::close(connection);
        });
    }
    ~SilentListener() {
        stop_ = true;
        acceptor_.join();
        ::close(socket_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    [[nodiscard]] uint16_t Port() const { return port_; }
    [[nodiscard]] std::string PortText() const { return std::to_string(port_); }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    std::vector<int> connections_;
    std::thread acceptor_;
};

} // namespace quarrow::test
