// SmbNetwork in this process against the private Samba server: the share types the
// enumerators filter on, the reasons a folder cannot be read, and several threads walking a
// share through one document at once.

#include "platform/SmbNetwork.h"

#include "SambaServer.h"
#include "engine/Listings.h"
#include "platform/LocalSystem.h"
#include "resources/Formatting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace quarrow {
namespace {

using test::SambaServer;

// Each test gets a running Samba server of its own in server_. HOME is set in the constructor
// body, which runs after every member is built, so ClientHome() names that server's client home.
// The overwrite flag 1 replaces any HOME already set, for the rest of the process.
class SmbNetworkTest : public testing::Test {
protected:
    SmbNetworkTest() { ::setenv("HOME", server_.ClientHome().c_str(), 1); }

    SmbSettings Settings() const { return server_.ClientSettings(); }

    SambaServer server_;
    // Only the document's local side needs this LocalSystem. Every path the tests ask for starts
    // with "//", so they all go through the network object the document is given.
    LocalSystem local_{LocalSystem::Sources{"/nonexistent", false, "", ""}};
};

// Shares are keyed by name, so the order ShareEnum returns does not matter. Comparing the whole
// map also fails on any extra or missing share. IPC$ and hidden$ carry ShareSpecial on top of
// their base type; printq and the two disk shares carry their base type alone.
TEST_F(SmbNetworkTest, TellsDiskSharesFromPrintersIpcAndHiddenShares) {
    SmbNetwork network(Settings(), nullptr);
    // Zero asks for the enumeration from its start; ShareEnum may advance it.
    uint32_t resume = 0;
    std::vector<ShareInfo> shares;
    ASSERT_EQ(network.ShareEnum("//127.0.0.1/", resume, shares), NetSuccess);
    std::map<std::string, std::pair<uint32_t, std::string>> byName;
    for (const ShareInfo& share : shares)
        byName[share.name] = {share.type, share.remark};
    EXPECT_EQ(byName, (std::map<std::string, std::pair<uint32_t, std::string>>{
                          {"IPC$", {ShareIpc | ShareSpecial, "IPC Service (Quarrow test server)"}},
                          {"hidden$", {ShareDiskTree | ShareSpecial, "Quarrow hidden test share"}},
                          {"printq", {SharePrintQueue, "Quarrow test printer"}},
                          {"private", {ShareDiskTree, "Quarrow private test share"}},
                          {"public", {ShareDiskTree, "Quarrow public test share"}},
                      }));
}

// The network layer gives the errno value; the document's listing carries it with words.
TEST_F(SmbNetworkTest, SaysWhyAFolderCannotBeRead) {
    // Each case is checked at two levels. ReadFolder must fail with the errno value and leave
    // entries empty. The document's EnumDirectory must carry the same value together with its
    // wording.
    SmbNetwork guest(Settings(), nullptr);
    CQuarrowDoc document(local_, &guest);
    struct Case {
        std::string path;
        int expected;
        const char* reason;
    };
    // A trailing slash after a file gives ENOTDIR. A share that does not exist gives ENOENT, the
    // same as a missing folder. The private share refuses the guest settings with EACCES.
    const Case cases[] = {
        {"//127.0.0.1/public/no such folder/", ENOENT, "No such folder"},
        {"//127.0.0.1/public/readme.txt/", ENOTDIR, "Not a folder"},
        {"//127.0.0.1/no-such-share/", ENOENT, "No such folder"},
        {"//127.0.0.1/private/", EACCES, "Permission denied"},
    };
    for (const auto& [path, expected, reason] : cases) {
        SCOPED_TRACE(path);
        std::vector<DirectoryEntry> entries;
        int error = 0;
        EXPECT_FALSE(guest.ReadFolder(path, entries, error));
        EXPECT_EQ(error, expected) << std::strerror(error);
        EXPECT_TRUE(entries.empty());

        // Only kind and path are set, which is all EnumDirectory needs here to reach the server.
        ResourceNode folder;
        folder.kind = NodeKind::Directory;
        folder.path = path;
        const ChildListing listing = document.EnumDirectory(ListFiles | ListDirectories, folder);
        EXPECT_TRUE(listing.children.empty());
        EXPECT_EQ(listing.error, expected);
        EXPECT_EQ(listing.reason, reason);
    }
}

// The details of one path, as its folder lists them; a missing one says so.
TEST_F(SmbNetworkTest, GivesTheDetailsOfOnePath) {
    SmbNetwork network(Settings(), nullptr);
    DirectoryEntry details;
    int error = 0;
    // The file's size is 21 bytes, and its directory bit must be clear.
    ASSERT_TRUE(network.StatPath("//127.0.0.1/public/readme.txt", details, error)) << error;
    EXPECT_EQ(details.name, "readme.txt");
    EXPECT_EQ(details.size, 21u);
    EXPECT_EQ(details.attributes & AttrDirectory, 0u);
    EXPECT_EQ(details.modified.tv_sec, 1577934245); // 2020-01-02 03:04:05 UTC
    // Even with a trailing slash and a non-ASCII name, the name comes back without the slash, and
    // the directory bit is set.
    ASSERT_TRUE(network.StatPath("//127.0.0.1/public/Dossier été/", details, error)) << error;
    EXPECT_EQ(details.name, "Dossier été");
    EXPECT_NE(details.attributes & AttrDirectory, 0u);
    // On failure, error holds the reason; details is not checked.
    EXPECT_FALSE(network.StatPath("//127.0.0.1/public/missing.txt", details, error));
    EXPECT_EQ(error, ENOENT) << std::strerror(error);
}

// The walk that a search makes: every folder of the share, through the document, with each
// entry's size, attributes and time.
using Listing = std::map<std::string, std::string>; // path -> details

// Walks depth first with one EnumDirectory call per folder. Each entry is keyed by its full path,
// with size, formatted time and attributes as one string. Because the result is a map, two walks
// compare equal whatever order the server lists entries in.
void Walk(CQuarrowDoc& document, const ResourceNode& folder, Listing& listing) {
    for (const auto& child : document.EnumDirectory(ListFiles | ListDirectories, folder).children) {
        listing[child->path] = std::to_string(child->size) + " " + FormatNodeTime(child->modified) +
                               " " + std::to_string(child->attributes);
        if (child->kind == NodeKind::Directory)
            Walk(document, *child, listing);
    }
}

// Every share is recorded with its comment, but only "public" is walked into. Each call builds a
// fresh Listing, so threads calling it at once share only the document.
Listing WalkShares(CQuarrowDoc& document) {
    ResourceNode server;
    server.kind = NodeKind::Server;
    server.name = "127.0.0.1";
    server.path = "//127.0.0.1/";
    Listing listing;
    for (const auto& share : document.EnumServerShares(server).children) {
        listing[share->path] = share->comment;
        if (share->name == "public")
            Walk(document, *share, listing);
    }
    return listing;
}

// libsmbclient is not safe across threads: SmbNetwork runs every call in a helper process of
// its own, so that threads sharing a document and a network list what one thread lists.
TEST_F(SmbNetworkTest, SeveralThreadsWalkAShareAsOneDoes) {
    SmbNetwork network(Settings(), nullptr);
    CQuarrowDoc document(local_, &network);
    // A single-threaded walk is the reference the threaded walks must match.
    const Listing expected = WalkShares(document);
    // These assertions pin known entries and the total count. An empty or partial reference would
    // otherwise let the threaded comparison pass with nothing in it.
    ASSERT_EQ(expected.at("//127.0.0.1/public/"), "Quarrow public test share");
    ASSERT_TRUE(expected.at("//127.0.0.1/public/Dossier été/level 2/level 3/deep.txt")
                    .starts_with("4096 12/31/18 23:59:59 "));
    // 5368709120 is 5 × 1024³, beyond 32 bits, so the size must survive the trip through the
    // helper process as a 64-bit value.
    ASSERT_TRUE(expected.at("//127.0.0.1/public/big-sparse.bin")
                    .starts_with("5368709120 06/15/21 12:00:00 "));
    ASSERT_EQ(expected.size(), 13u);

    constexpr int Threads = 4;
    constexpr int Rounds = 3;
    // Each thread pushes only into seen[t], so no lock is needed. The vectors are read only after
    // every join.
    std::vector<std::vector<Listing>> seen(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round)
                seen[t].push_back(WalkShares(document));
        });
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < Threads; ++t)
        for (int round = 0; round < Rounds; ++round)
            EXPECT_EQ(seen[t][round], expected) << "thread " << t << ", round " << round;
}

