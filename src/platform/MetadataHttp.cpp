/*
 * Sends a batch of HTTP POST requests to literal IPv4 or IPv6 addresses, several at a time, and
 * gives one reply per post in the order of the posts. ParseHttpUrl turns each URL into a socket
 * address, a path and a Host value; PostRound opens nonblocking connections, writes each request
 * and feeds what comes back into an HttpResponseReader. One poll loop drives every open connection
 * and checks the deadline and the cancel callback between waits, and the settled callback hears of
 * each reply as it is fixed.
 */
#include "platform/MetadataHttp.h"

#include "platform/HttpResponseReader.h"
#include "platform/UniqueFd.h"
#include "resources/TextCompare.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBytes = 16 * 1024;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "" for the default port 80; nothing for one that is not 1 to 65535.
std::optional<uint16_t> ParsePort(std::string_view text) {
    if (text.empty())
        return uint16_t{80};
    // At most five digits keeps stoul from overflowing or throwing; the range check then drops 0
    // and values such as 99999.
    if (!AllDigits(text) || text.size() > 5)
        return std::nullopt;
    unsigned long port = std::stoul(std::string(text));
    if (port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(port);
}

// The interface a zone names, by name or by number; 0 for none.
unsigned ZoneIndex(std::string_view zone) {
    // A name of IF_NAMESIZE bytes or more cannot fit with its terminator, so it names no
    // interface.
    if (zone.empty() || zone.size() >= IF_NAMESIZE)
        return 0;
    if (AllDigits(zone))
        return zone.size() <= 9 ? static_cast<unsigned>(std::stoul(std::string(zone))) : 0;
    return ::if_nametoindex(std::string(zone).c_str());
}

bool SetIpv6(HttpTarget& target, std::string_view host, uint16_t port) {
    // In a URL the % before an IPv6 zone is percent-encoded, as in [fe80::1%25eth0].
    constexpr std::string_view kZone = "%25";
    auto zoneAt = host.find(kZone);
    std::string address(host.substr(0, zoneAt));
    sockaddr_in6 where{};
    where.sin6_family = AF_INET6;
    where.sin6_port = htons(port);
    if (::inet_pton(AF_INET6, address.c_str(), &where.sin6_addr) != 1)
        return false;
    // A zone that names no interface makes the whole address invalid rather than unscoped.
    if (zoneAt != std::string_view::npos &&
        (where.sin6_scope_id = ZoneIndex(host.substr(zoneAt + kZone.size()))) == 0)
        return false;
    std::memcpy(&target.address, &where, sizeof where);
    target.addressLength = sizeof where;
    // The Host value keeps the brackets but leaves the zone out.
    target.host = "[" + address + "]";
    return true;
}

bool SetIpv4(HttpTarget& target, std::string_view host, uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    std::string address(host);
    // Only a literal dotted address passes; a host name fails here and the URL is rejected.
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        return false;
    std::memcpy(&target.address, &where, sizeof where);
    target.addressLength = sizeof where;
    target.host = address;
    return true;
}

std::string RequestText(const HttpPost& post, const HttpTarget& target) {
    // Connection: close asks the server to end the connection after its reply, which also ends a
    // body sent without a length.
    return "POST " + target.path + " HTTP/1.1\r\nHost: " + target.host +
           "\r\nUser-Agent: Quarrow/" QUARROW_VERSION "\r\nContent-Type: " + post.contentType +
           "\r\nContent-Length: " + std::to_string(post.body.size()) +
           "\r\nConnection: close\r\n\r\n" + post.body;
}

// One request from its connection to its reply.
struct Exchange {
    std::size_t post;
    UniqueFd fd;
    std::string request;
    HttpResponseReader reader;
    std::size_t sent = 0;
    bool connected = false;

    // A connection still under way waits for the socket to become writable, which is how a
    // nonblocking connect reports that it finished.
    [[nodiscard]] bool Sending() const { return !connected || sent < request.size(); }
};

HttpReply ReplyOf(HttpResponseReader& reader) {
    switch (reader.Current()) {
    case HttpResponseReader::State::Complete:
        return {HttpFailure::None, reader.Status(), reader.TakeBody()};
    case HttpResponseReader::State::Malformed:
        return {HttpFailure::Malformed, 0, {}};
    case HttpResponseReader::State::TooLarge:
        return {HttpFailure::TooLarge, 0, {}};
    // A response still Reading or Truncated when it stops counts as a closed connection.
    case HttpResponseReader::State::Reading:
    case HttpResponseReader::State::Truncated:
        break;
    }
    return {HttpFailure::Closed, 0, {}};
}

// A batch under way: the posts not yet started wait in order, at most maxConnections
// exchanges are open, and one poll() waits on all of them.
class PostRound {
public:
    // A maxConnections of 0 is taken as 1, so the batch still moves.
    explicit PostRound(const HttpPostBatch& batch)
        : batch_(batch), replies_(batch.posts.size()),
          maxConnections_(std::max<std::size_t>(batch.maxConnections, 1)) {}

    std::vector<HttpReply> Run() {
        std::vector<pollfd> polled;
        // Ends when every post is settled, or at the deadline or cancellation, which settle
        // the rest: every wait below is bounded by the next check of both.
        while (true) {
            if (batch_.cancelled && batch_.cancelled())
                return SettleRest(HttpFailure::Cancelled);
            if (Clock::now() >= batch_.deadline)
                return SettleRest(HttpFailure::Timeout);
            // A post whose URL or socket fails is settled inside Start and takes no slot, so the
            // loop goes on to the next post.
            while (exchanges_.size() < maxConnections_ && next_ < batch_.posts.size())
                Start(next_++);
            if (exchanges_.empty())
                return std::move(replies_);
            polled.clear();
            for (const Exchange& exchange : exchanges_)
                polled.push_back({exchange.fd.Get(),
                                  static_cast<short>(exchange.Sending() ? POLLOUT : POLLIN), 0});
            // An interrupted poll just starts the next round; any other poll error settles every
            // unfinished post as Closed.
            if (::poll(polled.data(), polled.size(), Slice()) < 0 && errno != EINTR)
                return SettleRest(HttpFailure::Closed);
            // polled was built from exchanges_ in the same order and nothing is removed until
            // after this loop, so index i names the same exchange in both.
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (polled[i].revents == 0)
                    continue;
                if (std::optional<HttpReply> reply = Step(exchanges_[i], polled[i].revents)) {
                    Settle(exchanges_[i].post, std::move(*reply));
                    // Resetting the descriptor marks the exchange for the erase below.
                    exchanges_[i].fd.Reset();
                }
            }
            std::erase_if(exchanges_,
                          [](const Exchange& exchange) { return !exchange.fd.Valid(); });
        }
    }

private:
    // Up to the deadline, in slices short enough for cancellation to be noticed.
    int Slice() const {
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning at 0; 250 ms left gives a 100
        // ms slice, a past deadline 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(batch_.deadline - Clock::now());
        return static_cast<int>(std::clamp<long long>(left.count(), 0, 100));
    }

    void Start(std::size_t post) {
        std::optional<HttpTarget> target = ParseHttpUrl(batch_.posts[post].url);
        if (!target)
            return Settle(post, {HttpFailure::BadUrl, 0, {}});
        UniqueFd fd(
            ::socket(target->address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.Valid())
            return Settle(post, {HttpFailure::Connect, 0, {}});
        int connected = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&target->address),
                                  target->addressLength);
        // A nonblocking connect usually reports EINPROGRESS and finishes later, which Step checks;
        // 0 means it connected at once.
        if (connected != 0 && errno != EINPROGRESS)
            return Settle(post, {HttpFailure::Connect, 0, {}});
        exchanges_.push_back({post, std::move(fd), RequestText(batch_.posts[post], *target),
                              HttpResponseReader(batch_.maxBodyBytes), 0, connected == 0});
    }

    // What the ready events of one exchange lead to: its reply once it has one.
    static std::optional<HttpReply> Step(Exchange& exchange, short events) {
        int fd = exchange.fd.Get();
        if (!exchange.connected) {
            int error = 0;
            socklen_t length = sizeof error;
            // Once the socket is writable, SO_ERROR tells whether the connect succeeded.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return HttpReply{HttpFailure::Connect, 0, {}};
            exchange.connected = true;
        }
        if (exchange.sent < exchange.request.size()) {
            // MSG_NOSIGNAL makes a write to a closed peer an error instead of a SIGPIPE; a partial
            // send is counted in sent and the rest waits for the next writable event.
            ssize_t bytes = ::send(fd, exchange.request.data() + exchange.sent,
                                   exchange.request.size() - exchange.sent, MSG_NOSIGNAL);
            if (bytes < 0)
                return errno == EAGAIN || errno == EINTR
                           ? std::nullopt
                           : std::optional(HttpReply{HttpFailure::Closed, 0, {}});
            exchange.sent += static_cast<std::size_t>(bytes);
            return std::nullopt; // the answer is read once poll says it is there
        }
        // POLLHUP and POLLERR also lead to recv, which then reports the end or the error.
        if (!(events & (POLLIN | POLLHUP | POLLERR)))
            return std::nullopt;
        // Bounded: the reader stops at its limits, and the socket is drained at most that far.
        char buffer[kReadBytes];
        while (true) {
            ssize_t bytes = ::recv(fd, buffer, sizeof buffer, 0);
            if (bytes > 0) {
                if (exchange.reader.Feed({buffer, static_cast<std::size_t>(bytes)}) !=
                    HttpResponseReader::State::Reading)
                    return ReplyOf(exchange.reader);
            } else if (bytes == 0) {
                // End lets a body read to the close become Complete; anything else ends Truncated,
                // so the reply is Closed.
                exchange.reader.End();
                return ReplyOf(exchange.reader);
            } else if (errno == EAGAIN) {
                return std::nullopt;
            } else if (errno != EINTR) {
                return HttpReply{HttpFailure::Closed, 0, {}};
            }
        }
    }

    void Settle(std::size_t post, HttpReply reply) {
        // Replies are stored by post index, so their order follows the posts, not the order in
        // which they finish.
        replies_[post] = std::move(reply);
        if (batch_.settled)
            batch_.settled(post, replies_[post]);
    }

    // Open exchanges are settled first, then the posts never started, all with the same failure,
    // so every post ends with a reply.
    std::vector<HttpReply> SettleRest(HttpFailure failure) {
        for (const Exchange& exchange : exchanges_)
            Settle(exchange.post, {failure, 0, {}});
        exchanges_.clear();
        while (next_ < batch_.posts.size())
            Settle(next_++, {failure, 0, {}});
        return std::move(replies_);
    }

    const HttpPostBatch& batch_;
    std::vector<HttpReply> replies_;
    std::size_t maxConnections_;
    std::vector<Exchange> exchanges_; // open, in the order they were started
    std::size_t next_ = 0;            // the first post not yet started
};

} // namespace

