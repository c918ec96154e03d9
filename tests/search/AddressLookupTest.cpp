/*
 * Tests AddressLookup::Resolve, which turns a typed address into a series of levels, each handed
 * to a WalkReporter as a chain of nodes ending at Desktop. LevelRecorder keeps every Found call as
 * a Level, so each test can compare both the reported paths and the kinds and names above them.
 * NetworkAddress puts a MemoryNetwork behind a document and checks which servers and shares the
 * lookup adds, and under which parent. LocalAddress writes its own mountinfo file so that local
 * paths resolve below a known drive. SambaAddress runs the command-line program against a live
 * server and is skipped when none runs.
 */
#include "search/AddressLookup.h"

#include "SearchTestSupport.h"
#include "platform/MemoryNetwork.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <cstdlib>
#include <fstream>

namespace quarrow {
namespace {

using test::TempTree;

// One reported level: the node and the kinds and names of the chain above it, top last.
struct Level {
    std::string path;
    std::vector<std::pair<NodeKind, std::string>> chain; // the node first
};

// Every level a lookup reports, in order.
class LevelRecorder : public WalkReporter {
public:
    void Found(ResultPathList list) override {
        // The level's path is the path of the list's front node, which is the deepest node
        // reported.
        Level level{list.Front().path, {}};
        for (const ResourceNode& node : list)
            level.chain.emplace_back(node.kind, node.name);
        // Levels are kept in reporting order, so the tests can compare them against paths listed
        // from the top down.
        levels.push_back(std::move(level));
    }
    std::vector<Level> levels;
};

// Keeps only the paths, for tests that check which levels were reached but not the chains above
// them.
std::vector<std::string> Paths(const std::vector<Level>& levels) {
    std::vector<std::string> paths;
    for (const Level& level : levels)
        paths.push_back(level.path);
    return paths;
}

// The comment and the provider default to empty, as for a server that names neither.
NetResource Resource(std::string remoteName, std::string comment = {}, std::string provider = {}) {
    NetResource resource;
    resource.remoteName = std::move(remoteName);
    resource.comment = std::move(comment);
    resource.provider = std::move(provider);
    return resource;
}

ShareInfo DiskShare(std::string name) {
    return ShareInfo{std::move(name), ShareDiskTree, {}};
}

// An in-memory network behind a document; a machine without drives of interest.
class NetworkAddress : public testing::Test {
protected:
    NetworkAddress() : local_(LocalSystem::Sources{"/nonexistent", false, "/nonexistent", ""}) {}

    // A new recorder and a new AddressLookup are made on each call, so levels never carry over
    // from one call to the next. The document persists, though, so whatever a lookup adds is still
    // there for the next call, and the repeat tests depend on that.
    std::vector<Level> Resolve(const std::string& address) {
        LevelRecorder recorder;
        AddressLookup(document_).Resolve(address, recorder);
        return recorder.levels;
    }
    // A server the provider knows, below the workgroup WORKGROUP, with its shares and their
    // (empty) root folders.
    void KnownServer(const std::string& listedName, const std::vector<std::string>& shares) {
        // This parent, with its provider name, is what gives a known server the Domain and
        // NetProtocol levels in its chain.
        const NetResource parent = Resource("WORKGROUP", "the workgroup", "Windows Network");
        network_.SetResourceInformation("//" + listedName, Resource("//" + listedName, "files"),
                                        parent);
        for (const std::string& share : shares) {
            network_.ServerShares("//" + listedName + "/").shares.push_back(DiskShare(share));
            // Each share is given an empty root folder so that a walk can go one level below the
            // server.
            network_.FolderAt("//" + listedName + "/" + share + "/");
        }
    }

