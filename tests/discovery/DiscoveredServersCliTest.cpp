// quarrow-cli inside the client namespace of netns-fixture.sh, where the only way to the server
// is what it announces: its names resolve nowhere, and SMB1 browse lists are off.
#include "platform/DiscoverySources.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

class NamespaceCli : public testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("QUARROW_NETNS_UNAVAILABLE"))
            GTEST_SKIP() << "network namespaces unavailable: " << reason;
        ASSERT_NE(std::getenv("QUARROW_NETNS_DIR"), nullptr)
            << "run through ctest (tests/discovery/run-in-client.sh inside the netns fixture)";
    }

    test::ProgramOutcome Cli(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--timeout", "3"});
        std::vector<std::string> env = {"HOME=" + home_.Root(), "QUARROW_DISCOVERY=on"};
        for (const char* name : {"PATH", "DBUS_SYSTEM_BUS_ADDRESS", "ASAN_OPTIONS", "LSAN_OPTIONS",
                                 "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        return test::RunProgram(QUARROW_CLI, args, env);
    }

    test::TempTree home_;
};

TEST_F(NamespaceCli, AnAnnouncedServerIsListedAndReachedByItsName) {
    // Server names show capitalized, as the views show them. avahi publishes a few seconds
    // after it starts: ask until the name shows, within bounds.
    const std::string shown = "Dnssdhost\t";
    test::ProgramOutcome neighborhood;
    const auto end = std::chrono::steady_clock::now() + test::PollLimit;
    do {
        neighborhood = Cli({"ls", "Network Neighborhood"});
        if (neighborhood.out.find(shown) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_NE(neighborhood.out.find(shown), std::string::npos)
        << neighborhood.out << neighborhood.err;

    const test::ProgramOutcome listed = Cli({"ls", "//DNSSDHOST/pub"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("hello.txt\t", 0), 0u) << listed.out << listed.err;

    const test::ProgramOutcome found = Cli({"find", "*", "//DNSSDHOST/pub"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "//DNSSDHOST/pub/hello.txt\n") << found.err;

    const test::ProgramOutcome resolved = Cli({"resolve", "//dnssdhost/pub"});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_NE(resolved.out.find("//dnssdhost/pub/"), std::string::npos) << resolved.out;
}

// A server that announces itself by WS-Discovery with a workgroup of its own: not in Network
// Neighborhood, whose workgroup is the configured one, and reached by its name. The listing
// waits for one discovery run, its sources asked at once.
TEST_F(NamespaceCli, AServerAnnouncedWithItsWorkgroupIsReachedByItsName) {
    const auto start = std::chrono::steady_clock::now();
    const test::ProgramOutcome neighborhood = Cli({"ls", "Network Neighborhood"});
    EXPECT_LT(
        std::chrono::steady_clock::now() - start,
        test::WaitBound(std::max(WsDiscoveryProbeTime + WsDiscoveryMetadataTime, DnsSdBrowseTime)));
    EXPECT_EQ(neighborhood.out.find("Wsdhost"), std::string::npos) << neighborhood.out;
    EXPECT_EQ(neighborhood.err, "");

    const test::ProgramOutcome resolved = Cli({"resolve", "//WSDHOST/pub"});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_EQ(resolved.out, "//WSDHOST/\n//WSDHOST/pub/\n");

    const test::ProgramOutcome found = Cli({"find", "*", "//wsdhost/pub"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "//wsdhost/pub/hello.txt\n") << found.err;

    const test::ProgramOutcome measured = Cli({"du", "//wsdhost/pub"});
    EXPECT_EQ(measured.status, 0) << measured.err;
    EXPECT_NE(measured.out.find("hello.txt\t"), std::string::npos) << measured.out;
}
} // namespace
} // namespace quarrow
