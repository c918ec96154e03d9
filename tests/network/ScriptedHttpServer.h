#pragma once

// An HTTP server of the test on 127.0.0.0/8 or ::1, standing in for a device's metadata side:
// it answers each request with the bytes a script makes of it, so every response a device
// might give — whole, in pieces, malformed, too large, never — is one row of a table away.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarrow::test {

class ScriptedHttpServer {
public:
    // The raw response to a request (its head and body as received), sent and then the
    // connection closed; std::nullopt keeps the connection open unanswered until the server
    // ends.
    using Script = std::function<std::optional<std::string>(const std::string& request)>;

    // address: numeric IPv4 or IPv6. pieceBytes: 0 sends each response at once; otherwise in
    // pieces of that many bytes a millisecond apart, so that the client reads it in as many.
    ScriptedHttpServer(const char* address, Script script, std::size_t pieceBytes = 0)
        : script_(std::move(script)), pieceBytes_(pieceBytes) {
        sockaddr_storage where{};
        socklen_t length = 0;
        auto* v4 = reinterpret_cast<sockaddr_in*>(&where);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&where);
        if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            length = sizeof *v4;
        } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            length = sizeof *v6;
        }
        fd_ = ::socket(where.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (length == 0 || fd_ < 0 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
            ::listen(fd_, 128) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            ADD_FAILURE() << "cannot listen on " << address;
        port_ = ntohs(where.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedHttpServer() {
        stop_ = true;
        thread_.join();
        for (int held : held_)
            ::close(held);
        ::close(fd_);
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    [[nodiscard]] std::string Port() const { return std::to_string(port_); }
    std::vector<std::string> Requests() { // each as it came: head and body
        std::lock_guard guard(lock_);
        return requests_;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Serve() {
        while (!stop_) {
            pollfd polled{fd_, POLLIN, 0};
            if (::poll(&polled, 1, 20) <= 0)
                continue;
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                Answer(client);
        }
    }

    void Answer(int client) {
        std::string request = ReadRequest(client);
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
        }
        std::optional<std::string> response = script_(request);
        if (!response) {
            held_.push_back(client);
            return;
        }
        int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::size_t piece = pieceBytes_ == 0 ? response->size() : pieceBytes_;
        for (std::size_t sent = 0; sent < response->size();) {
            // A client that stopped reading (it refused the response) ends the sending.
            ssize_t bytes = ::send(client, response->data() + sent,
                                   std::min(piece, response->size() - sent), MSG_NOSIGNAL);
            if (bytes <= 0)
                break;
            sent += static_cast<std::size_t>(bytes);
            if (pieceBytes_ != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(client);
    }

    // The headers and as much body as they announce, or what came within 2 s.
    static std::string ReadRequest(int client) {
        std::string request;
        char buffer[8192];
        auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline) {
            auto headersEnd = request.find("\r\n\r\n");
            if (headersEnd != std::string::npos &&
                request.size() >= headersEnd + 4 + ContentLength(request))
                break;
            pollfd polled{client, POLLIN, 0};
            if (::poll(&polled, 1, 20) <= 0)
                continue;
            ssize_t bytes = ::read(client, buffer, sizeof buffer);
            if (bytes <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(bytes));
        }
        return request;
    }

    static std::size_t ContentLength(const std::string& head) {
        const std::string label = "\r\nContent-Length: ";
        auto at = head.find(label);
        if (at == std::string::npos)
            return 0;
        at += label.size();
        return std::stoul("0" + head.substr(at, head.find("\r\n", at) - at));
    }

    Script script_;
    std::size_t pieceBytes_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    std::mutex lock_;                   // guards requests_
    std::vector<std::string> requests_; // filled by the thread
    std::vector<int> held_;             // connections left unanswered; only the thread
    std::thread thread_;
};

} // namespace quarrow::test
