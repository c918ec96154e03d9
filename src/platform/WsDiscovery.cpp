#include "platform/WsDiscovery.h"

#include "platform/EngineLog.h"
#include "platform/MetadataHttp.h"
#include "platform/ServerDirectory.h"
#include "platform/UniqueFd.h"
#include "platform/WsDiscoveryMessages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxDatagramBytes = 64 * 1024;
constexpr std::size_t kMaxMetadataBytes = 64 * 1024;
// However many devices answer, this many are asked for their names; the rest are ignored.
constexpr std::size_t kMaxEndpoints = 4096;
// Metadata requests in flight at once: enough that a busy network is asked in one round trip
// or two, few enough to stay far below the process's descriptor limit.
constexpr std::size_t kMaxConnections = 64;
constexpr int kDiscoveryPort = 3702;

// One socket the probe leaves by, and where to: a multicast group on one interface, or one of
// the targets the caller named. Answers come back to the same socket.
struct ProbeSocket {
    UniqueFd fd;
    sockaddr_storage target{};
    socklen_t targetLength = 0;
};

// A device that answered, with the address it answered from and the URL to ask it there.
struct Endpoint {
    std::string endpointAddress;
    std::string sender;
    std::string metadataUrl;
};

UniqueFd DatagramSocket(int family) {
    UniqueFd fd(::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return fd;
    // Many devices answer at once; a larger buffer keeps the kernel from dropping their answers
    // before the poll loop reads them.
    int bytes = 1 << 20;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    return fd;
}

std::optional<ProbeSocket> UnicastSocket(const std::string& target) {
    std::string host;
    std::string port;
    if (target.starts_with('[')) {
        auto close = target.find("]:");
        if (close == std::string::npos)
            return std::nullopt;
        host = target.substr(1, close - 1);
        port = target.substr(close + 2);
    } else {
        auto colon = target.rfind(':');
        if (colon == std::string::npos)
            return std::nullopt;
        host = target.substr(0, colon);
        port = target.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return std::nullopt;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    ProbeSocket probe{DatagramSocket(found->ai_family), {}, found->ai_addrlen};
    if (!probe.fd.Valid())
        return std::nullopt;
    std::memcpy(&probe.target, found->ai_addr, found->ai_addrlen);
    return probe;
}

std::vector<ProbeSocket> MulticastSockets() {
    std::vector<ProbeSocket> sockets;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        LogMessage(std::string("WS-Discovery: cannot list the network interfaces: ") +
                   std::strerror(errno));
        return sockets;
    }
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(interfaces, &::freeifaddrs);
    std::set<unsigned> ipv6Interfaces; // an interface has many IPv6 addresses; one probe each
    for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_MULTICAST) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        int family = entry->ifa_addr->sa_family;
        if (family == AF_INET) {
            ProbeSocket probe{DatagramSocket(AF_INET), {}, sizeof(sockaddr_in)};
            if (!probe.fd.Valid())
                continue;
            sockaddr_in local = *reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            local.sin_port = 0;
            unsigned char hops = 1; // the devices to find are on this link
            if (::setsockopt(probe.fd.Get(), IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr,
                             sizeof local.sin_addr) != 0 ||
                ::setsockopt(probe.fd.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &hops, sizeof hops) !=
                    0 ||
                ::bind(probe.fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) !=
                    0)
                continue;
            auto* group = reinterpret_cast<sockaddr_in*>(&probe.target);
            group->sin_family = AF_INET;
            group->sin_port = htons(kDiscoveryPort);
            ::inet_pton(AF_INET, "239.255.255.250", &group->sin_addr);
            sockets.push_back(std::move(probe));
        } else if (family == AF_INET6) {
            unsigned index = ::if_nametoindex(entry->ifa_name);
            if (index == 0 || !ipv6Interfaces.insert(index).second)
                continue;
            ProbeSocket probe{DatagramSocket(AF_INET6), {}, sizeof(sockaddr_in6)};
            if (!probe.fd.Valid())
                continue;
            int hops = 1;
            if (::setsockopt(probe.fd.Get(), IPPROTO_IPV6, IPV6_MULTICAST_IF, &index,
                             sizeof index) != 0 ||
                ::setsockopt(probe.fd.Get(), IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops,
                             sizeof hops) != 0)
                continue;
            auto* group = reinterpret_cast<sockaddr_in6*>(&probe.target);
            group->sin6_family = AF_INET6;
            group->sin6_port = htons(kDiscoveryPort);
            group->sin6_scope_id = index;
            ::inet_pton(AF_INET6, "ff02::c", &group->sin6_addr);
            sockets.push_back(std::move(probe));
        }
    }
    return sockets;
}

