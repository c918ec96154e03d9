#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace quarrow {

// The HTTP/1.1 client that asks the devices WS-Discovery found for their metadata: many POSTs
// at once, from the calling thread, in one poll() loop over non-blocking sockets.
//
// Only "http://HOST[:PORT]/PATH" is asked, HOST a numeric IPv4 address or a bracketed IPv6 one
// (a zone written "%25zone"): no name is looked up, no proxy is used, no redirect is followed,
// nothing but plain HTTP is spoken. Each request is
//   POST PATH HTTP/1.1, Host, User-Agent "Quarrow/VERSION", Content-Type, Content-Length,
//   Connection: close
// and its response is read as HttpResponseReader reads it. The devices are other computers:
// every wait is bounded by the batch's deadline, cancellation is checked at least every 100 ms,
// and a response that breaks the protocol or a bound fails its request and nothing else.

// Where a URL sends a request.
struct HttpTarget {
    sockaddr_storage address{}; // with the port and, for a link-local IPv6 address, its zone
    socklen_t addressLength = 0;
    std::string host; // the Host header: the address as written, without its zone, and the port
                      // when the URL gives one
    std::string path; // the request target: path and query, never empty
};

// The host and port of a URL's authority ("host", "host:port", "[v6]", "[v6]:port"): the host
// without its brackets, and the port's text after ':' (none without ':'; it may be empty or not
// a number: the caller checks it). Nothing when a bracket is unclosed or something other than
// ':' follows the host.
struct HttpAuthority {
    std::string_view host;
    std::optional<std::string_view> port;
    bool ipv6 = false; // the host was written in brackets
};
std::optional<HttpAuthority> SplitHttpAuthority(std::string_view authority);

// Nothing for a URL this client does not ask: another scheme, a name, a login, a bad port, an
// unknown zone, or characters a request line cannot carry. A fragment is dropped.
std::optional<HttpTarget> ParseHttpUrl(std::string_view url);

struct HttpPost {
    std::string url;
    std::string contentType;
    std::string body;
};

enum class HttpFailure {
    None,      // a whole response came, whatever its status
    BadUrl,    // see ParseHttpUrl
    Connect,   // no connection: refused, unreachable
    Closed,    // the connection broke or ended before the response was whole
    Malformed, // the response broke HTTP/1.1 or the bounds of its head
    TooLarge,  // its body ran past maxBodyBytes
    Timeout,   // the deadline came first
    Cancelled, // the batch was cancelled first
};

struct HttpReply {
    HttpFailure failure = HttpFailure::Timeout;
    int status = 0;   // of a whole response; 0 when none came
    std::string body; // of a whole response, without its framing

    [[nodiscard]] bool Succeeded() const {
        return failure == HttpFailure::None && status >= 200 && status < 300;
    }
};

struct HttpPostBatch {
    std::vector<HttpPost> posts;
    std::chrono::steady_clock::time_point deadline; // for all of them together
    std::size_t maxConnections = 64; // in flight at once; the rest wait their turn, in order
    std::size_t maxBodyBytes = 64 * 1024;
    std::function<bool()> cancelled; // may be empty; asked at least every 100 ms
    // Each post's reply as it is settled, success or failure, on the calling thread and before
    // PostAll returns: post is its index in posts. May be empty.
    std::function<void(std::size_t post, const HttpReply& reply)> settled;
};

// Sends every post and returns their replies, in the order of posts. Returns by the deadline
// (or within about 100 ms of cancelling), with the requests still under way then failed.
std::vector<HttpReply> PostAll(const HttpPostBatch& batch);

} // namespace quarrow
