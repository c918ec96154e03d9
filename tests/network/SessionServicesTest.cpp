// The services a session of either program browses with, against the private Samba server:
// the network is set up from the settings given, the session's document lists through it with
// the logins the session holds at the time of the call, and discovery follows the environment.

#include "resources/SessionServices.h"

#include "SambaServer.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace quarrow {
namespace {

using test::SambaServer;

class SessionServicesTest : public testing::Test {
protected:
    SessionServicesTest() { ::setenv("HOME", server_.ClientHome().c_str(), 1); }

    [[nodiscard]] SmbSettings Settings() const { return server_.ClientSettings(); }

    SambaServer server_;
};

// The network reaches the server at the port and with the configuration given. The private
// share refuses a guest; a login the session gains afterwards opens it through the same
// document.
TEST_F(SessionServicesTest, TheDocumentListsWithTheSessionsLogins) {
    SessionServices services(Settings());
    ResourceNode share;
    share.kind = NodeKind::Share;
    share.name = "private";
    share.path = "//127.0.0.1/private/";

    const ChildListing refused =
        services.Document()->EnumChildren(ListFiles | ListDirectories, share);
    EXPECT_EQ(refused.error, EACCES) << std::strerror(refused.error);
    EXPECT_TRUE(refused.children.empty());

    services.Logins().SetDefault(
        {server_.Login("username"), server_.Login("domain"), server_.Login("password")});
    const ChildListing listed =
        services.Document()->EnumChildren(ListFiles | ListDirectories, share);
    ASSERT_EQ(listed.error, 0) << listed.reason;
    std::vector<std::string> names;
    for (const auto& child : listed.children)
        names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"reports", "top-secret.txt"}));
}

// A refused login goes to the store's refusal handler: calls refused at once ask it once and
// all go on with its answer; one that gives up leaves the refusal, and the server is not asked
// about again.
TEST_F(SessionServicesTest, ARefusedLoginIsReplacedThroughTheRefusalHandler) {
    const Credentials right{server_.Login("username"), server_.Login("domain"),
                            server_.Login("password")};
    for (const bool givesUp : {false, true}) {
        SCOPED_TRACE(givesUp ? "gives up" : "answers");
        SessionServices services(Settings());
        Credentials wrong = right;
        wrong.password = "not-" + right.password;
        services.Logins().SetDefault(wrong);
        std::atomic<int> asked = 0;
        services.Logins().SetRefusalHandler(
            [&](const std::string& server,
                const Credentials& refused) -> std::optional<Credentials> {
                ++asked;
                EXPECT_EQ(server, "127.0.0.1");
                EXPECT_EQ(refused.password, wrong.password);
                if (givesUp)
                    return std::nullopt;
                return right;
            });
        std::vector<std::thread> callers;
        std::atomic<int> listed = 0;
        std::atomic<int> refused = 0;
        for (int i = 0; i < 3; ++i)
            callers.emplace_back([&] {
                std::vector<DirectoryEntry> entries;
                int error = 0;
                if (services.Network().ReadFolder("//127.0.0.1/private/", entries, error))
                    ++listed;
                else if (error == EACCES || error == EPERM)
                    ++refused;
            });
        for (std::thread& caller : callers)
            caller.join();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(listed, givesUp ? 0 : 3);
        EXPECT_EQ(refused, givesUp ? 3 : 0);
        std::vector<DirectoryEntry> entries;
        int error = 0;
        EXPECT_EQ(services.Network().ReadFolder("//127.0.0.1/private/reports/", entries, error),
                  !givesUp);
        EXPECT_EQ(asked, 1);
    }
}

// Discovery follows QUARROW_DISCOVERY as both programs read it: off leaves the network with the
// browse lists alone; a directory given later is the one the session keeps.
TEST_F(SessionServicesTest, DiscoveryOffMeansNoDirectory) {
    ::setenv("QUARROW_DISCOVERY", "off", 1);
    SessionServices off(Settings());
    EXPECT_EQ(off.Directory(), nullptr);
    auto directory =
        std::make_shared<ServerDirectory>(std::vector<DiscoverySource>{}, std::chrono::seconds(1));
    off.UseServerDirectory(directory);
    EXPECT_EQ(off.Directory(), directory);

    ::unsetenv("QUARROW_DISCOVERY");
    SessionServices on(Settings()); // nothing is probed until the network is listed
    EXPECT_NE(on.Directory(), nullptr);
    ::setenv("QUARROW_DISCOVERY", "off", 1);
}

} // namespace
} // namespace quarrow
