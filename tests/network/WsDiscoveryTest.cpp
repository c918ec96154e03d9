// WS-Discovery against scripted devices on 127.0.0.0/8: a UDP responder that answers the probe,
// written out here, and an HTTP server that answers the metadata request, so every answer a
// device might give — good, unasked for, malformed, elsewhere, too large, silent — is
// one row away.

#include "platform/WsDiscovery.h"

#include "ScriptedHttpServer.h"
#include "platform/WsDiscoveryMessages.h"
#include "resources/Translation.h"
#include "support/LocalSocket.h"
#include "support/LogCapture.h"
#include "support/Waits.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;

// The text between "<...Name>" and the next '<' in message, whatever the prefix.
std::string ElementText(const std::string& message, const std::string& localName) {
    // Searching ":Name>" matches the opening tag whatever its prefix. The opening tag comes before
    // the closing one, so it is found first. For "<a:MessageID>urn:uuid:x</a:MessageID>", start =
    // at + 9 + 2 lands just past '>', and the result is "urn:uuid:x". A missing element gives "".
    auto at = message.find(":" + localName + ">");
    if (at == std::string::npos)
        return {};
    auto start = at + localName.size() + 2;
    return message.substr(start, message.find('<', start) - start);
}

// Port stays 0, so a bind with this address lets the kernel choose a free port.
sockaddr_in LoopbackAddress(const char* address) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &where.sin_addr);
    return where;
}

// Reads back the port the kernel assigned at bind, in host byte order.
uint16_t BoundPort(int fd) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    return ntohs(where.sin_port);
}

// A device's discovery side: a UDP socket on address that answers every message it receives
// with the datagrams `script` makes of it, in order, from its own thread.
class FakeResponder {
public:
    using Script = std::function<std::vector<std::string>(const std::string& received)>;

