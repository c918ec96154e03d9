// The network enumerators of CQuarrowDoc over a scripted network: how descriptions become
// nodes, batches and answers, failures and their messages, added names, refusals, and visitors
// that list the same document while a listing is under way.

#include "engine/Collector.h"
#include "platform/LocalSystem.h"
#include "platform/MemoryNetwork.h"
#include "support/LogCapture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace quarrow {
namespace {

using test::Collector;

NetResource Entry(uint32_t displayType, std::string remoteName, uint32_t usage = 0,
                  std::optional<std::string> comment = std::nullopt) {
    NetResource resource;
    resource.scope = ResourceGlobalNet;
    resource.type = ResourceTypeDisk;
    resource.displayType = displayType;
    resource.usage = usage;
    resource.remoteName = std::move(remoteName);
    resource.comment = std::move(comment);
    resource.provider = "Windows Network";
    return resource;
}

NetResource Server(std::string name) {
    return Entry(DisplayServer, "//" + std::move(name), UsageContainer);
}

ResourceNode Node(NodeKind kind, std::string name, std::string path) {
    ResourceNode node;
    node.kind = kind;
    node.flags = ContainerFlags;
    node.name = std::move(name);
    node.path = std::move(path);
    return node;
}

// Runs body on a thread of its own and gives up the process when it does not end within a
// generous limit: a deadlocked listing must fail the test, not hang the run.
void RunBounded(const std::function<void()>& body) {
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "a listing did not end within 60 s: deadlock\n");
        std::abort();
    }
    runner.join();
    done.get();
}

class NetEnumerators : public testing::Test {
protected:
    NetEnumerators()
        : local_(LocalSystem::Sources{"/nonexistent", false, "", ""}), document_(local_, &net_) {}

    bool ListContainer(ResourceNode& parent, Collector& seen) {
        return document_.EnumNetContainer(&parent, Collector::Visit, &seen);
    }
    bool ListShares(ResourceNode& server, Collector& seen) {
        return document_.EnumServerShares(&server, Collector::Visit, &seen);
    }
    // What a listing logged.
    std::string ContainerOutput(ResourceNode& parent, Collector& seen, bool& result) {
        test::StartLogCapture();
        result = ListContainer(parent, seen);
        return test::CapturedLog();
    }

    MemoryNetwork net_;
    LocalSystem local_;
    CQuarrowDoc document_;
    ResourceNode allNetwork_ = Node(NodeKind::Network, "All Network", "All Network");
    ResourceNode neighborhood_ =
        Node(NodeKind::NetNeighborhood, "Network Neighborhood", "Network Neighborhood");
};

