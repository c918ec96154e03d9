// What a DNS-SD browse keeps of the daemon's answers, which repeat whatever hosts on the network
// announce: names that cannot be a server's are dropped, names repeat in any case, the list is
// bounded, and only IPv4 and IPv6 addresses are taken (inputs the fuzz target once found).
#include "platform/DnsSdAnswers.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

AvahiAddress Address(AvahiProtocol proto, std::initializer_list<uint8_t> bytes) {
    AvahiAddress address{};
    address.proto = proto;
    std::copy(bytes.begin(), bytes.end(), address.data.data);
    return address;
}

TEST(DnsSdAnswers, ListsOnlyNamesThatCanBeOneLevelOfAPath) {
    const struct {
        std::string name;
        bool listed;
    } cases[] = {
        {"nas", true},
        {"Office Mac", true},
        {"caf\xc3\xa9", true},
        {"back\\slash", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/", false},
        {"x\x1b]0;PWNED\x07", false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& [name, listed] : cases) {
        DnsSdAnswers answers(8);
        EXPECT_EQ(answers.Announce(name), listed) << name;
        EXPECT_EQ(answers.Servers().size(), listed ? 1u : 0u) << name;
        EXPECT_EQ(answers.Resolve(name, Address(AVAHI_PROTO_INET, {192, 0, 2, 1})).has_value(),
                  listed);
    }
}

TEST(DnsSdAnswers, OneServerPerNameWhateverItsCaseUpToTheBound) {
    DnsSdAnswers answers(2);
    EXPECT_TRUE(answers.Announce("nas"));
    EXPECT_TRUE(answers.Announce("NAS"));
    EXPECT_TRUE(answers.Announce("print"));
    EXPECT_FALSE(answers.Announce("third")); // past the bound
    EXPECT_TRUE(answers.Announce("Print"));  // known: resolved again on another interface
    const std::vector<DiscoveredServer> servers = answers.Servers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].name, "nas");
    EXPECT_EQ(servers[1].name, "print");
    EXPECT_EQ(servers[0].source, "DNS-SD");
}

TEST(DnsSdAnswers, TakesIpv4AndIpv6AddressesOnceIpv4First) {
    DnsSdAnswers answers(8);
    ASSERT_TRUE(answers.Announce("nas"));
    EXPECT_FALSE(answers.Resolve("other", Address(AVAHI_PROTO_INET, {192, 0, 2, 1})));
    ASSERT_TRUE(answers.Resolve("nas", Address(AVAHI_PROTO_INET6, {0xfe, 0x80, 15, 1})));
    ASSERT_TRUE(answers.Resolve("NAS", Address(AVAHI_PROTO_INET, {192, 0, 2, 1})));
    ASSERT_TRUE(answers.Resolve("nas", Address(AVAHI_PROTO_INET, {192, 0, 2, 1})));
    // avahi_address_snprint ends the program on any other protocol.
    EXPECT_FALSE(answers.Resolve("nas", Address(AVAHI_PROTO_UNSPEC, {192, 0, 2, 2})));
    EXPECT_FALSE(answers.Resolve("nas", Address(static_cast<AvahiProtocol>(0x2c), {1})));
    EXPECT_EQ(answers.Servers().at(0).addresses,
              (std::vector<std::string>{"192.0.2.1", "fe80:f01::"}));
}

} // namespace
} // namespace quarrow