bool Send(const ProbeSocket& probe, const std::string& message) {
    return ::sendto(probe.fd.Get(), message.data(), message.size(), 0,
                    reinterpret_cast<const sockaddr*>(&probe.target),
                    probe.targetLength) == static_cast<ssize_t>(message.size());
}

std::string NumericAddress(const sockaddr_storage& address, socklen_t length) {
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host,
                      nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Short slices, so that a cancelled discovery notices within one.
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 100));
}

// The probe and what answers it: each datagram is checked against the messages we sent, and
// each device that answered in time and pointed at itself becomes an endpoint to ask.
class ProbeRound {
public:
    ProbeRound(std::vector<ProbeSocket> sockets, const DiscoveryProgress& progress)
        : sockets_(std::move(sockets)), progress_(progress) {}

    std::vector<Endpoint> Run(Clock::time_point deadline) {
        // Computers first; then devices of any kind, since Samba's wsdd answers only a probe
        // for devices alone (computers among them name themselves in their metadata).
        const std::string probes[] = {ProbeMessage(probeId_),
                                      ProbeMessage(deviceProbeId_, "wsdp:Device")};
        std::size_t sent = 0;
        for (const std::string& probe : probes)
            for (const ProbeSocket& socket : sockets_)
                sent += Send(socket, probe) ? 1 : 0;
        if (sent == 0) {
            LogMessage(sockets_.empty()
                           ? "WS-Discovery: no interface or target to send the probe to"
                           : "WS-Discovery: the probe could not be sent on any interface");
            return {};
        }
        std::vector<pollfd> polled;
        for (const ProbeSocket& socket : sockets_)
            polled.push_back({socket.fd.Get(), POLLIN, 0});
        // Ends at the deadline: every wait is bounded by it, and reading stops at it.
        while (Clock::now() < deadline && !progress_.Cancelled()) {
            if (::poll(polled.data(), polled.size(), MillisecondsUntil(deadline)) < 0 &&
                errno != EINTR)
                break;
            for (std::size_t i = 0; i < polled.size(); ++i)
                // A pending socket error is cleared by the read that reports it.
                if (polled[i].revents & (POLLIN | POLLERR))
                    ReadAnswers(i, deadline);
        }
        if (ignored_ > 0)
            LogMessage("WS-Discovery: ignored " + std::to_string(ignored_) +
                       " answers that were malformed, unasked for or pointed elsewhere");
        return std::move(endpoints_);
    }

private:
    void ReadAnswers(std::size_t socketIndex, Clock::time_point deadline) {
        std::vector<char> buffer(kMaxDatagramBytes + 1);
        while (Clock::now() < deadline) {
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            ssize_t length =
                ::recvfrom(sockets_[socketIndex].fd.Get(), buffer.data(), buffer.size(), MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (length < 0)
                return; // drained, or an error the next poll reports again
            if (static_cast<std::size_t>(length) > kMaxDatagramBytes) {
                ++ignored_;
                continue;
            }
            Accept(socketIndex, std::string_view(buffer.data(), static_cast<std::size_t>(length)),
                   NumericAddress(from, fromLength));
        }
    }

    void Accept(std::size_t socketIndex, std::string_view datagram, const std::string& sender) {
        std::optional<DiscoveryAnswer> answer = ReadDiscoveryAnswer(datagram);
        if (!answer || sender.empty()) {
            ++ignored_;
            return;
        }
        std::optional<std::string> resolved; // the endpoint a ResolveMatch must be about
        if (answer->resolveMatches) {
            auto found = resolves_.find(answer->relatesTo);
            if (found == resolves_.end()) {
                // Devices send each answer more than once over UDP: a repeat is no fault.
                if (!answeredResolves_.contains(answer->relatesTo))
                    ++ignored_;
                return;
            }
            resolved = found->second;
        } else if (answer->relatesTo != probeId_ && answer->relatesTo != deviceProbeId_) {
            ++ignored_;
            return;
        }
        for (const DiscoveryMatch& match : answer->matches) {
            if (resolved ? match.endpointAddress != *resolved
                         : seen_.contains(match.endpointAddress))
                continue;
            if (!resolved && seen_.size() >= kMaxEndpoints) {
                ++ignored_;
                continue;
            }
            seen_.insert(match.endpointAddress);
            if (resolved) {
                answeredResolves_.insert(answer->relatesTo);
                resolves_.erase(answer->relatesTo);
            }
            if (match.xaddrs.empty() && !resolved) {
                SendResolve(socketIndex, match.endpointAddress);
                continue;
            }
            std::optional<std::string> url;
            for (const std::string& xaddr : match.xaddrs)
                if ((url = MetadataUrlAtSender(xaddr, sender)))
                    break;
            if (url)
                endpoints_.push_back({match.endpointAddress, sender, *url});
            else
                ++ignored_;
            if (resolved)
                return;
        }
    }

    // A device that answered without its transport address is asked for it, the way the
    // probe went: to the same group on the same interface, or to the same target.
    void SendResolve(std::size_t socketIndex, const std::string& endpointAddress) {
        std::string id = NewMessageId();
        if (Send(sockets_[socketIndex], ResolveMessage(id, endpointAddress)))
            resolves_.emplace(std::move(id), endpointAddress);
    }

    std::vector<ProbeSocket> sockets_;
    const DiscoveryProgress& progress_;
    std::string probeId_ = NewMessageId();
    std::set<std::string> answeredResolves_; // Resolve ids whose answer came
    std::string deviceProbeId_ = NewMessageId();
    std::map<std::string, std::string> resolves_; // Resolve MessageID -> endpoint asked about
    std::set<std::string> seen_;                  // endpoints answered or asked about
    std::vector<Endpoint> endpoints_;
    std::size_t ignored_ = 0;
};

std::optional<DiscoveredServer> ServerOf(const Endpoint& endpoint, std::string_view metadata) {
    std::optional<ComputerIdentity> identity = ReadComputerIdentity(metadata);
    if (!identity)
        return std::nullopt;
    return DiscoveredServer{identity->name, identity->workgroup, {endpoint.sender}, "WS-Discovery"};
}

// Asks every endpoint for its metadata at once and keeps the computers whose answers arrived
// whole with a 2xx status; each is handed on as its answer arrives.
std::vector<DiscoveredServer> FetchMetadata(const std::vector<Endpoint>& endpoints,
                                            int milliseconds, const DiscoveryProgress& progress) {
    HttpPostBatch batch;
    for (const Endpoint& endpoint : endpoints)
        batch.posts.push_back({endpoint.metadataUrl, "application/soap+xml",
                               MetadataGetMessage(NewMessageId(), endpoint.endpointAddress)});
    // Ends at the deadline even when a device accepts and never answers.
    batch.deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    batch.maxConnections = kMaxConnections;
    batch.maxBodyBytes = kMaxMetadataBytes; // an answer larger is no device's name
    batch.cancelled = [&progress] { return progress.Cancelled(); };
    std::vector<DiscoveredServer> servers;
    batch.settled = [&](std::size_t post, const HttpReply& reply) {
        if (!reply.Succeeded())
            return;
        if (std::optional<DiscoveredServer> server = ServerOf(endpoints[post], reply.body)) {
            progress.Found(*server);
            servers.push_back(std::move(*server));
        }
    };
    PostAll(batch);
    return servers;
}

} // namespace

std::vector<DiscoveredServer> DiscoverByWsDiscovery(const WsDiscoveryOptions& options) {
    std::vector<ProbeSocket> sockets;
    if (options.unicastTargets.empty()) {
        sockets = MulticastSockets();
    } else {
        for (const std::string& target : options.unicastTargets) {
            if (auto socket = UnicastSocket(target))
                sockets.push_back(std::move(*socket));
            else
                LogMessage("WS-Discovery: cannot send a probe to \"" + target +
                           "\": not a numeric address and port");
        }
    }
    auto probeEnd =
        Clock::now() + std::chrono::milliseconds(std::max(options.probeMilliseconds, 0));
    std::vector<Endpoint> endpoints =
        ProbeRound(std::move(sockets), options.progress).Run(probeEnd);
    if (endpoints.empty())
        return {};

    std::vector<DiscoveredServer> servers =
        FetchMetadata(endpoints, std::max(options.metadataMilliseconds, 1), options.progress);
    return MergeServers(std::move(servers)); // one computer may answer at several addresses
}

} // namespace quarrow