TEST_F(NetEnumerators, TurnsEachDisplayTypeIntoItsNodeAndSkipsTheOthers) {
    struct Expected {
        NodeKind kind;
        std::string name;
        std::string path;
        std::string comment;
        uint32_t flags;
    };
    const std::pair<NetResource, std::optional<Expected>> cases[] = {
        {Entry(DisplayDomain, "WORKGROUP", UsageContainer, "the office"),
         Expected{NodeKind::Domain, "Workgroup", "Workgroup", "the office", 0x27}},
        {Entry(DisplayServer, "//FILESRV01", UsageContainer, "files"),
         Expected{NodeKind::Server, "Filesrv01", "//Filesrv01/", "files", 7}},
        // Only A to Z are lowered: the first byte and every non-ASCII byte stay as they are.
        {Entry(DisplayServer, "//ÉCOLE-SRV_2"),
         Expected{NodeKind::Server, "École-srv_2", "//École-srv_2/", "", 7}},
        {Entry(DisplayShare, "//HOST/DATA", UsageConnectable),
         Expected{NodeKind::NetShare, "DATA", "//HOST/DATA/", "", 7}},
        {Entry(DisplayShare, "LONE"), Expected{NodeKind::NetShare, "LONE", "LONE/", "", 7}},
        {Entry(DisplayNetwork, "Windows Network", UsageContainer),
         Expected{NodeKind::NetProtocol, "Windows Network", "Windows Network", "", 0x27}},
        {Entry(DisplayDirectory, "Some Dir", UsageContainer | UsageConnectable),
         Expected{NodeKind::NetDirectory, "Some Dir", "Some Dir", "", 0x27}},
        // Containers the provider does not mark as such cannot be listed by themselves.
        {Entry(DisplayDomain, "LOOSE", UsageConnectable),
         Expected{NodeKind::Domain, "Loose", "Loose", "", 7}},
        {Entry(DisplayGeneric, "generic", UsageContainer), std::nullopt},
        {Entry(4, "a file", UsageContainer), std::nullopt},
        {Entry(5, "a group", UsageContainer), std::nullopt},
        {Entry(10, "a tree", UsageContainer), std::nullopt},
    };
    MemoryNetwork::Listing& top = net_.Container("");
    std::vector<Expected> expected;
    for (const auto& [entry, node] : cases) {
        top.entries.push_back(entry);
        if (node)
            expected.push_back(*node);
    }

    Collector seen;
    EXPECT_TRUE(ListContainer(allNetwork_, seen));
    ASSERT_EQ(seen.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ResourceNode& node = *seen.nodes[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(node.kind, expected[i].kind);
        EXPECT_EQ(node.name, expected[i].name);
        EXPECT_EQ(node.path, expected[i].path);
        EXPECT_EQ(node.comment, expected[i].comment);
        EXPECT_EQ(node.flags, expected[i].flags);
        EXPECT_EQ(node.parent, &allNetwork_);
        EXPECT_EQ(seen.parents[i], &allNetwork_);
        EXPECT_EQ(node.shareAccess, 0u);
        EXPECT_EQ(node.netResource != nullptr, (node.flags & HasNetResource) != 0);
    }
    // The copy is the whole description.
    const NetResourceCopy* copy = seen.nodes[0]->netResource;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->remoteName, "WORKGROUP");
    EXPECT_EQ(copy->comment, "the office");
    EXPECT_EQ(copy->provider, "Windows Network");
    EXPECT_EQ(copy->displayType, DisplayDomain);
    EXPECT_EQ(copy->usage, UsageContainer);
}

TEST_F(NetEnumerators, ListsAContainerThroughItsCopyAndFromTheTopWithoutOne) {
    net_.Container("").entries = {Entry(DisplayDomain, "LISTABLE", UsageContainer),
                                  Entry(DisplayDomain, "LOOSE", UsageConnectable)};
    net_.Container("LISTABLE").entries = {Server("INSIDE")};
    net_.Container("LOOSE").entries = {Server("NEVER")};

    Collector top;
    ASSERT_TRUE(ListContainer(allNetwork_, top));
    ASSERT_EQ(top.Names(), (std::vector<std::string>{"Listable", "Loose"}));

    Collector inListable;
    EXPECT_TRUE(ListContainer(*top.nodes[0], inListable));
    EXPECT_EQ(inListable.Names(), std::vector<std::string>{"Inside"});

    Collector inLoose;
    EXPECT_TRUE(ListContainer(*top.nodes[1], inLoose));
    EXPECT_EQ(inLoose.Names(), (std::vector<std::string>{"Listable", "Loose"}));

    // "All Network" is listed from the top even when it carries a description.
    ResourceNode network = allNetwork_;
    network.netResource = top.nodes[0]->netResource;
    network.flags |= HasNetResource;
    Collector again;
    EXPECT_TRUE(ListContainer(network, again));
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"Listable", "Loose"}));
}

TEST_F(NetEnumerators, NeighborhoodListsServersOnlyInEveryBatch) {
    MemoryNetwork::Listing& context = net_.Context();
    context.entries = {Entry(DisplayDomain, "WORKGROUP", UsageContainer),
                       Server("ALPHA"),
                       Entry(DisplayShare, "//ALPHA/DATA"),
                       Server("beta"), // the first letter is kept as it is
                       Entry(DisplayNetwork, "Windows Network", UsageContainer),
                       Server("GAMMA"),
                       Entry(DisplayDirectory, "Dir", UsageContainer),
                       Server("DELTA")};
    context.batchSize = 3;
    net_.Container("").entries = {Server("NOT-IN-CONTEXT")};
    document_.AddName("Network Neighborhood", "ADDED");

    Collector seen;
    test::StartLogCapture();
    EXPECT_TRUE(document_.EnumNeighborhood(&neighborhood_, Collector::Visit, &seen));
    EXPECT_EQ(test::CapturedLog(), "");
    EXPECT_EQ(seen.Names(), (std::vector<std::string>{"Alpha", "beta", "Gamma", "Delta"}));
    for (const auto& node : seen.nodes) {
        EXPECT_EQ(node->kind, NodeKind::Server);
        EXPECT_EQ(node->path, "//" + node->name + "/");
        EXPECT_EQ(node->flags, ContainerFlags);
        EXPECT_EQ(node->parent, &neighborhood_);
    }
}