    LocalSystem local_;
    MemoryNetwork network_;
    // It is declared after local_ and network_, so both are built before this initializer refers
    // to them.
    CQuarrowDoc document_{local_, &network_};
};

// Even a server the provider knows is placed under All Network when it is named by IP address. Its
// chain skips the Domain and NetProtocol levels.
TEST_F(NetworkAddress, AnIpAddressIsAddedUnderAllNetworkEvenWhenTheProviderKnowsIt) {
    KnownServer("192.168.1.10", {"data"});

    const std::vector<Level> levels = Resolve("//192.168.1.10/data/");

    EXPECT_EQ(document_.Added().Under("All Network"), std::vector<std::string>{"192.168.1.10"});
    EXPECT_EQ(document_.Added().Under("192.168.1.10"), std::vector<std::string>{"data"});
    // ASSERT rather than EXPECT, so the test stops before it reads levels[1] when fewer levels
    // come back.
    ASSERT_EQ(Paths(levels), (std::vector<std::string>{"//192.168.1.10/", "//192.168.1.10/data/"}));
    using Chain = std::vector<std::pair<NodeKind, std::string>>;
    EXPECT_EQ(levels[0].chain, (Chain{{NodeKind::Server, "192.168.1.10"},
                                      {NodeKind::Network, "All Network"},
                                      {NodeKind::Desktop, "Desktop"}}));
    EXPECT_EQ(levels[1].chain.front(), std::make_pair(NodeKind::Share, std::string("data")));
}

// With no trailing separator, "data" is not taken as a share: the server is added, but nothing is
// added below it.
TEST_F(NetworkAddress, WithoutTheLastSeparatorNoShareIsAdded) {
    Resolve("//192.168.1.10/data");
    EXPECT_EQ(document_.Added().Under("All Network"), std::vector<std::string>{"192.168.1.10"});
    EXPECT_TRUE(document_.Added().Under("192.168.1.10").empty());
}

TEST_F(NetworkAddress, AnUnknownServerIsAddedOnceHoweverOftenResolved) {
    // Only the share's folder exists, and the provider has no record of newserver, so the lookup
    // has to add the server itself.
    network_.FolderAt("//newserver/docs/");
    for (int i = 0; i < 3; ++i) {
        const std::vector<Level> levels = Resolve("//newserver/docs/");
        EXPECT_EQ(Paths(levels), (std::vector<std::string>{"//newserver/", "//newserver/docs/"}));
    }
    // After three resolves there is still a single entry, so repeated lookups do not add
    // duplicates.
    EXPECT_EQ(document_.Added().Under("All Network"), std::vector<std::string>{"newserver"});
    EXPECT_EQ(document_.Added().Under("newserver"), std::vector<std::string>{"docs"});
}

// The server level keeps the name as typed, "files", while the share level takes the listed
// "DOCS". A server the provider knows is added nowhere.
TEST_F(NetworkAddress, AKnownServerKeepsTheTypedCaseUnderItsDomainAndProvider) {
    KnownServer("FILES", {"DOCS"});
    // The provider and the server answer for the name however it is typed.
    network_.SetResourceInformation("//files", Resource("//FILES", "files"),
                                    Resource("WORKGROUP", "the workgroup", "Windows Network"));
    network_.ServerShares("//files/").shares.push_back(DiskShare("DOCS"));
    network_.FolderAt("//files/DOCS/");

    const std::vector<Level> levels = Resolve("//files/docs/");

    ASSERT_EQ(Paths(levels), (std::vector<std::string>{"//files/", "//files/DOCS/"}));
    using Chain = std::vector<std::pair<NodeKind, std::string>>;
    EXPECT_EQ(levels[0].chain, (Chain{{NodeKind::Server, "files"},
                                      {NodeKind::Domain, "Workgroup"},
                                      {NodeKind::NetProtocol, "Windows Network"},
                                      {NodeKind::Network, "All Network"},
                                      {NodeKind::Desktop, "Desktop"}}));
    EXPECT_TRUE(document_.Added().Under("All Network").empty());
}

TEST_F(NetworkAddress, AKnownServerWithoutParentResolvesNothing) {
    // Without a parent, the lookup reports no level at all, even though the server lists a share.
    network_.SetResourceInformation("//orphan", Resource("//orphan"), std::nullopt);
    network_.ServerShares("//orphan/").shares.push_back(DiskShare("data"));
    EXPECT_TRUE(Resolve("//orphan/data/").empty());
    EXPECT_TRUE(document_.Added().Under("All Network").empty());
    EXPECT_TRUE(document_.Added().Under("orphan").empty());
}

TEST_F(NetworkAddress, AHiddenShareThatTheServerRefusesEndsTheWalkAfterTheServer) {
    KnownServer("HOST", {"public"});
    // c$ is neither listed nor readable, so the walk ends after the server level.
    EXPECT_EQ(Paths(Resolve("//HOST/c$/")), std::vector<std::string>{"//HOST/"});
    // The server is asked about the share exactly once.
    EXPECT_EQ(network_.ShareGetInfoCalls(), 1u);
    EXPECT_TRUE(document_.Added().Under("HOST").empty());
}

TEST_F(NetworkAddress, AHiddenShareThatTheServerKnowsIsAddedOnce) {
    KnownServer("HOST", {"public"});
    // Once the server answers for c$, the share is reached. Across three resolves it is added only
    // once.
    network_.SetShareReadable("HOST", "c$");
    network_.FolderAt("//HOST/c$/");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Paths(Resolve("//HOST/c$/")),
                  (std::vector<std::string>{"//HOST/", "//HOST/c$/"}));
    EXPECT_EQ(document_.Added().Under("HOST"), std::vector<std::string>{"c$"});
}

TEST_F(NetworkAddress, ABareNameOrNothingResolvesNothing) {
    // None of these inputs starts with "//", and none is an existing local path.
    for (const char* text : {"Windows", "", "relative/path"}) {
        EXPECT_TRUE(Resolve(text).empty()) << text;
        // The call count is checked after each input, so it stays at zero only if no input ever
        // starts a network enumeration.
        EXPECT_EQ(network_.OpenEnumCalls(), 0u);
    }
    EXPECT_TRUE(document_.Added().Under("All Network").empty());
}

// A machine whose drives are "/" and the folder that holds the test's temporary folders.
class LocalAddress : public testing::Test {
protected:
    LocalAddress() {
        // The parent is the tree root cut at its last '/'. For example, a root of /tmp/q1 gives
        // /tmp.
        const std::string parent = tree_.Root().substr(0, tree_.Root().rfind('/'));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LocalSystem reads the file.
        std::ofstream(mounts_.Path("mountinfo"))
            << "1 0 8:1 / / rw,relatime - ext4 /dev/qtest1 rw\n"
            << "2 1 0:40 / " << parent << " rw,relatime - tmpfs tmpfs rw\n";
        // local_ and document_ are pointers so that they can be built here, after the mountinfo
        // file exists.
        local_ = std::make_unique<LocalSystem>(
            LocalSystem::Sources{mounts_.Path("mountinfo"), false, "/nonexistent", ""});
        // This document is given no network.
        document_ = std::make_unique<CQuarrowDoc>(*local_);
        tree_.Folder("a").Folder("a/b").Folder("a/b/c").Folder("a/b/c/d").File("a/file");
        // The trailing separator matches the form in which the drive level is reported.
        parentDrive_ = parent + "/";
    }