std::optional<HttpAuthority> SplitHttpAuthority(std::string_view authority) {
    HttpAuthority parts;
    std::string_view afterHost;
    // A bracket opens an IPv6 literal, which holds colons of its own; otherwise the first colon
    // ends the host.
    parts.ipv6 = authority.starts_with('[');
    if (parts.ipv6) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        parts.host = authority.substr(1, close - 1);
        afterHost = authority.substr(close + 1);
    } else {
        const auto colon = authority.find(':');
        parts.host = authority.substr(0, colon);
        afterHost = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    // Anything after the host must be ":" and a port, so "[::1]x" fails, while "[::1]:" gives an
    // empty port that ParsePort takes as 80.
    if (!afterHost.empty()) {
        if (afterHost.front() != ':')
            return std::nullopt;
        parts.port = afterHost.substr(1);
    }
    return parts;
}

std::optional<HttpTarget> ParseHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    // The scheme is matched without regard to case, and only http is accepted.
    if (url.size() < kScheme.size() || !EqualsNoCase(url.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    // The fragment is never sent, so it is cut before the authority and path are found.
    rest = rest.substr(0, rest.find('#'));
    auto authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);

    HttpTarget target;
    target.path = authorityEnd == std::string_view::npos ? "/" : rest.substr(authorityEnd);
    if (target.path.front() == '?')
        target.path.insert(0, "/");
    // Spaces, control bytes and non-ASCII bytes in the path would break the request line, so such
    // a URL is rejected.
    if (std::any_of(target.path.begin(), target.path.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f;
        }))
        return std::nullopt;

    const std::optional<HttpAuthority> parts = SplitHttpAuthority(authority);
    if (!parts)
        return std::nullopt;
    const bool ipv6 = parts->ipv6;
    const std::string_view host = parts->host;
    const std::string_view portText = parts->port.value_or(std::string_view{});
    std::optional<uint16_t> port = ParsePort(portText);
    if (!port || !(ipv6 ? SetIpv6(target, host, *port) : SetIpv4(target, host, *port)))
        return std::nullopt;
    // The port goes into Host only as written in the URL; the default 80 stays out.
    if (!portText.empty())
        target.host += ":" + std::string(portText);
    return target;
}

std::vector<HttpReply> PostAll(const HttpPostBatch& batch) {
    // Each call runs a round of its own and returns once every post has a reply.
    return PostRound(batch).Run();
}

} // namespace quarrow
