// The metadata requests' HTTP client against small servers of the test on 127.0.0.1 and ::1:
// what it sends, each way a response may be framed (read whole and byte by byte), and each way
// one fails — too large, malformed, cut short, refused, silent, cancelled — failing only its
// own request, and by the deadline.

#include "platform/MetadataHttp.h"

#include "ScriptedHttpServer.h"
#include "support/LocalSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

// How gtest shows a failure in its messages (found by argument-dependent lookup).
void PrintTo(HttpFailure failure, std::ostream* out) {
    // One name per HttpFailure value, indexed by its number, so the eight names must stay in the
    // enum's order from None to Cancelled.
    const char* names[] = {"None",      "BadUrl",   "Connect", "Closed",
                           "Malformed", "TooLarge", "Timeout", "Cancelled"};
    *out << names[static_cast<int>(failure)];
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every post gets the same content type and body. The deadline is an absolute time taken now, so a
// 400 ms timeout counts from building the batch, not from PostAll.
HttpPostBatch Batch(const std::vector<std::string>& urls, milliseconds timeout) {
    HttpPostBatch batch;
    for (const std::string& url : urls)
        batch.posts.push_back({url, "application/soap+xml", "<get/>"});
    batch.deadline = Clock::now() + timeout;
    return batch;
}

// The reply to one post to server, which is expected to answer well within 10 s.
HttpReply PostTo(const test::ScriptedHttpServer& server) {
    // at(0) throws instead of reading past the end if PostAll returns no reply at all.
    return PostAll(Batch({"http://127.0.0.1:" + server.Port() + "/metadata"}, milliseconds(10000)))
        .at(0);
}

TEST(MetadataHttp, ReadsUrlsWithNumericHostsOnly) {
    // One URL and what parsing should give. host is the text the Host header carries. A case that
    // sets only url, host and path expects the defaults: IPv4, port 80 and no zone.
    struct Case {
        const char* url;
        std::optional<std::string> host; // nothing: refused
        std::string path;
        int family = AF_INET;
        uint16_t port = 80;
        unsigned zone = 0;
    };
    // The zone in a link-local URL is an interface name, so the expected scope id is the index the
    // system gives the interface named lo.
    const unsigned loopback = ::if_nametoindex("lo");
    // Accepted: scheme letters in any case, a missing path as /, the query kept and the fragment
    // dropped, a default port left out of host, and %25 as the encoded percent before a zone that
    // is dropped from host. So [fe80::1%25lo]:5357 gives [fe80::1]:5357 with lo's index, and %251
    // gives index 1. Refused: other schemes, names, user parts, ports 0, 65536 or with trailing
    // text, IPv6 without brackets or IPv4 within them, a bare % zone, an unknown interface, and
    // spaces or CR LF.
    const Case cases[] = {
        {"http://192.0.2.7:5357/abc?x=1#part", "192.0.2.7:5357", "/abc?x=1", AF_INET, 5357},
        {"HTTP://192.0.2.7", "192.0.2.7", "/"},
        {"http://192.0.2.7?q", "192.0.2.7", "/?q"},
        {"http://[2001:db8::1]/x", "[2001:db8::1]", "/x", AF_INET6},
        {"http://[fe80::1%25lo]:5357/x", "[fe80::1]:5357", "/x", AF_INET6, 5357, loopback},
        {"http://[fe80::1%251]/", "[fe80::1]", "/", AF_INET6, 80, 1},
        {"https://192.0.2.7/", std::nullopt, ""},
        {"http://localhost/", std::nullopt, ""},
        {"http://user@192.0.2.7/", std::nullopt, ""},
        {"http://192.0.2.7@198.51.100.1/", std::nullopt, ""},
        {"http://192.0.2.7:0/", std::nullopt, ""},
        {"http://192.0.2.7:65536/", std::nullopt, ""},
        {"http://192.0.2.7:80x/", std::nullopt, ""},
        {"http://fe80::1/", std::nullopt, ""},
        {"http://[fe80::1/", std::nullopt, ""},
        {"http://[192.0.2.7]/", std::nullopt, ""},
        {"http://[fe80::1%lo]/", std::nullopt, ""},
        {"http://[fe80::1%25no-such-if]/", std::nullopt, ""},
        {"http://192.0.2.7/a b", std::nullopt, ""},
        {"http://192.0.2.7/a\r\nX: y", std::nullopt, ""},
        {"http:/192.0.2.7/", std::nullopt, ""},
        {"http://", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<HttpTarget> target = ParseHttpUrl(c.url);
        // A mismatch stops the test here, since the checks that follow would read an empty
        // optional.
        ASSERT_EQ(target.has_value(), c.host.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->host, *c.host);
        EXPECT_EQ(target->path, c.path);
        ASSERT_EQ(target->address.ss_family, c.family);
        if (c.family == AF_INET) {
            // The address is a sockaddr_storage read through the struct of its family.
            // addressLength must be that struct's size, and the port is held in network order,
            // hence ntohs.
            const auto& where = reinterpret_cast<const sockaddr_in&>(target->address);
            EXPECT_EQ(target->addressLength, sizeof where);
            EXPECT_EQ(ntohs(where.sin_port), c.port);
        } else {
            const auto& where = reinterpret_cast<const sockaddr_in6&>(target->address);
            EXPECT_EQ(target->addressLength, sizeof where);
            EXPECT_EQ(ntohs(where.sin6_port), c.port);
            EXPECT_EQ(where.sin6_scope_id, c.zone);
        }
    }
}

// Runs once per loopback family; the server answers every request with the same 2-byte body.
TEST(MetadataHttp, SendsOnePostWithItsHeaders) {
    for (std::string address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        test::ScriptedHttpServer server(address.c_str(), [](const std::string&) {
            return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        });
        // An IPv6 address needs brackets before the port, as in [::1]:port, and this is also what
        // the Host header must carry.
        std::string host = (address == "::1" ? "[::1]" : address) + ":" + server.Port();
        HttpPostBatch batch;
        batch.posts.push_back(
            {"http://" + host + "/wsd/metadata?x=1#part", "application/soap+xml", "<soap/>"});
        batch.deadline = Clock::now() + milliseconds(10000);
        std::vector<HttpReply> replies = PostAll(batch);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(replies[0].Succeeded());
        EXPECT_EQ(replies[0].body, "ok");
        std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The request is compared byte for byte, so the header order, the fragment left out and
        // Content-Length 7 (the size of <soap/>) are all fixed; only the query stays in the path.
        EXPECT_EQ(requests[0], "POST /wsd/metadata?x=1 HTTP/1.1\r\nHost: " + host +
                                   "\r\nUser-Agent: Quarrow/" QUARROW_VERSION
                                   "\r\nContent-Type: application/soap+xml\r\n"
                                   "Content-Length: 7\r\nConnection: close\r\n\r\n<soap/>");
    }
}

TEST(MetadataHttp, ReadsTheBodyHoweverItIsFramed) {
    struct Case {
        const char* what;
        std::string response;
        int status;
        std::string body;
    };
    // The chunked case sums to 16 bytes: 5 for hello, 1 for the comma, and hex A (10) for "
    // wonderful". Extensions after ; and the Expires trailer are skipped. Other cases show a 100
    // interim response skipped, chunking winning over Content-Length, and bytes past the declared
    // length left unread.
    const Case cases[] = {
        {"by Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: 11\r\n\r\n"
         "<metadata/>",
         200, "<metadata/>"},
        {"in chunks with extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5;name=value\r\nhello\r\n1\r\n,"
         "\r\nA ; x=\"y\"\r\n wonderful\r\n0\r\nExpires: never\r\n\r\n",
         200, "hello, wonderful"},
        {"to the end of the connection", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nuntil the end", 200,
         "until the end"},
        {"after an interim response",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 202 Accepted\r\nContent-Length: 2\r\n\r\nok", 202,
         "ok"},
        {"with bare line feeds and no reason", "HTTP/1.1 200\nContent-Length: 2\n\nok", 200, "ok"},
        {"in chunks, whatever Content-Length says",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nok\r\n0\r\n\r\n",
         200, "ok"},
        {"not at all", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"with bytes after it", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", 200, "ok"},
        {"with a status other than 2xx",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\nnot here", 404, "not here"},
    };
    for (const Case& c : cases) {
        // The server's third argument is the piece size the trace names: 0 sends the response at
        // once, 1 sends it byte by byte.
        for (std::size_t piece : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (piece ? ", byte by byte" : ", at once"));
            test::ScriptedHttpServer server(
                "127.0.0.1", [&](const std::string&) { return c.response; }, piece);
            HttpReply reply = PostTo(server);
            EXPECT_EQ(reply.failure, HttpFailure::None);
            EXPECT_EQ(reply.status, c.status);
            EXPECT_EQ(reply.body, c.body);
            // A 404 is read in full with no failure, yet only a 2xx status, such as 202 or 204,
            // counts as success.
            EXPECT_EQ(reply.Succeeded(), c.status / 100 == 2);
        }
    }
}

TEST(MetadataHttp, RefusesABodyOver64KiBHoweverItIsFramed) {
    enum class Framing { Length, Chunks, ToTheEnd };
    auto respond = [](Framing framing, std::size_t bytes) {
        std::string body(bytes, 'x');
        switch (framing) {
        case Framing::Length:
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n" +
                   body;
        case Framing::Chunks: {
            // Two chunks, so that only their sum can run past the limit.
            auto hex = [](std::size_t size) {
                char text[32];
                std::snprintf(text, sizeof text, "%zx", size);
                return std::string(text);
            };
            // For 65537 bytes the chunks are 0x8000 and 0x8001, that is 32768 and 32769 bytes,
            // each under the limit on its own.
            std::size_t first = bytes / 2;
            return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(first) + "\r\n" +
                   body.substr(0, first) + "\r\n" + hex(bytes - first) + "\r\n" +
                   body.substr(first) + "\r\n0\r\n\r\n";
        }
        case Framing::ToTheEnd:
            return "HTTP/1.1 200 OK\r\n\r\n" + body;
        }
        return std::string();
    };
    for (Framing framing : {Framing::Length, Framing::Chunks, Framing::ToTheEnd}) {
        // 64 KiB itself fits. One byte more must fail as TooLarge in every framing.
        for (std::size_t bytes : {64 * 1024, 64 * 1024 + 1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(framing)) + ": " + std::to_string(bytes) +
                         " bytes");
            std::string response = respond(framing, bytes);
            test::ScriptedHttpServer server("127.0.0.1",
                                            [&](const std::string&) { return response; });
            HttpReply reply = PostTo(server);
            bool fits = bytes <= 64 * 1024;
            EXPECT_EQ(reply.failure, fits ? HttpFailure::None : HttpFailure::TooLarge);
            // A refused body is emptied, so its size is 0 rather than the bytes read before the
            // limit was passed.
            EXPECT_EQ(reply.body.size(), fits ? bytes : 0u);
        }
    }
}

TEST(MetadataHttp, FailsAResponseThatBreaksTheProtocol) {
    struct Case {
        const char* what;
        std::string response;
        HttpFailure failure;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // Breaking the syntax or a bound (a head past 16 KiB, a chunk size line past 1 KiB) gives
    // Malformed, as do a 101 response and two different lengths. A connection that ends before the
    // response is whole, even with no bytes at all, gives Closed.
    const Case cases[] = {
        {"a status line without a version", "200 OK\r\nContent-Length: 0\r\n\r\n",
         HttpFailure::Malformed},
        {"a status code of four digits", "HTTP/1.1 2000 OK\r\n\r\n", HttpFailure::Malformed},
        {"a status code of letters", "HTTP/1.1 2OO OK\r\n\r\n", HttpFailure::Malformed},
        {"another protocol version", "HTTP/2 200\r\n\r\n", HttpFailure::Malformed},
        {"a chunk size not in hex", chunked + "zz\r\nhello\r\n0\r\n\r\n", HttpFailure::Malformed},
        {"a negative chunk size", chunked + "-5\r\nhello\r\n0\r\n\r\n", HttpFailure::Malformed},
        {"a chunk longer than its size", chunked + "5\r\nhelloX\r\n0\r\n\r\n",
         HttpFailure::Malformed},
        {"a chunk size line past 1 KiB", chunked + "5;" + std::string(2000, 'e') + "\r\nhello",
         HttpFailure::Malformed},
        {"a head past 16 KiB", ok + "X-Filler: " + std::string(20000, 'f') + "\r\n\r\n",
         HttpFailure::Malformed},
        {"a folded header line", ok + "Content-Length: 2\r\n continued\r\n\r\nok",
         HttpFailure::Malformed},
        {"a header without a name", ok + ": value\r\nContent-Length: 2\r\n\r\nok",
         HttpFailure::Malformed},
        {"a coding other than chunked", ok + "Transfer-Encoding: gzip\r\n\r\nxx",
         HttpFailure::Malformed},
        {"two different lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok!",
         HttpFailure::Malformed},
        {"a length that is no number", ok + "Content-Length: 2x\r\n\r\nok", HttpFailure::Malformed},
        {"a switch of protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n",
         HttpFailure::Malformed},
        {"the body cut short", ok + "Content-Length: 10\r\n\r\nshort", HttpFailure::Closed},
        {"the head cut short", ok + "Content-Le", HttpFailure::Closed},
        {"the chunks cut short", chunked + "5\r\nhel", HttpFailure::Closed},
        {"no last chunk", chunked + "5\r\nhello\r\n", HttpFailure::Closed},
        {"nothing at all", "", HttpFailure::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedHttpServer server("127.0.0.1",
                                        [&](const std::string&) { return c.response; });
        HttpReply reply = PostTo(server);
        EXPECT_EQ(reply.failure, c.failure);
        EXPECT_FALSE(reply.Succeeded());
        // The server saw exactly one request, so a failing response is not sent again.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(MetadataHttp, FailsUnusableAndRefusedTargetsAlone) {
    test::LocalSocket refusing("127.0.0.1", false);
    test::ScriptedHttpServer server("127.0.0.1", [](const std::string&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    });
    // Replies come back in the order of the posts. localhost is a name, so it is refused as BadUrl
    // with nothing sent, which is why the server sees only the third post's request. The second
    // post fails to connect and the third still succeeds.
    std::vector<HttpReply> replies = PostAll(Batch({"http://localhost:" + server.Port() + "/",
                                                    "http://127.0.0.1:" + refusing.PortText() + "/",
                                                    "http://127.0.0.1:" + server.Port() + "/"},
                                                   milliseconds(10000)));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].failure, HttpFailure::BadUrl);
    EXPECT_EQ(replies[1].failure, HttpFailure::Connect);
    EXPECT_TRUE(replies[2].Succeeded());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(MetadataHttp, EndsAtTheDeadlineOrWhenCancelled) {
    // One server takes the connection and never reads; the other reads the request and never
    // answers. A third post waits its turn behind them and is never sent.
    test::LocalSocket deaf("127.0.0.1", true);
    test::ScriptedHttpServer silent("127.0.0.1", [](const std::string&) { return std::nullopt; });
    const std::vector<std::string> urls = {"http://127.0.0.1:" + deaf.PortText() + "/",
                                           "http://127.0.0.1:" + silent.Port() + "/",
                                           "http://127.0.0.1:" + silent.Port() + "/"};
    struct Case {
        const char* what;
        milliseconds deadline;
        milliseconds cancelAfter; // no cancelling when longer than the deadline
        HttpFailure failure;
    };
    // Each case lets only one bound act: either the deadline at 400 ms with cancelling a minute
    // away, or cancelling at 300 ms with the deadline a minute away.
    const Case cases[] = {
        {"deadline", milliseconds(400), milliseconds(60000), HttpFailure::Timeout},
        {"cancelled", milliseconds(60000), milliseconds(300), HttpFailure::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpPostBatch batch = Batch(urls, c.deadline);
        // Two connections, so the third post waits for one to free, which neither stuck server
        // ever does.
        batch.maxConnections = 2;
        auto start = Clock::now();
        // start is captured by reference and set just before PostAll, so cancelAfter counts from
        // the start of the batch.
        batch.cancelled = [&] { return Clock::now() - start >= c.cancelAfter; };
        std::vector<std::size_t> settled;
        batch.settled = [&](std::size_t post, const HttpReply&) { settled.push_back(post); };
        std::vector<HttpReply> replies = PostAll(batch);
        auto elapsed = Clock::now() - start;
        // Cancelling is noticed within 100 ms; the margin is for a busy machine, and a wait
        // that neither bound held would run on for the whole minute.
        EXPECT_LT(elapsed, std::min(c.deadline, c.cancelAfter) + milliseconds(3000));
        ASSERT_EQ(replies.size(), 3u);
        // Every post fails the same way, the never-sent third included; in the deadline case all
        // three give Timeout.
        for (const HttpReply& reply : replies)
            EXPECT_EQ(reply.failure, c.failure);
        // Sorted because posts may settle in any order; each one must be reported exactly once.
        std::sort(settled.begin(), settled.end());
        EXPECT_EQ(settled, (std::vector<std::size_t>{0, 1, 2}));
    }
}

TEST(MetadataHttp, KeepsAtMostMaxConnectionsOpen) {
    // Answered: each post gets the reply to its own path, the later ones as the first end.
    test::ScriptedHttpServer echo("127.0.0.1", [](const std::string& request) {
        // A request line starts with POST and a space, five bytes, so the path runs from index 5
        // to the next space: POST /3 HTTP/1.1 gives /3.
        std::string path = request.substr(5, request.find(' ', 5) - 5);
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(path.size()) + "\r\n\r\n" +
               path;
    });
    std::vector<std::string> urls;
    for (int i = 0; i < 7; ++i)
        urls.push_back("http://127.0.0.1:" + echo.Port() + "/" + std::to_string(i));
    HttpPostBatch batch = Batch(urls, milliseconds(10000));
    batch.maxConnections = 2;
    std::vector<std::size_t> settled;
    batch.settled = [&](std::size_t post, const HttpReply&) { settled.push_back(post); };
    std::vector<HttpReply> replies = PostAll(batch);
    // Seven posts through two connections all succeed, and each body names its own post, so the
    // replies stay in post order whatever order they finish in.
    ASSERT_EQ(replies.size(), urls.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_TRUE(replies[i].Succeeded()) << i;
        EXPECT_EQ(replies[i].body, "/" + std::to_string(i));
    }
    std::sort(settled.begin(), settled.end());
    EXPECT_EQ(settled, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));

    // Unanswered: only the first two are ever sent.
    test::ScriptedHttpServer silent("127.0.0.1", [](const std::string&) { return std::nullopt; });
    urls.assign(5, "http://127.0.0.1:" + silent.Port() + "/");
    // Assigning a fresh batch drops the settled callback and resets maxConnections, which is why
    // the limit is set again.
    batch = Batch(urls, milliseconds(500));
    batch.maxConnections = 2;
    for (const HttpReply& reply : PostAll(batch))
        EXPECT_EQ(reply.failure, HttpFailure::Timeout);
    // The server reads what came in its own time; nothing more can come now.
    auto waitUntil = Clock::now() + milliseconds(5000);
    // Polls every 10 ms for up to 5 s until both requests are read, then checks that no third one
    // ever arrived.
    while (silent.Requests().size() < 2 && Clock::now() < waitUntil)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(silent.Requests().size(), 2u);
}

} // namespace
} // namespace quarrow