// Servers that announce themselves join the browse lists, grouped by workgroup, and are reached
// at the address they announced from, although their names resolve nowhere. Discovery runs once
// for all the calls, and only when a name does not resolve.
TEST_F(SmbNetworkTest, AnnouncedServersAreListedAndReachedByTheirAddress) {
    // The counter is atomic so it can be read here whichever thread runs the source.
    std::atomic<int> runs{0};
    // The first source announces "announced" with no workgroup and "Elsewhere-Host" in FARGROUP,
    // both at 127.0.0.1. The second announces "ANNOUNCED" at 127.0.0.9.
    auto directory = std::make_shared<ServerDirectory>(std::vector<DiscoverySource>{
        [&runs](const DiscoveryProgress&) {
            ++runs;
            return std::vector<DiscoveredServer>{
                {"announced", "", {"127.0.0.1"}, "WS-Discovery"},
                {"Elsewhere-Host", "FARGROUP", {"127.0.0.1"}, "WS-Discovery"}};
        },
        [](const DiscoveryProgress&) {
            return std::vector<DiscoveredServer>{{"ANNOUNCED", "", {"127.0.0.9"}, "DNS-SD"}};
        }});
    SmbNetwork network(Settings(), nullptr);
    network.SetServerDirectory(directory);

    uint32_t resume = 0;
    std::vector<ShareInfo> shares;
    // "ANNOUNCED" resolves nowhere, so discovery runs and supplies the address. The share list
    // proves the test server answered there.
    ASSERT_EQ(network.ShareEnum("//ANNOUNCED/", resume, shares), NetSuccess);
    EXPECT_TRUE(std::any_of(shares.begin(), shares.end(),
                            [](const ShareInfo& share) { return share.name == "public"; }));
    std::vector<DirectoryEntry> entries;
    int error = 0;
    // Lower case reaches the same server and reads a folder on it.
    ASSERT_TRUE(network.ReadFolder("//announced/public/", entries, error)) << error;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const DirectoryEntry& entry) {
        return entry.name == "readme.txt";
    }));
    // A name no source announces still fails.
    EXPECT_FALSE(network.ReadFolder("//not-announced-anywhere/public/", entries, error));

    // Reads batches until EnumResource stops returning NetSuccess, then closes the handle. Names
    // are sorted so the checks do not depend on enumeration order; a missing remoteName counts as
    // "".
    const auto names = [&](uint32_t scope, const NetResource* container) {
        NetworkServices::EnumHandle handle = 0;
        std::vector<std::string> listed;
        EXPECT_EQ(network.OpenEnum(scope, ResourceTypeDisk, container, handle), NetSuccess);
        std::vector<NetResource> batch;
        while (network.EnumResource(handle, batch) == NetSuccess)
            for (const NetResource& resource : batch)
                listed.push_back(resource.remoteName.value_or(""));
        network.CloseEnum(handle);
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Network Neighborhood: the own workgroup's servers and those without one.
    const std::vector<std::string> neighborhood = names(ResourceContext, nullptr);
    EXPECT_NE(std::find(neighborhood.begin(), neighborhood.end(), "//announced"),
              neighborhood.end());
    EXPECT_EQ(std::find(neighborhood.begin(), neighborhood.end(), "//Elsewhere-Host"),
              neighborhood.end());
    NetResource top;
    top.displayType = DisplayNetwork;
    // A DisplayNetwork container lists workgroups: FARGROUP from the announcement and WORKGROUP,
    // though no announced server names it.
    const std::vector<std::string> workgroups = names(ResourceGlobalNet, &top);
    for (const char* group : {"FARGROUP", "WORKGROUP"})
        EXPECT_NE(std::find(workgroups.begin(), workgroups.end(), group), workgroups.end())
            << group;
    NetResource far;
    far.displayType = DisplayDomain;
    far.remoteName = "FARGROUP";
    // The workgroup container lists only the server announced in it.
    EXPECT_EQ(names(ResourceGlobalNet, &far), std::vector<std::string>{"//Elsewhere-Host"});
    NetResource info;
    // The upper-case name still finds the server, and its parent is the workgroup it announced.
    ASSERT_EQ(network.GetResourceInformation("//ELSEWHERE-HOST", info), NetSuccess);
    NetResource parent;
    ASSERT_EQ(network.GetResourceParent(info, parent), NetSuccess);
    EXPECT_EQ(parent.remoteName.value_or(""), "FARGROUP");
    // Every lookup and browse above shared one discovery run.
    EXPECT_EQ(runs, 1);

    // After Refresh, the next browse runs discovery again.
    directory->Refresh();
    names(ResourceContext, nullptr);
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace quarrow