    std::vector<Level> Resolve(const std::string& address) {
        LevelRecorder recorder;
        AddressLookup(*document_).Resolve(address, recorder);
        return recorder.levels;
    }

    TempTree tree_;
    TempTree mounts_;
    std::unique_ptr<LocalSystem> local_;
    std::unique_ptr<CQuarrowDoc> document_;
    std::string parentDrive_;
};

TEST_F(LocalAddress, ReportsEveryLevelBelowTheDriveWithTheLongestMountPoint) {
    const std::vector<Level> levels = Resolve(tree_.Path("a/b/c"));

    // Every folder from the drive down to c is reported, each with a trailing separator. d, which
    // lies below the address, is not.
    EXPECT_EQ(Paths(levels),
              (std::vector<std::string>{parentDrive_, tree_.Root() + "/", tree_.Path("a/"),
                                        tree_.Path("a/b/"), tree_.Path("a/b/c/")}));
    for (const Level& level : levels) {
        // Checked first so that the three indexings from the end below stay within the chain.
        ASSERT_GE(level.chain.size(), 3u);
        const auto& top = level.chain;
        EXPECT_EQ(top[top.size() - 1].first, NodeKind::Desktop);
        EXPECT_EQ(top[top.size() - 2].first, NodeKind::WorkArea);
        // The drive is named by its mount point in parentheses, for example "(/tmp)".
        EXPECT_EQ(top[top.size() - 3],
                  std::make_pair(NodeKind::Drive,
                                 "(" + parentDrive_.substr(0, parentDrive_.size() - 1) + ")"));
    }
}

TEST_F(LocalAddress, StopsAtTheFirstLevelThatDoesNotExist) {
    EXPECT_EQ(Paths(Resolve(tree_.Path("a/missing/c"))),
              (std::vector<std::string>{parentDrive_, tree_.Root() + "/", tree_.Path("a/")}));
    // A file is not a level the views can move into.
    EXPECT_EQ(Paths(Resolve(tree_.Path("a/file"))),
              (std::vector<std::string>{parentDrive_, tree_.Root() + "/", tree_.Path("a/")}));
}

TEST_F(LocalAddress, LocalPathsCompareWithLetterCase) {
    // "A" now exists beside the constructor's "a", so reporting "A/" shows that the lookup did not
    // fold the two names together.
    tree_.Folder("A").Folder("A/b");
    EXPECT_EQ(Paths(Resolve(tree_.Path("A/b"))),
              (std::vector<std::string>{parentDrive_, tree_.Root() + "/", tree_.Path("A/"),
                                        tree_.Path("A/b/")}));
}

// The private Samba server of the test suite (tests/samba), when it runs.
TEST(SambaAddress, ResolveReportsEveryLevelDownToAFolder) {
    const std::string state = QUARROW_SAMBA_DIR;
    // An empty port read means that no server is running.
    const std::string port = test::ReadWholeFile(state + "/port");
    if (port.empty()) {
        // When this variable is set, a missing server fails the test instead of skipping it.
        if (std::getenv("QUARROW_SAMBA_REQUIRED") != nullptr)
            FAIL() << "the Samba server of " << state << " does not run";
        GTEST_SKIP() << "no Samba server runs";
    }
    // The port is cut at the first CR or LF. When there is neither, find_first_of gives npos and
    // the whole text is kept.
    const std::string portNumber = port.substr(0, port.find_first_of("\r\n"));
    const test::ProgramOutcome outcome =
        test::RunProgram(QUARROW_CLI,
                         {"resolve", "--port", portNumber, "--timeout", "10",
                          "//127.0.0.1/public/Dossier été/level 2/level 3/"},
                         {"HOME=" + state + "/client-home", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The program prints one line per level, each ending with a separator.
    EXPECT_EQ(outcome.out, "//127.0.0.1/\n"
                           "//127.0.0.1/public/\n"
                           "//127.0.0.1/public/Dossier été/\n"
                           "//127.0.0.1/public/Dossier été/level 2/\n"
                           "//127.0.0.1/public/Dossier été/level 2/level 3/\n");
}

} // namespace
} // namespace quarrow
