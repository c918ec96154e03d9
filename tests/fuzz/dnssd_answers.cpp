// The answers of a DNS-SD browse as the program takes them from the avahi-daemon: service names
// that any host on the network may announce (any bytes but NUL, in any case, again and again)
// and the addresses they resolve to, then merged with the other sources' servers.
//
// Input: a run of answers, each a byte saying which (announced or resolved), a byte giving the
// name's length, the name, and for a resolved one the protocol and 16 bytes of address.
#include "DiscoveryChecks.h"
#include "platform/DnsSdAnswers.h"
#include "platform/ServerDirectory.h"

#include <arpa/inet.h>
#include <cstring>

using namespace quarrow;

namespace {

constexpr size_t kMaxServers = 6;

// A name as avahi hands it over: a C string.
std::string NameOf(fuzz::Reader& input) {
    std::string name = input.Take(input.Byte() % 40);
    name.resize(std::strlen(name.c_str()));
    return name;
}

AvahiAddress AddressOf(fuzz::Reader& input) {
    AvahiAddress address{};
    const uint8_t proto = input.Byte();
    address.proto = proto % 4 == 0   ? AVAHI_PROTO_INET
                    : proto % 4 == 1 ? AVAHI_PROTO_INET6
                    : proto % 4 == 2 ? AVAHI_PROTO_UNSPEC
                                     : static_cast<AvahiProtocol>(proto);
    const std::string bytes = input.Take(sizeof address.data);
    std::memcpy(&address.data, bytes.data(), bytes.size());
    return address;
}

// A numeric address of that family, as inet_pton reads one.
bool NumericAddress(const std::string& text, int family) {
    unsigned char bytes[16];
    return inet_pton(family, text.c_str(), bytes) == 1;
}

void CheckServer(const DiscoveredServer& server) {
    FUZZ_CHECK(fuzz::UsableServerName(server.name));
    FUZZ_CHECK(server.source == "DNS-SD" && server.workgroup.empty());
    bool ipv6Seen = false;
    for (const std::string& address : server.addresses) {
        const bool ipv4 = NumericAddress(address, AF_INET);
        FUZZ_CHECK(ipv4 || NumericAddress(address, AF_INET6));
        FUZZ_CHECK(!ipv4 || !ipv6Seen); // IPv4 first
        ipv6Seen = ipv6Seen || !ipv4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader input(fuzz::Bytes(data, size));
    DnsSdAnswers answers(kMaxServers);
    while (!input.Empty()) {
        const bool announced = input.Byte() % 2 == 0;
        const std::string name = NameOf(input);
        if (announced) {
            (void)answers.Announce(name);
        } else if (const auto server = answers.Resolve(name, AddressOf(input))) {
            FUZZ_CHECK(SameServerName(server->name, name));
            CheckServer(*server);
        }
    }

    const std::vector<DiscoveredServer> servers = answers.Servers();
    FUZZ_CHECK(servers.size() <= kMaxServers);
    for (const DiscoveredServer& server : servers)
        CheckServer(server);
    // Already one per name: merging with nothing else changes nothing.
    FUZZ_CHECK(MergeServers(servers) == servers);
    return 0;
}