TEST_F(NetEnumerators, NeighborhoodEndsQuietlyOnAFailedOpenOrRead) {
    MemoryNetwork::Listing& context = net_.Context();
    context.entries = {Server("ONE"), Server("TWO"), Server("THREE")};
    context.batchSize = 1;
    context.failAfterBatches = 2;
    Collector seen;
    test::StartLogCapture();
    EXPECT_TRUE(document_.EnumNeighborhood(&neighborhood_, Collector::Visit, &seen));
    EXPECT_EQ(seen.Names(), (std::vector<std::string>{"One", "Two"}));

    context.openResult = NetNoNetwork;
    Collector none;
    EXPECT_FALSE(document_.EnumNeighborhood(&neighborhood_, Collector::Visit, &none));
    EXPECT_EQ(test::CapturedLog(), "");
    EXPECT_TRUE(none.nodes.empty());
}

TEST_F(NetEnumerators, WithoutAProviderAllNetworkListsNothingNotEvenAddedServers) {
    document_.AddName("All Network", "TYPED");
    for (const uint32_t openResult : {uint32_t{NetNoNetwork}, uint32_t{NetExtendedError}}) {
        net_.Container("").openResult = openResult;
        Collector seen;
        bool result = true;
        EXPECT_EQ(ContainerOutput(allNetwork_, seen, result), "");
        EXPECT_FALSE(result);
        EXPECT_TRUE(seen.nodes.empty());
    }
}

TEST_F(NetEnumerators, AddedServersComeAfterEveryBatchOfTheProvider) {
    MemoryNetwork::Listing& top = net_.Container("");
    for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6", "S7"})
        top.entries.push_back(Server(name));
    top.batchSize = 3;
    document_.AddName("All Network", "typed-ONE");
    document_.AddName("All Network", "S2"); // listed by the provider as well: shown twice
    document_.AddName("All Network", "typed-ONE");
    document_.AddName("Elsewhere", "NOT-HERE");

    Collector seen;
    bool result = false;
    EXPECT_EQ(ContainerOutput(allNetwork_, seen, result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(seen.Names(), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6", "S7",
                                                      "typed-ONE", "S2"}));
    // Added names keep their text: no capitals changed.
    const ResourceNode& added = *seen.nodes[7];
    EXPECT_EQ(added.kind, NodeKind::Server);
    EXPECT_EQ(added.path, "//typed-ONE/");
    EXPECT_EQ(added.comment, "");
    EXPECT_EQ(added.flags, ContainerFlags);
    EXPECT_EQ(added.netResource, nullptr);
    EXPECT_EQ(added.parent, &allNetwork_);
}

