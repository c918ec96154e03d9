// DNS-SD browsing against real avahi daemons in the namespaces of netns-fixture.sh, run inside
// the client namespace by run-in-client.sh; and the case where no daemon can be reached.
#include "platform/DnsSdBrowser.h"

#include "resources/Translation.h"
#include "support/LogCapture.h"
#include "support/Waits.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The value of KEY in the fixture's env file, empty if absent.
std::string FixtureValue(const std::string& key) {
    const char* dir = std::getenv("QUARROW_NETNS_DIR");
    std::ifstream env(std::string(dir != nullptr ? dir : "") + "/env");
    std::string line;
    while (std::getline(env, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

class NamespaceDiscovery : public testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("QUARROW_NETNS_UNAVAILABLE")) {
            GTEST_SKIP() << "network namespaces unavailable: " << reason;
        }
        ASSERT_NE(std::getenv("QUARROW_NETNS_DIR"), nullptr)
            << "run through ctest (tests/discovery/run-in-client.sh inside the netns fixture)";
        serverAddress_ = FixtureValue("SRV_ADDR");
        clientAddress_ = FixtureValue("CLI_ADDR");
        ASSERT_FALSE(serverAddress_.empty()) << "the fixture's env file names no server address";
    }
    std::string serverAddress_;
    std::string clientAddress_;
};

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

TEST_F(NamespaceDiscovery, DnsSdFindsTheServerOfTheOtherNamespaceAtItsAddress) {
    std::mutex handedOnLock;
    std::vector<DiscoveredServer> handedOn; // what the browse told of before it returned
    const DnsSdBrowseOptions options{
        milliseconds(1500), 4096, {[&](const DiscoveredServer& server) {
            std::lock_guard guard(handedOnLock);
            handedOn.push_back(server);
        }}};
    // The server's daemon probes its name for some seconds after it starts before it answers.
    const auto giveUp = Clock::now() + test::PollLimit;
    std::vector<DiscoveredServer> servers;
    const DiscoveredServer* found = nullptr;
    while (found == nullptr && Clock::now() < giveUp) {
        const auto start = Clock::now();
        servers = BrowseDnsSd(options);
        EXPECT_LT(Clock::now() - start, test::WaitBound(options.timeout));
        for (const auto& server : servers) {
            if (server.name == "DNSSDHOST") {
                found = &server;
            }
        }
    }
    ASSERT_NE(found, nullptr) << "DNSSDHOST was not announced within " << test::PollLimit.count()
                              << " s";
    EXPECT_EQ(found->source, "DNS-SD");
    EXPECT_EQ(found->workgroup, "");
    ASSERT_FALSE(found->addresses.empty());
    EXPECT_EQ(found->addresses.front(), serverAddress_);
    {
        std::lock_guard guard(handedOnLock);
        EXPECT_TRUE(std::any_of(handedOn.begin(), handedOn.end(), [&](const auto& server) {
            return server.name == "DNSSDHOST" && !server.addresses.empty() &&
                   server.addresses.front() == serverAddress_;
        })) << "the server was not handed on as it was resolved";
    }
    std::set<std::string> distinct(found->addresses.begin(), found->addresses.end());
    EXPECT_EQ(distinct.size(), found->addresses.size()) << "an address is listed twice";
    for (std::size_t i = 0; i < servers.size(); ++i) {
        for (std::size_t j = i + 1; j < servers.size(); ++j) {
            EXPECT_FALSE(SameNameIgnoringCase(servers[i].name, servers[j].name))
                << servers[i].name << " is listed twice";
        }
    }

    // The cap holds even when the network has more to say.
    EXPECT_TRUE(BrowseDnsSd({milliseconds(800), 0, {}}).empty());
}