    // With joinDiscoveryGroup, it listens where devices do, in the WS-Discovery group on the
    // interface that has `address`, and answers from `address`.
    FakeResponder(const char* address, Script script, bool joinDiscoveryGroup = false)
        : script_(std::move(script)) {
        // Without joinDiscoveryGroup, this one socket both receives and answers.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where = LoopbackAddress(address);
        replyFd_ = fd_;
        if (joinDiscoveryGroup) {
            replyFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (::bind(replyFd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
                ADD_FAILURE() << "cannot bind the answering socket to " << address;
            ip_mreq membership{};
            ::inet_pton(AF_INET, "239.255.255.250", &membership.imr_multiaddr);
            membership.imr_interface = where.sin_addr;
            where = LoopbackAddress("0.0.0.0");
            where.sin_port = htons(3702);
            if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) !=
                0)
                ADD_FAILURE() << "cannot join the discovery group on " << address;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
            ADD_FAILURE() << "cannot bind the responder to " << address;
        target_ = std::string(address) + ":" + std::to_string(BoundPort(fd_));
        // The thread starts last, so Serve sees every field already set.
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ is set before join; Serve re-checks it at least every 20 ms. The sockets are closed
    // only after join, so the thread never uses a closed descriptor.
    ~FakeResponder() {
        stop_ = true;
        thread_.join();
        if (replyFd_ != fd_)
            ::close(replyFd_);
        ::close(fd_);
    }
    [[nodiscard]] const std::string& Target() const { return target_; }
    // Returns a copy taken under the lock, because the thread may still be appending.
    std::vector<std::string> Received() {
        std::lock_guard guard(lock_);
        return received_;
    }

private:
    // A poll timeout of 20 ms bounds how long shutdown waits. Each message is recorded before the
    // script runs, so Received also lists messages that got no answer. Answers go back to the
    // sender's own address and port.
    void Serve() {
        std::vector<char> buffer(65536);
        while (!stop_) {
            pollfd polled{fd_, POLLIN, 0};
            if (::poll(&polled, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t bytes = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
            if (bytes < 0)
                continue;
            std::string message(buffer.data(), static_cast<std::size_t>(bytes));
            {
                std::lock_guard guard(lock_);
                received_.push_back(message);
            }
            for (const std::string& reply : script_(message)) {
                ::sendto(replyFd_, reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
                // Paced, so that a burst of large answers fits the receiver's buffer.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }

    Script script_;
    int fd_ = -1;
    int replyFd_ = -1; // fd_, or a socket on the responder's own address
    std::string target_;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> stop_ = false;
    std::mutex lock_;                   // guards received_
    std::vector<std::string> received_; // every message, filled by the thread
    std::thread thread_;
};

// A device's metadata side: an HTTP server on address that answers each request with 200 and
// the body `script` makes of the request body; std::nullopt keeps the connection open
// unanswered until the server ends.
class FakeMetadataServer : public test::ScriptedHttpServer {
public:
    using Script = std::function<std::optional<std::string>(const std::string& requestBody)>;

    // Passes the script only the request body: the text after the first blank line, or "" if there
    // is none. Content-Length is computed from the body, and a nullopt from the script is passed
    // through unanswered.
    FakeMetadataServer(const char* address, Script script)
        : ScriptedHttpServer(
              address,
              [script =
                   std::move(script)](const std::string& request) -> std::optional<std::string> {
                  auto headersEnd = request.find("\r\n\r\n");
                  std::optional<std::string> body =
                      script(headersEnd == std::string::npos ? "" : request.substr(headersEnd + 4));
                  if (!body)
                      return std::nullopt;
                  return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n"
                         "Connection: close\r\nContent-Length: " +
                         std::to_string(body->size()) + "\r\n\r\n" + *body;
              }) {}
};

struct Match {
    std::string endpoint;
    std::string xaddrs; // empty: no XAddrs element at all
};

// kind + "es" names both the plural body element and the Action suffix, e.g. ProbeMatches.
// RelatesTo carries the MessageID being answered. Each Match becomes one entry, with XAddrs left
// out when empty.
std::string MatchesMessage(const std::string& relatesTo, const std::vector<Match>& matches,
                           bool resolve = false) {
    std::string kind = resolve ? "ResolveMatch" : "ProbeMatch";
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
        " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
        "<s:Header><a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
        "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/" +
        kind + "es</a:Action><a:MessageID>urn:uuid:0f6b0c2e-1111-4222-8333-944455556666" +
        "</a:MessageID><a:RelatesTo>" + relatesTo + "</a:RelatesTo></s:Header><s:Body><d:" + kind +
        "es>";
    for (const Match& match : matches) {
        text += "<d:" + kind + "><a:EndpointReference><a:Address>" + match.endpoint +
                "</a:Address></a:EndpointReference><d:Types>wsdp:Device pub:Computer</d:Types>";
        if (!match.xaddrs.empty())
            text += "<d:XAddrs>" + match.xaddrs + "</d:XAddrs>";
        text += "<d:MetadataVersion>1</d:MetadataVersion></d:" + kind + ">";
    }
    return text + "</d:" + kind + "es></s:Body></s:Envelope>";
}

// The prefix is bound to the pub namespace URI, so a reader that matched the literal "pub:" would
// miss other prefixes. The padding sits before the Metadata element and only inflates the body.
std::string MetadataResponse(const std::string& computer, const std::string& prefix = "pub",
                             const std::string& padding = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsx=\"http://schemas.xmlsoap.org/ws/2004/09/mex\""
           " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\" xmlns:" +
           prefix + "=\"http://schemas.microsoft.com/windows/pub/2005/07\"><soap:Body>" + padding +
           "<wsx:Metadata><wsx:MetadataSection Dialect="
           "\"http://schemas.xmlsoap.org/ws/2006/02/devprof/Relationship\"><wsdp:Relationship>"
           "<wsdp:Host><wsdp:Types>" +
           prefix + ":Computer</wsdp:Types><" + prefix + ":Computer>" + computer + "</" + prefix +
           ":Computer></wsdp:Host></wsdp:Relationship></wsx:MetadataSection></wsx:Metadata>"
           "</soap:Body></soap:Envelope>";
}

// The number is zero-padded to 12 digits: Endpoint(7) ends "-000000000007". substr(9) drops the
// 9-character "urn:uuid:".
std::string Endpoint(int number) {
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:6e1c4a52-0000-4000-8000-%012d", number);
    return text;
}

// Answers the probe for computers with `answers` made from its MessageID, and nothing else
// (the probe for any device that follows it goes unanswered here).
FakeResponder::Script AnswerProbe(std::function<std::vector<std::string>(std::string)> answers) {
    // "discovery/Probe<" matches the end of the Probe Action text, and "pub:Computer" singles out
    // the computer probe. Answers are built from the probe's MessageID, so their RelatesTo matches
    // it.
    return [answers = std::move(answers)](const std::string& received) {
        if (received.find("discovery/Probe<") == std::string::npos ||
            received.find("pub:Computer") == std::string::npos)
            return std::vector<std::string>{};
        return answers(ElementText(received, "MessageID"));
    };
}

WsDiscoveryOptions Options(std::vector<std::string> targets, int probe = 300, int metadata = 500) {
    WsDiscoveryOptions options;
    options.unicastTargets = std::move(targets);
    options.probeMilliseconds = probe;
    options.metadataMilliseconds = metadata;
    return options;
}

// How long a discovery with these options may take: the probe's time and the metadata's.
std::chrono::milliseconds RunTime(const WsDiscoveryOptions& options) {
    // For the defaults, 300 + 500 = 800 ms; the tests pass this to test::WaitBound for their time
    // checks.
    return std::chrono::milliseconds(options.probeMilliseconds + options.metadataMilliseconds);
}

void ExpectServer(const DiscoveredServer& server, const std::string& name,
                  const std::string& workgroup, const std::vector<std::string>& addresses) {
    EXPECT_EQ(server.name, name);
    EXPECT_EQ(server.workgroup, workgroup);
    EXPECT_EQ(server.addresses, addresses);
    // Every server these tests expect comes from the WS-Discovery source.
    EXPECT_EQ(server.source, "WS-Discovery");
}

TEST(WsDiscoveryTest, ReadsTheNameAndMembershipEachFormAnnounces) {
    struct Case {
        std::string computer;
        std::string prefix; // any prefix names the namespace
        std::string name;
        std::string workgroup;
    };
    // The text after '/' gives the membership: "Workgroup:" or "Domain:" names it, and "NotJoined"
    // leaves the workgroup empty.
    const Case cases[] = {
        {"HOST1/Workgroup:WORKGROUP", "pub", "HOST1", "WORKGROUP"},
        {"FILES/Domain:CORP.EXAMPLE.COM", "pub", "FILES", "CORP.EXAMPLE.COM"},
        {"laptop/NotJoined", "x", "laptop", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computer);
        // The metadata server is built first, because the probe answer must carry its port.
        FakeMetadataServer metadata("127.0.0.1", [&](const std::string&) {
            return MetadataResponse(c.computer, c.prefix);
        });
        // The XAddrs path is the endpoint's UUID without "urn:uuid:".
        FakeResponder device("127.0.0.1", AnswerProbe([&](const std::string& id) {
                                 return std::vector{MatchesMessage(
                                     id, {{Endpoint(1), "http://127.0.0.1:" + metadata.Port() +
                                                            "/" + Endpoint(1).substr(9)}})};
                             }));
        // Each computer is handed on as its metadata arrives, before the call returns.
        std::vector<DiscoveredServer> handedOn;
        WsDiscoveryOptions options = Options({device.Target()});
        options.progress.found = [&](const DiscoveredServer& server) {
            handedOn.push_back(server);
        };
        std::vector<DiscoveredServer> servers = DiscoverByWsDiscovery(options);
        ASSERT_EQ(servers.size(), 1u);
        ExpectServer(servers[0], c.name, c.workgroup, {"127.0.0.1"});
        ASSERT_EQ(handedOn.size(), 1u);
        EXPECT_EQ(handedOn[0], servers[0]);

        // A probe for computers, then one for any device (all Samba's wsdd answers).
        std::vector<std::string> probes = device.Received();
        // Probes arrive in order: the computer probe first, then the any-device probe, each with a
        // MessageID of its own.
        ASSERT_EQ(probes.size(), 2u);
        EXPECT_NE(probes[0].find("<wsd:Types>wsdp:Device pub:Computer</wsd:Types>"),
                  std::string::npos);
        EXPECT_NE(probes[1].find("<wsd:Types>wsdp:Device</wsd:Types>"), std::string::npos);
        EXPECT_TRUE(ElementText(probes[0], "MessageID").starts_with("urn:uuid:"));
        EXPECT_NE(ElementText(probes[0], "MessageID"), ElementText(probes[1], "MessageID"));
        // Exactly one metadata request: a transfer Get addressed, through To, to the endpoint from
        // the probe answer. It carries a MessageID different from the probe's.
        std::vector<std::string> requests = metadata.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_NE(requests[0].find("Content-Type: application/soap+xml"), std::string::npos);
        EXPECT_EQ(ElementText(requests[0], "To"), Endpoint(1));
        EXPECT_EQ(ElementText(requests[0], "Action"),
                  "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get");
        EXPECT_NE(ElementText(requests[0], "MessageID"), ElementText(probes[0], "MessageID"));
    }
}

TEST(WsDiscoveryTest, AsksADeviceOnlyAtTheAddressItAnsweredFrom) {
    struct Case {
        const char* xaddr;
        const char* sender;
        std::optional<std::string> url;
    };
    // The XAddr's host must be the sender's address. The scheme is compared in any case and
    // written in lower case, and an empty path becomes "/". A link-local IPv6 host takes the
    // sender's zone, with "%" written "%25", replacing any zone it gave. Different hosts, user
    // info, ports above 65535 or with non-digits, an unclosed bracket, IPv4 in brackets and
    // non-http schemes all give nullopt.
    const Case cases[] = {
        {"http://192.0.2.7:5357/abc", "192.0.2.7", "http://192.0.2.7:5357/abc"},
        {"HTTP://192.0.2.7", "192.0.2.7", "http://192.0.2.7/"},
        {"http://[fe80::1]:5357/x", "fe80::1%wsd0", "http://[fe80::1%25wsd0]:5357/x"},
        {"http://[FE80:0::1%25eth0]:5357/x", "fe80::1%wsd0", "http://[fe80::1%25wsd0]:5357/x"},
        {"http://[2001:db8::1]/x", "2001:db8::2", std::nullopt},
        {"http://192.0.2.8:5357/", "192.0.2.7", std::nullopt},
        {"http://192.0.2.7@198.51.100.1/", "192.0.2.7", std::nullopt},
        {"http://192.0.2.7:99999/", "192.0.2.7", std::nullopt},
        {"http://192.0.2.7:80x/", "192.0.2.7", std::nullopt},
        {"http://[fe80::1/", "fe80::1", std::nullopt},
        {"http://[192.0.2.7]/", "192.0.2.7", std::nullopt},
        {"ftp://192.0.2.7/", "192.0.2.7", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetadataUrlAtSender(c.xaddr, c.sender), c.url) << c.xaddr << " from " << c.sender;
}

TEST(WsDiscoveryTest, IgnoresAnswersNotAskedForOrPointingElsewhere) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& id, const std::string& here,
                                  const std::string& elsewhere)>
            answer; // `here` and `elsewhere`: the two metadata servers' ports
    };
    // Each case sends one ProbeMatches that must be dropped: a RelatesTo of another probe, an
    // envelope cut short by 40 characters, an XAddr at another host, a host name, https, and a
    // ResolveMatches sent in answer to a probe.
    const Case cases[] = {
        {"another probe's answer",
         [](const std::string&, const std::string& here, const std::string&) {
             return MatchesMessage(Endpoint(0), {{Endpoint(1), "http://127.0.0.1:" + here + "/"}});
         }},
        {"malformed",
         [](const std::string& id, const std::string& here, const std::string&) {
             std::string whole =
                 MatchesMessage(id, {{Endpoint(1), "http://127.0.0.1:" + here + "/"}});
             return whole.substr(0, whole.size() - 40);
         }},
        {"another host's address",
         [](const std::string& id, const std::string&, const std::string& elsewhere) {
             return MatchesMessage(id, {{Endpoint(1), "http://127.0.0.2:" + elsewhere + "/"}});
         }},
        {"a name instead of an address",
         [](const std::string& id, const std::string& here, const std::string&) {
             return MatchesMessage(id, {{Endpoint(1), "http://localhost:" + here + "/"}});
         }},
        {"not http",
         [](const std::string& id, const std::string& here, const std::string&) {
             return MatchesMessage(id, {{Endpoint(1), "https://127.0.0.1:" + here + "/"}});
         }},
        {"a resolve answer to the probe",
         [](const std::string& id, const std::string& here, const std::string&) {
             return MatchesMessage(id, {{Endpoint(1), "http://127.0.0.1:" + here + "/"}}, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any metadata that did get fetched would surface as a server named WRONG.
        auto named = [](const std::string&) { return MetadataResponse("WRONG/NotJoined"); };
        FakeMetadataServer here("127.0.0.1", named);
        FakeMetadataServer elsewhere("127.0.0.2", named);
        FakeResponder device("127.0.0.1", AnswerProbe([&](const std::string& id) {
                                 return std::vector{c.answer(id, here.Port(), elsewhere.Port())};
                             }));
        test::StartLogCapture();
        std::vector<DiscoveredServer> servers = DiscoverByWsDiscovery(Options({device.Target()}));
        std::string log = test::CapturedLog();
        EXPECT_TRUE(servers.empty());
        EXPECT_TRUE(here.Requests().empty());
        EXPECT_TRUE(elsewhere.Requests().empty());
        // Each case's single answer must be counted as ignored in the log.
        EXPECT_NE(log.find("ignored 1 answers"), std::string::npos) << log;
    }
}

TEST(WsDiscoveryTest, ResolvesAnEndpointThatAnsweredWithoutAddress) {
    FakeMetadataServer metadata(
        "127.0.0.1", [](const std::string&) { return MetadataResponse("NAS/Workgroup:HOME"); });
    std::string probeId; // only the responder's thread uses it
    FakeResponder device("127.0.0.1", [&](const std::string& received) {
        std::string id = ElementText(received, "MessageID");
        if (received.find("discovery/Probe<") != std::string::npos) {
            probeId = id;
            return std::vector{MatchesMessage(id, {{Endpoint(7), ""}})};
        }
        if (received.find("discovery/Resolve<") != std::string::npos &&
            ElementText(received, "Address") == Endpoint(7))
            return std::vector{
                // an answer to the probe instead of the resolve counts for nothing
                MatchesMessage(probeId, {{Endpoint(7), "http://127.0.0.2:1/"}}, true),
                MatchesMessage(id, {{Endpoint(7), "http://127.0.0.1:" + metadata.Port() + "/"}},
                               true)};
        return std::vector<std::string>{};
    });
    std::vector<DiscoveredServer> servers = DiscoverByWsDiscovery(Options({device.Target()}));
    ASSERT_EQ(servers.size(), 1u);
    ExpectServer(servers[0], "NAS", "HOME", {"127.0.0.1"});
    EXPECT_EQ(device.Received().size(), 3u); // two probes, one resolve
}

TEST(WsDiscoveryTest, MergesOneNameAnsweredAtTwoAddressesAndSkipsOversizedMetadata) {
    // At 127.0.0.1: "Files" and an endpoint whose metadata runs past 64 KiB. At 127.0.0.3:
    // "FILES", the same computer by another address.
    auto answer = [](const std::string& body) -> std::optional<std::string> {
        // Answers by the endpoint in the request's To: Endpoint(2) gets 70 KiB of padding, past
        // the 64 KiB limit. The others get the same name in different case.
        std::string to = ElementText(body, "To");
        if (to == Endpoint(2))
            return MetadataResponse("BIG/NotJoined", "pub",
                                    "<!--" + std::string(70 * 1024, 'x') + "-->");
        return MetadataResponse(to == Endpoint(1) ? "Files/Workgroup:WG" : "FILES/Workgroup:WG");
    };
    FakeMetadataServer first("127.0.0.1", answer);
    FakeMetadataServer second("127.0.0.3", answer);
    FakeResponder firstDevice(
        "127.0.0.1", AnswerProbe([&](const std::string& id) {
            std::string url = "http://127.0.0.1:" + first.Port() + "/";
            // One datagram lists two endpoints at the same metadata URL.
            return std::vector{MatchesMessage(id, {{Endpoint(1), url}, {Endpoint(2), url}})};
        }));
    FakeResponder secondDevice("127.0.0.3", AnswerProbe([&](const std::string& id) {
                                   return std::vector{MatchesMessage(
                                       id, {{Endpoint(3), "http://127.0.0.3:" + second.Port()}})};
                               }));
    std::vector<DiscoveredServer> servers =
        DiscoverByWsDiscovery(Options({firstDevice.Target(), secondDevice.Target()}));
    ASSERT_EQ(servers.size(), 1u);
    // The order of addresses is not fixed, so they are sorted before comparing.
    std::sort(servers[0].addresses.begin(), servers[0].addresses.end());
    EXPECT_TRUE(servers[0].name == "Files" || servers[0].name == "FILES") << servers[0].name;
    ExpectServer(servers[0], servers[0].name, "WG", {"127.0.0.1", "127.0.0.3"});
    EXPECT_EQ(first.Requests().size(), 2u);
}

TEST(WsDiscoveryTest, KeepsAtMost4096EndpointsAndStaysWithinItsTime) {
    // 5,000 endpoints in large datagrams of 125 each; their metadata port refuses at once.
    test::LocalSocket refusing("127.0.0.1", false);
    std::string url = "http://127.0.0.1:" + refusing.PortText() + "/";
    FakeResponder device("127.0.0.1", AnswerProbe([&](const std::string& id) {
                             std::vector<std::string> datagrams;
                             // first runs 0, 125, …, 4875: 40 datagrams of 125 matches each, 5,000
                             // endpoints in all.
                             for (int first = 0; first < 5000; first += 125) {
                                 std::vector<Match> matches;
                                 for (int i = first; i < first + 125; ++i)
                                     matches.push_back({Endpoint(i), url});
                                 datagrams.push_back(MatchesMessage(id, matches));
                             }
                             return datagrams;
                         }));
    test::StartLogCapture();
    // The probe's time is long enough for all 5,000 answers to be read: under the thread
    // sanitizer beside other work, 0.8 s was not.
    const WsDiscoveryOptions options = Options({device.Target()}, 5000, 500);
    auto start = Clock::now();
    std::vector<DiscoveredServer> servers = DiscoverByWsDiscovery(options);
    auto elapsed = Clock::now() - start;
    std::string log = test::CapturedLog();
    EXPECT_TRUE(servers.empty());
    // 5000 − 4096 = 904 answers past the limit.
    EXPECT_NE(log.find("ignored 904 answers"), std::string::npos) << log;
    // Making and freeing 4,096 requests, which their time does not bound, took up to 10 s
    // more under the thread sanitizer beside other work, inside the margin; a probe that was
    // not ended by its time would read on for as long as answers came.
    EXPECT_LT(elapsed, test::WaitBound(RunTime(options)))
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

TEST(WsDiscoveryTest, ReturnsInTimeWhenMetadataNeverComes) {
    // This server takes the request and never answers. The second socket accepts connections but
    // reads nothing, so both metadata fetches must end on the time limit.
    FakeMetadataServer silent("127.0.0.1", [](const std::string&) { return std::nullopt; });
    test::LocalSocket listening("127.0.0.1", true); // connects, never reads
    FakeResponder device(
        "127.0.0.1", AnswerProbe([&](const std::string& id) {
            return std::vector{MatchesMessage(
                id, {{Endpoint(1), "http://127.0.0.1:" + silent.Port() + "/"},
                     {Endpoint(2), "http://127.0.0.1:" + listening.PortText() + "/"}})};
        }));
    const WsDiscoveryOptions options = Options({device.Target()}, 200, 400);
    auto start = Clock::now();
    std::vector<DiscoveredServer> servers = DiscoverByWsDiscovery(options);
    // Unbounded, the wait would last as long as the silent server holds the connection.
    EXPECT_LT(Clock::now() - start, test::WaitBound(RunTime(options)));
    EXPECT_TRUE(servers.empty());
    // The silent server did receive the one request addressed to it.
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// No unicast targets, so only the multicast probe can find the device.
const WsDiscoveryOptions OwnNetworkOptions = Options({}, 500, 500);

// The probe by multicast, in a network of the test's own (a user and network namespace with a
// pair of virtual interfaces, in a child process): it leaves on each interface for the
// discovery group, and the device listening there is found at the address it answered from.
std::string DiscoverInOwnNetwork() {
    // The ids are read before unshare, because the maps written below must name the ids outside
    // the namespace.
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("SKIP no namespaces: ") + std::strerror(errno);
    auto writeFile = [](const char* path, const std::string& text) {
        int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        bool written =
            fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0)
            ::close(fd);
        return written;
    };
    // "deny" goes to setgroups before gid_map is written, which the kernel requires of an
    // unprivileged process. Each map makes id 0 inside the namespace stand for the caller's one
    // id.
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "SKIP cannot map the user into the namespace";
    if (std::system("ip link set lo up && ip link add wsd0 type veth peer name wsd1 && "
                    "ip addr add 10.9.0.1/24 dev wsd0 && ip addr add 10.9.0.2/24 dev wsd1 && "
                    "ip link set wsd0 up && ip link set wsd1 up") != 0)
        return "SKIP cannot set up the virtual interfaces";
    FakeMetadataServer metadata(
        "10.9.0.2", [](const std::string&) { return MetadataResponse("GUEST/Workgroup:LAB"); });
    // The final true joins the discovery group on wsd1's address, so only a multicast probe
    // reaches the device.
    FakeResponder device("10.9.0.2", AnswerProbe([&](const std::string& id) {
                             return std::vector{MatchesMessage(
                                 id, {{Endpoint(9), "http://10.9.0.2:" + metadata.Port() + "/"}})};
                         }),
                         true);
    // One line per server, as "name|workgroup|address … \n".
    std::string result;
    for (const DiscoveredServer& server : DiscoverByWsDiscovery(OwnNetworkOptions)) {
        result += server.name + "|" + server.workgroup + "|";
        for (const std::string& address : server.addresses)
            result += address + " ";
        result += "\n";
    }
    return result;
}

TEST(WsDiscoveryTest, ProbesTheDiscoveryGroupOnEachInterface) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // The namespaces are entered in a child process, so the test process keeps its own. _exit ends
    // the child without running the parent's exit handlers.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string result = DiscoverInOwnNetwork();
        bool written =
            ::write(fds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    // The child sets up its network in no time and then discovers.
    auto deadline = Clock::now() + test::WaitBound(RunTime(OwnNetworkOptions));
    // Reads until end of file, which comes once the child's write end closes at exit, since the
    // parent closed its copy, or until the deadline.
    while (Clock::now() < deadline) {
        pollfd polled{fds[0], POLLIN, 0};
        if (::poll(&polled, 1, 100) <= 0)
            continue;
        ssize_t bytes = ::read(fds[0], buffer, sizeof buffer);
        if (bytes <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(bytes));
    }
    ::close(fds[0]);
    // A child still running at the deadline is killed, so that waitpid cannot block.
    if (Clock::now() >= deadline)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (result.starts_with("SKIP"))
        GTEST_SKIP() << result;
    // Exactly one server, found once, at the address it answered from.
    EXPECT_EQ(result, "GUEST|LAB|10.9.0.2 \n");
}

TEST(WsDiscoveryTest, RefusesTargetsThatAreNotNumericAddresses) {
    // No probe goes out, so its time is not waited out: given as three times the bound, a
    // wait for it would show.
    const auto probe = 3 * test::BusyMachineStall;
    // A host name, a missing port, a port not after a colon, and a service name instead of a
    // number.
    for (const char* target : {"localhost:3702", "127.0.0.1", "[::1]3702", "127.0.0.1:http"}) {
        SCOPED_TRACE(target);
        test::StartLogCapture();
        auto start = Clock::now();
        EXPECT_TRUE(
            DiscoverByWsDiscovery(Options({target}, static_cast<int>(probe.count()))).empty());
        // Returning in under one stall, when the probe time is three stalls, shows that no probe
        // was waited out.
        EXPECT_LT(Clock::now() - start, test::BusyMachineStall);
        const std::string log = test::CapturedLog();
        EXPECT_NE(log.find(target), std::string::npos);
        // Whole in the language of a French session, as the status bar shows it.
        EXPECT_EQ(Translated(log.substr(0, log.find('\n')), UiLanguage::French),
                  std::string("WS-Discovery : impossible d'envoyer une sonde à « ") + target +
                      " » : ce n'est pas une adresse numérique avec un port");
    }
}

} // namespace
} // namespace quarrow