// A read or close that fails is logged in words; what arrived before stays listed,
// the added servers still follow, and the document lists on as before.
TEST_F(NetEnumerators, AFailedReadOrCloseIsReportedAndKeepsWhatArrived) {
    struct Case {
        const char* what;
        size_t failAfterBatches;
        uint32_t failResult;
        uint32_t closeResult;
        std::string output;
        std::vector<std::string> names;
    };
    const std::vector<std::string> all = {"A", "B", "C", "D", "E", "Added"};
    const Case cases[] = {
        {"cut off after two batches",
         2,
         NetExtendedError,
         NetSuccess,
         "The network listing was cut off: Input/output error\n",
         {"A", "B", "C", "D", "Added"}},
        {"failing at once",
         0,
         NetNoNetwork,
         NetSuccess,
         "The network listing was cut off: Network is down\n",
         {"Added"}},
        {"a failed close", SIZE_MAX, NetExtendedError, 6,
         "A network listing could not be closed: Input/output error\n", all},
        {"both",
         1,
         NetTimeout,
         6,
         "The network listing was cut off: The server did not answer in time\n"
         "A network listing could not be closed: Input/output error\n",
         {"A", "B", "Added"}},
        {"the end told early", 1, NetNoMoreItems, NetSuccess, "", {"A", "B", "Added"}},
    };
    document_.AddName("All Network", "Added");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryNetwork::Listing& top = net_.Container("");
        top = {};
        for (const char* name : {"A", "B", "C", "D", "E"})
            top.entries.push_back(Server(name));
        top.batchSize = 2;
        top.failAfterBatches = c.failAfterBatches;
        top.failResult = c.failResult;
        top.closeResult = c.closeResult;

        Collector seen;
        bool result = false;
        EXPECT_EQ(ContainerOutput(allNetwork_, seen, result), c.output);
        EXPECT_TRUE(result);
        EXPECT_EQ(seen.Names(), c.names);

        top.failAfterBatches = SIZE_MAX;
        top.closeResult = NetSuccess;
        Collector after;
        EXPECT_EQ(ContainerOutput(allNetwork_, after, result), "");
        EXPECT_TRUE(result);
        EXPECT_EQ(after.Names(), all);
    }
}

TEST_F(NetEnumerators, ServerSharesComeFromEveryAnswerAfterTheAddedOnes) {
    MemoryNetwork::Shares& host = net_.ServerShares("//HOST/");
    host.shares = {{"DATA", ShareDiskTree, "the data"},
                   {"PRN", SharePrintQueue, "a printer"},
                   {"IPC$", ShareIpc | ShareSpecial, "remote IPC"},
                   {"C$", ShareDiskTree | ShareSpecial, "default share"},
                   {"Public Docs", ShareDiskTree, ""},
                   {"COM1", ShareDevice, "a device"},
                   {"ADMIN$", ShareDiskTree | ShareSpecial, "remote admin"},
                   {"Données", ShareDiskTree, "à nous"}};
    host.answerSize = 3;
    document_.AddName("HOST", "C$");
    document_.AddName("HOST", "DATA"); // listed by the server as well: shown twice
    document_.AddName("Other", "NOT-HERE");
    ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");

    Collector seen;
    EXPECT_TRUE(ListShares(server, seen));
    EXPECT_EQ(seen.Names(),
              (std::vector<std::string>{"C$", "DATA", "DATA", "Public Docs", "Données"}));
    EXPECT_EQ(net_.ShareEnumCalls(), 3u);
    const std::vector<std::string> comments = {"", "", "the data", "", "à nous"};
    for (size_t i = 0; i < seen.nodes.size(); ++i) {
        const ResourceNode& node = *seen.nodes[i];
        SCOPED_TRACE(node.name);
        EXPECT_EQ(node.kind, NodeKind::Share);
        EXPECT_EQ(node.path, "//HOST/" + node.name + "/");
        EXPECT_EQ(node.comment, comments[i]);
        EXPECT_EQ(node.flags, ContainerFlags);
        EXPECT_EQ(node.shareAccess, 0u);
        EXPECT_EQ(node.parent, &server);
    }
}

TEST_F(NetEnumerators, AServerThatPromisesMoreWithoutMovingOnEndsTheListing) {
    MemoryNetwork::Shares& host = net_.ServerShares("//HOST/");
    host.shares = {{"DATA", ShareDiskTree, ""}};
    host.answerSize = 0; // every answer: "more data", and nothing in it
    ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");
    Collector seen;
    EXPECT_TRUE(ListShares(server, seen));
    EXPECT_TRUE(seen.nodes.empty());
    EXPECT_EQ(net_.ShareEnumCalls(), 1u);
}