// Reads what arrives on FD until the peer closes, or for as long as a test polls.
std::string ReadAll(int fd) {
    std::string text;
    const auto giveUp = Clock::now() + test::PollLimit;
    pollfd wait{fd, POLLIN, 0};
    while (Clock::now() < giveUp && poll(&wait, 1, 200) >= 0) {
        if ((wait.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char buffer[8192];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    auto from = text.find(open);
    if (from == std::string::npos) {
        return {};
    }
    from += open.size();
    auto to = text.find(close, from);
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

TEST_F(NamespaceDiscovery, WsddAnswersAProbeAndServesItsNameAndWorkgroup) {
    // wsdd listens to the WS-Discovery multicast group and answers a Probe for devices with a
    // ProbeMatch sent straight back, naming its endpoint; a Get to that endpoint over HTTP on
    // port 5357 returns its metadata, where the computer name and workgroup are.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    in_addr local{};
    ASSERT_EQ(inet_pton(AF_INET, clientAddress_.c_str(), &local), 1);
    ASSERT_EQ(setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local), 0);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(3702);
    inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);

    std::mt19937 random(std::random_device{}());
    auto messageId = [&] {
        return "urn:uuid:6f1c2a3e-0000-4000-8000-" +
               std::to_string(100000000000ULL + random() % 899999999999ULL);
    };
    std::string reply;
    std::string sender;
    const auto giveUp = Clock::now() + test::PollLimit;
    while (reply.find("ProbeMatches") == std::string::npos && Clock::now() < giveUp) {
        // A new message id each time: wsdd ignores a message id it has seen.
        const std::string probe =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
            "xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
            "<soap:Header><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
            "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
            "<wsa:MessageID>" +
            messageId() +
            "</wsa:MessageID></soap:Header>"
            "<soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body>"
            "</soap:Envelope>";
        ASSERT_EQ(sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&group),
                         sizeof group),
                  static_cast<ssize_t>(probe.size()));
        pollfd wait{fd, POLLIN, 0};
        while (poll(&wait, 1, 1000) == 1) {
            char buffer[65536];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                   &fromSize);
            if (got > 0) {
                reply.assign(buffer, static_cast<std::size_t>(got));
                char text[INET_ADDRSTRLEN] = {};
                sender = inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                if (reply.find("ProbeMatches") != std::string::npos) {
                    break;
                }
            }
        }
    }
    close(fd);
    ASSERT_NE(reply.find("ProbeMatches"), std::string::npos)
        << "no answer from wsdd in " << test::PollLimit.count() << " s";
    EXPECT_EQ(sender, serverAddress_);
    const std::string endpoint =
        Between(Between(reply, "<wsa:EndpointReference>", "</wsa:EndpointReference>"),
                "<wsa:Address>", "</wsa:Address>");
    ASSERT_EQ(endpoint.rfind("urn:uuid:", 0), 0U) << reply;

    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><soap:Header>"
        "<wsa:To>" +
        endpoint +
        "</wsa:To><wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
        "<wsa:MessageID>" +
        messageId() +
        "</wsa:MessageID><wsa:ReplyTo><wsa:Address>"
        "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
        "</wsa:Address></wsa:ReplyTo></soap:Header><soap:Body/></soap:Envelope>";
    const std::string path = "/" + endpoint.substr(std::string("urn:uuid:").size());
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + serverAddress_ +
                                ":5357\r\nContent-Type: application/soap+xml\r\n"
                                "Connection: close\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    int http = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(http, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(5357);
    inet_pton(AF_INET, serverAddress_.c_str(), &server.sin_addr);
    // The peer is on a veth of this test's own: a refusal comes back at once, never a hang.
    ASSERT_EQ(connect(http, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    ASSERT_EQ(send(http, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    const std::string metadata = ReadAll(http);
    close(http);
    EXPECT_NE(metadata.find("WSDHOST/Workgroup:QUARROWNET"), std::string::npos) << metadata;
}

TEST(NoDaemon, BrowsingReturnsNothingAtOnceAndSaysWhyOnce) {
    if (std::getenv("QUARROW_NO_DAEMON_EXPECTED") == nullptr) {
        GTEST_SKIP() << "needs a system bus address that leads nowhere (ctest sets one)";
    }
    test::StartLogCapture();
    // No daemon means no waiting for answers: the browse's time, three times the bound, is not
    // waited out.
    const milliseconds browse = 3 * test::BusyMachineStall;
    for (int round = 0; round < 2; ++round) {
        const auto start = Clock::now();
        EXPECT_TRUE(BrowseDnsSd({browse, 4096, {}}).empty());
        EXPECT_LT(Clock::now() - start, test::BusyMachineStall) << "round " << round;
    }
    const std::string log = test::CapturedLog();
    const std::string said = "DNS-SD is not available";
    const auto first = log.find(said);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << "said more than once:\n" << log;
    EXPECT_NE(log.find("no avahi-daemon is running"), std::string::npos) << log;
    // Whole in the language of a French session, as the status bar shows it.
    EXPECT_EQ(Translated(log.substr(first, log.find('\n', first) - first), UiLanguage::French),
              "DNS-SD n'est pas disponible : aucun avahi-daemon n'est lancé");
}

TEST(SilentBus, BrowsingEndsByItsDeadlineWhenTheBusNeverAnswers) {
    // A socket that takes connections and never says a word: libdbus waits for the bus's
    // greeting with a timeout of its own (about 25 s), far past the browse's.
    const char* path = std::getenv("QUARROW_SILENT_BUS_PATH");
    if (path == nullptr) {
        GTEST_SKIP()
            << "needs QUARROW_SILENT_BUS_PATH and the system bus address on it (ctest sets both)";
    }
    unlink(path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::strlen(path), sizeof address.sun_path);
    std::strcpy(address.sun_path, path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 16), 0);

    test::StartLogCapture();
    // Each abandoned browse keeps a thread waiting on the socket; past a few, browsing is
    // refused at once rather than adding threads without end.
    for (int round = 0; round < 6; ++round) {
        const DnsSdBrowseOptions options{milliseconds(300), 4096, {}};
        const auto start = Clock::now();
        EXPECT_TRUE(BrowseDnsSd(options).empty());
        EXPECT_LT(Clock::now() - start, test::WaitBound(options.timeout)) << "round " << round;
    }
    const std::string log = test::CapturedLog();
    EXPECT_NE(log.find("earlier browses still wait"), std::string::npos) << log;
    // The socket stays open: the abandoned browses are still waiting on it as the process ends.
    unlink(path);
}

} // namespace
} // namespace quarrow
