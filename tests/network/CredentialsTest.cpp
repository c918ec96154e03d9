// Logins: the authentication file in smbclient's format, and which login a server gets.

#include "platform/Credentials.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

// Each case gives the expected login in the order user, domain, password, the order the checks
// below read it. The last case puts password before username and has no final newline, so keys are
// found by name and a last line without its end still counts.
TEST(AuthenticationFile, ReadsSmbclientsFormat) {
    struct Case {
        const char* what;
        std::string text;
        Credentials expected;
    };
    const Case cases[] = {
        {"plain",
         "username=alice\npassword=s3cret\ndomain=OFFICE\n",
         {"alice", "OFFICE", "s3cret"}},
        {"spaces around the values, CR LF, no domain",
         "  username = alice \r\npassword =  pass word \r\n",
         {"alice", "", "pass word"}},
        {"an equals sign in the password, comments and blank lines",
         "# a comment\n\nusername=alice\npassword=a=b=c\n",
         {"alice", "", "a=b=c"}},
        {"no newline at the end", "password=p\nusername=bob", {"bob", "", "p"}},
    };
    test::TempTree files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.File("auth", c.text);
        Credentials read;
        std::string reason;
        // ASSERT stops the test at the first case that fails to read, and prints the reason it was
        // given.
        ASSERT_TRUE(ReadAuthenticationFile(files.Path("auth"), read, reason)) << reason;
        EXPECT_EQ(read.user, c.expected.user);
        EXPECT_EQ(read.domain, c.expected.domain);
        EXPECT_EQ(read.password, c.expected.password);
    }
}

TEST(AuthenticationFile, RefusesAMissingFileOrUserWithoutShowingThePassword) {
    test::TempTree files;
    files.File("nouser", "password=hunter2\n");
    Credentials read;
    std::string reason;
    EXPECT_FALSE(ReadAuthenticationFile(files.Path("nouser"), read, reason));
    // The reason must name the file, yet hold nothing of the password read from it.
    EXPECT_NE(reason.find(files.Path("nouser")), std::string::npos) << reason;
    EXPECT_EQ(reason.find("hunter2"), std::string::npos) << reason;

    // Cleared so that the exact comparison below sees only what the second call writes.
    reason.clear();
    EXPECT_FALSE(ReadAuthenticationFile(files.Path("absent"), read, reason));
    // A missing file is reported as its path, a colon and the system's text for ENOENT.
    EXPECT_EQ(reason, files.Path("absent") + ": No such file or directory");
}

// Before any login is set there is none. A server's own login is found only under its exact name,
// and a default, once set, answers the other names asked here.
TEST(CredentialStore, GivesAServerItsOwnLoginElseTheDefaultElseNone) {
    CredentialStore store;
    EXPECT_FALSE(store.For("srv"));
    store.SetForServer("srv", {"own", "", "p1"});
    EXPECT_FALSE(store.For("other"));
    store.SetDefault({"everyone", "", "p2"});
    EXPECT_EQ(store.For("srv")->user, "own");
    EXPECT_EQ(store.For("SRV")->user, "everyone"); // server names compare exactly
    EXPECT_EQ(store.For("other")->password, "p2");
}

} // namespace
} // namespace quarrow