TEST_F(NetEnumerators, AServerThatCannotBeAskedYieldsItsAddedSharesOnlyAndSaysWhy) {
    struct Case {
        uint32_t result;
        int error;
        const char* reason;
    };
    const Case cases[] = {{NetBadNetPath, EHOSTUNREACH, "HOST cannot be reached"},
                          {NetAccessDenied, EACCES, "Permission denied"},
                          {NetTimeout, ETIMEDOUT, "HOST did not answer in time"},
                          {NetConnectionRefused, ECONNREFUSED, "HOST refused the connection"},
                          {NetExtendedError, EIO, "Input/output error"}};
    document_.AddName("HOST", "typed");
    ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        net_.ServerShares("//HOST/") = {{{"DATA", ShareDiskTree, ""}}, 1000, c.result};
        test::StartLogCapture();
        const ChildListing listing = document_.ListChildren(0, &server);
        EXPECT_EQ(test::CapturedLog(), "");
        ASSERT_EQ(listing.children.size(), 1u);
        EXPECT_EQ(listing.children[0]->name, "typed");
        EXPECT_EQ(listing.error, c.error);
        EXPECT_EQ(listing.reason, c.reason);
    }
    net_.ServerShares("//HOST/") = {{{"DATA", ShareDiskTree, ""}}, 1000, NetSuccess};
    const ChildListing listing = document_.ListChildren(0, &server);
    EXPECT_EQ(listing.children.size(), 2u);
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(listing.reason, "");
}

// Each enumerator stops at the first refusal, hands nothing more over and returns false.
TEST_F(NetEnumerators, ARefusalStopsEveryEnumerator) {
    MemoryNetwork::Listing& context = net_.Context();
    context.entries = {Server("N1"), Server("N2"), Server("N3")};
    MemoryNetwork::Listing& top = net_.Container("");
    top.entries = {Server("P1"), Server("P2"), Server("P3"), Server("P4")};
    top.batchSize = 2;
    top.closeResult = 6; // tells that the enumeration was closed even so
    document_.AddName("All Network", "A1");
    document_.AddName("All Network", "A2");
    net_.ServerShares("//HOST/") = {
        {{"S1", ShareDiskTree, ""}, {"S2", ShareDiskTree, ""}, {"S3", ShareDiskTree, ""}}, 1};
    document_.AddName("HOST", "H1");
    document_.AddName("HOST", "H2");
    ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");

    // What the listing writes, and how many share answers it asks for.
    const std::string closed = "A network listing could not be closed: Input/output error\n";
    struct Case {
        const char* what;
        size_t limit;
        std::function<bool(Collector&)> list;
        std::vector<std::string> names;
        std::string output;
        size_t shareCalls;
    };
    const auto neighborhood = [&](Collector& seen) {
        return document_.EnumNeighborhood(&neighborhood_, Collector::Visit, &seen);
    };
    const auto container = [&](Collector& seen) { return ListContainer(allNetwork_, seen); };
    const auto shares = [&](Collector& seen) { return ListShares(server, seen); };
    const Case cases[] = {
        {"neighborhood", 2, neighborhood, {"N1", "N2"}, "", 0},
        {"provider entries, within a batch", 1, container, {"P1"}, closed, 0},
        {"provider entries, in a later batch", 3, container, {"P1", "P2", "P3"}, closed, 0},
        {"added servers", 5, container, {"P1", "P2", "P3", "P4", "A1"}, closed, 0},
        {"added shares", 1, shares, {"H1"}, "", 0},
        {"server shares over answers", 4, shares, {"H1", "H2", "S1", "S2"}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t shareCallsBefore = net_.ShareEnumCalls();
        Collector seen;
        seen.limit = c.limit;
        test::StartLogCapture();
        EXPECT_FALSE(c.list(seen));
        EXPECT_EQ(test::CapturedLog(), c.output);
        EXPECT_EQ(seen.Names(), c.names);
        EXPECT_EQ(net_.ShareEnumCalls() - shareCallsBefore, c.shareCalls);
    }
}

// A visitor that lists the document itself, as the search walk does: the document must not
// hold its lock while it hands a node over.
class ReentrantNetwork : public NetEnumerators {
protected:
    ReentrantNetwork() {
        net_.Container("").entries = {Entry(DisplayNetwork, "Windows Network", UsageContainer)};
        net_.Container("Windows Network").entries = {
            Entry(DisplayDomain, "WORKGROUP", UsageContainer),
            Entry(DisplayDomain, "OFFICE", UsageContainer)};
        net_.Container("WORKGROUP").entries = {Server("W1"), Server("W2")};
        net_.Container("WORKGROUP").batchSize = 1;
        net_.Container("OFFICE").entries = {Server("O1")};
        for (const char* server : {"//W1/", "//W2/", "//O1/"})
            net_.ServerShares(server) = {{{"D1", ShareDiskTree, ""}, {"D2", ShareDiskTree, ""}}, 1};
        document_.AddName("All Network", "TYPED");
        document_.AddName("TYPED", "T1");
    }

    struct Walk {
        NetEnumerators* test;
        CQuarrowDoc* document;
        std::vector<std::string> paths;
        bool viaThread = false;
    };

    // Lists every child in turn, depth first, from inside the visit; with viaThread, each
    // child is listed by another thread that the visit waits for.
    static bool Visit(ResourceNode* child, ResourceNode*, void* userValue) {
        auto* walk = static_cast<Walk*>(userValue);
        std::unique_ptr<ResourceNode> node(child);
        walk->paths.push_back(node->path);
        // Reading and writing the added names inside a visit takes the document's lock too.
        walk->document->AddName("Seen", node->path);
        const auto listChildren = [&] {
            if (node->kind == NodeKind::Server)
                walk->document->EnumServerShares(node.get(), Visit, walk);
            else if (node->kind != NodeKind::Share)
                walk->document->EnumNetContainer(node.get(), Visit, walk);
        };
        if (walk->viaThread)
            std::thread(listChildren).join();
        else
            listChildren();
        return true;
    }

    const std::vector<std::string> expected_ = {
        "Windows Network", "Workgroup", "//W1/", "//W1/D1/", "//W1/D2/", "//W2/",    "//W2/D1/",
        "//W2/D2/",        "Office",    "//O1/", "//O1/D1/", "//O1/D2/", "//TYPED/", "//TYPED/T1/"};
};

TEST_F(ReentrantNetwork, AVisitorListsTheSameDocumentOnItsOwnThread) {
    Walk walk{this, &document_, {}, false};
    RunBounded([&] { EXPECT_TRUE(document_.EnumNetContainer(&allNetwork_, Visit, &walk)); });
    EXPECT_EQ(walk.paths, expected_);
    EXPECT_EQ(document_.AddedNames("Seen").size(), expected_.size());
}

TEST_F(ReentrantNetwork, AVisitorListsTheSameDocumentFromAnotherThread) {
    Walk walk{this, &document_, {}, true};
    RunBounded([&] { EXPECT_TRUE(document_.EnumNetContainer(&allNetwork_, Visit, &walk)); });
    EXPECT_EQ(walk.paths, expected_);
}

// Nodes anywhere may point at the copies, so they live as long as the document, deep copies of
// what the provider said at the time.
TEST_F(NetEnumerators, ResourceCopiesOutliveTheNodesAndTheProvidersAnswers) {
    MemoryNetwork::Listing& top = net_.Container("");
    top.entries = {Entry(DisplayDomain, "WORKGROUP", UsageContainer, "first comment")};
    net_.Container("WORKGROUP").entries = {Server("INSIDE")};

    std::vector<const NetResourceCopy*> copies;
    for (int round = 0; round < 50; ++round) {
        Collector seen;
        ASSERT_TRUE(ListContainer(allNetwork_, seen));
        ASSERT_EQ(seen.nodes.size(), 1u);
        copies.push_back(seen.nodes[0]->netResource);
    } // every node is gone here
    top.entries = {Entry(DisplayDomain, "CHANGED", UsageContainer, "new comment")};

    for (const NetResourceCopy* copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->remoteName, "WORKGROUP");
        EXPECT_EQ(copy->comment, "first comment");
    }
    ResourceNode domain = Node(NodeKind::Domain, "Workgroup", "Workgroup");
    domain.netResource = copies.front();
    domain.flags |= HasNetResource;
    Collector inside;
    EXPECT_TRUE(ListContainer(domain, inside));
    EXPECT_EQ(inside.Names(), std::vector<std::string>{"Inside"});
}

} // namespace
} // namespace quarrow
