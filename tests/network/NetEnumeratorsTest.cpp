// The network enumerators of CQuarrowDoc over a scripted network: how descriptions become
// nodes, batches and answers, failures and their messages, added names, and threads that list
// the same document at once.

#include "engine/Listings.h"
#include "platform/LocalSystem.h"
#include "platform/MemoryNetwork.h"
#include "support/LogCapture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace quarrow {
namespace {

using test::NamesOf;

// Builds one provider description with global scope, disk type and a fixed provider name; only
// displayType, usage and the comment vary, and together they choose which node, if any, the
// document makes of it.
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

// Servers come from providers as "//NAME" and marked as containers, so Server("W1") yields
// remoteName "//W1" with UsageContainer.
NetResource Server(std::string name) {
    return Entry(DisplayServer, "//" + std::move(name), UsageContainer);
}

// Builds a parent node by hand with ContainerFlags alone, so HasNetResource is not set and the
// node carries no provider description unless a test attaches one.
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
    // The packaged_task keeps any exception thrown by body in the future, so done.get() below
    // rethrows it on the calling thread.
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    // Returning here instead would destroy a still-joinable std::thread, which calls
    // std::terminate anyway; aborting with a message makes the cause plain.
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "a listing did not end within 60 s: deadlock\n");
        std::abort();
    }
    // Joining before get() means the runner has ended before its result is read and the thread
    // object goes away.
    runner.join();
    done.get();
}

// Each test gets a fresh scripted network and a document built over it, so listings, batch sizes
// and failures set in one test never reach another.
class NetEnumerators : public testing::Test {
protected:
    // Members are built in declaration order, so net_ and local_ exist before document_ takes
    // local_ and the address of net_.
    NetEnumerators()
        : local_(LocalSystem::Sources{"/nonexistent", false, "", ""}), document_(local_, &net_) {}

    ChildListing ListContainer(const ResourceNode& parent) {
        return document_.EnumNetContainer(parent);
    }
    ChildListing ListShares(const ResourceNode& server) {
        return document_.EnumServerShares(server);
    }
    // What a listing logged.
    std::string ContainerOutput(const ResourceNode& parent, ChildListing& seen) {
        test::StartLogCapture();
        seen = ListContainer(parent);
        return test::CapturedLog();
    }

    MemoryNetwork net_;
    LocalSystem local_;
    CQuarrowDoc document_;
    // Children are checked against the address of their parent, so these parents are members with
    // a fixed address rather than temporaries.
    ResourceNode allNetwork_ = Node(NodeKind::Network, "All Network", "All Network");
    ResourceNode neighborhood_ =
        Node(NodeKind::NetNeighborhood, "Network Neighborhood", "Network Neighborhood");
};

// Names keep their first byte and lower the rest of A to Z: "WORKGROUP" becomes "Workgroup".
// Servers lose nothing but get a trailing slash ("//FILESRV01" gives path "//Filesrv01/"), shares
// are named by their last component and keep their case. Containers the provider marks with
// UsageContainer get flags 0x27, while servers, shares and unmarked entries get 7.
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
    // The listing under the empty name is the one the document reads when it lists "All Network".
    MemoryNetwork::Listing& top = net_.Container("");
    std::vector<Expected> expected;
    // Only cases with an expected node are kept, so the children must arrive in provider order
    // with the skipped display types simply dropped.
    for (const auto& [entry, node] : cases) {
        top.entries.push_back(entry);
        if (node)
            expected.push_back(*node);
    }

    const ChildListing seen = ListContainer(allNetwork_);
    EXPECT_EQ(seen.error, 0);
    ASSERT_EQ(seen.children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ResourceNode& node = *seen.children[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(node.kind, expected[i].kind);
        EXPECT_EQ(node.name, expected[i].name);
        EXPECT_EQ(node.path, expected[i].path);
        EXPECT_EQ(node.comment, expected[i].comment);
        EXPECT_EQ(node.flags, expected[i].flags);
        EXPECT_EQ(node.parent, &allNetwork_);
        EXPECT_EQ(node.shareAccess, 0u);
        // Whatever the kind, the pointer to the copied description is present exactly when
        // HasNetResource is set.
        EXPECT_EQ(node.netResource != nullptr, (node.flags & HasNetResource) != 0);
    }
    // The copy is the whole description.
    const NetResourceCopy* copy = seen.children[0]->netResource;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->remoteName, "WORKGROUP");
    EXPECT_EQ(copy->comment, "the office");
    EXPECT_EQ(copy->provider, "Windows Network");
    EXPECT_EQ(copy->displayType, DisplayDomain);
    EXPECT_EQ(copy->usage, UsageContainer);
}

// LISTABLE carries UsageContainer, so listing its node goes through its copied description and
// reads the WORKGROUP-style listing under its own name. LOOSE lacks it, so its node is listed from
// the top again and "NEVER" is never reached.
TEST_F(NetEnumerators, ListsAContainerThroughItsCopyAndFromTheTopWithoutOne) {
    net_.Container("").entries = {Entry(DisplayDomain, "LISTABLE", UsageContainer),
                                  Entry(DisplayDomain, "LOOSE", UsageConnectable)};
    net_.Container("LISTABLE").entries = {Server("INSIDE")};
    net_.Container("LOOSE").entries = {Server("NEVER")};

    const ChildListing top = ListContainer(allNetwork_);
    ASSERT_EQ(NamesOf(top), (std::vector<std::string>{"Listable", "Loose"}));
    EXPECT_EQ(NamesOf(ListContainer(*top.children[0])), std::vector<std::string>{"Inside"});
    EXPECT_EQ(NamesOf(ListContainer(*top.children[1])),
              (std::vector<std::string>{"Listable", "Loose"}));

    // "All Network" is listed from the top even when it carries a description.
    ResourceNode network = allNetwork_;
    network.netResource = top.children[0]->netResource;
    network.flags |= HasNetResource;
    EXPECT_EQ(NamesOf(ListContainer(network)), (std::vector<std::string>{"Listable", "Loose"}));
}

// Eight entries read three at a time take three batches (3, 3, 2); of these only the four servers
// become nodes, and the top listing and the name added under "Network Neighborhood" never appear.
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
    document_.Added().Add("Network Neighborhood", "ADDED");

    // An empty log shows that skipping the non-server entries is silent.
    test::StartLogCapture();
    const ChildListing seen = document_.EnumNeighborhood(neighborhood_);
    EXPECT_EQ(test::CapturedLog(), "");
    EXPECT_EQ(seen.error, 0);
    EXPECT_EQ(NamesOf(seen), (std::vector<std::string>{"Alpha", "beta", "Gamma", "Delta"}));
    for (const auto& node : seen.children) {
        EXPECT_EQ(node->kind, NodeKind::Server);
        EXPECT_EQ(node->path, "//" + node->name + "/");
        EXPECT_EQ(node->flags, ContainerFlags);
        EXPECT_EQ(node->parent, &neighborhood_);
    }
}

// With one entry per batch and failure after two batches, ONE and TWO arrive and the failed read
// ends the listing with error 0. The log checked below covers this listing too, so nothing is
// logged for it.
TEST_F(NetEnumerators, NeighborhoodEndsQuietlyOnAFailedOpenOrRead) {
    MemoryNetwork::Listing& context = net_.Context();
    context.entries = {Server("ONE"), Server("TWO"), Server("THREE")};
    context.batchSize = 1;
    context.failAfterBatches = 2;
    test::StartLogCapture();
    const ChildListing seen = document_.EnumNeighborhood(neighborhood_);
    EXPECT_EQ(NamesOf(seen), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(seen.error, 0);

    // A network that cannot be opened lists nothing, and says why.
    context.openResult = NetNoNetwork;
    const ChildListing none = document_.EnumNeighborhood(neighborhood_);
    EXPECT_EQ(test::CapturedLog(), "");
    EXPECT_TRUE(none.children.empty());
    EXPECT_EQ(none.error, ENETDOWN);
    EXPECT_EQ(none.reason, std::strerror(ENETDOWN));
    // A browse list nobody gives names the container asked for, there being no server name.
    context.openResult = NetConnectionRefused;
    EXPECT_EQ(document_.EnumNeighborhood(neighborhood_).reason,
              "The master browser for Network Neighborhood refused the connection");
}

// When the provider cannot be opened, even the server added under "All Network" is left out:
// NetNoNetwork maps to ENETDOWN and NetExtendedError to EIO, each with its strerror text and
// nothing logged.
TEST_F(NetEnumerators, WithoutAProviderAllNetworkListsNothingNotEvenAddedServers) {
    document_.Added().Add("All Network", "TYPED");
    const std::pair<uint32_t, int> cases[] = {{NetNoNetwork, ENETDOWN}, {NetExtendedError, EIO}};
    for (const auto& [openResult, error] : cases) {
        net_.Container("").openResult = openResult;
        ChildListing seen;
        EXPECT_EQ(ContainerOutput(allNetwork_, seen), "");
        EXPECT_TRUE(seen.children.empty());
        EXPECT_EQ(seen.error, error);
        EXPECT_EQ(seen.reason, std::strerror(error));
    }
}

// Seven servers read three at a time arrive in batches of 3, 3 and 1; the added names are appended
// only once the last batch is in.
TEST_F(NetEnumerators, AddedServersComeAfterEveryBatchOfTheProvider) {
    MemoryNetwork::Listing& top = net_.Container("");
    for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6", "S7"})
        top.entries.push_back(Server(name));
    top.batchSize = 3;
    // Add returns true for a new name and false for one already under the same container, as
    // typed-ONE shows. The name added as "s2" matches the provider's "S2" and does not appear a
    // second time. "Elsewhere" is another container, so NOT-HERE stays out.
    EXPECT_TRUE(document_.Added().Add("All Network", "typed-ONE"));
    EXPECT_TRUE(document_.Added().Add("All Network", "s2")); // the provider lists it: once
    EXPECT_FALSE(document_.Added().Add("All Network", "typed-ONE"));
    EXPECT_TRUE(document_.Added().Add("Elsewhere", "NOT-HERE"));

    ChildListing seen;
    EXPECT_EQ(ContainerOutput(allNetwork_, seen), "");
    EXPECT_EQ(seen.error, 0);
    EXPECT_EQ(NamesOf(seen),
              (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "typed-ONE"}));
    // Added names keep their text: no capitals changed.
    const ResourceNode& added = *seen.children[7];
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
    document_.Added().Add("All Network", "Added");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryNetwork::Listing& top = net_.Container("");
        // Resetting the whole listing keeps one case's failure settings from leaking into the
        // next; the name added under "All Network" stays for every case.
        top = {};
        for (const char* name : {"A", "B", "C", "D", "E"})
            top.entries.push_back(Server(name));
        top.batchSize = 2;
        top.failAfterBatches = c.failAfterBatches;
        top.failResult = c.failResult;
        top.closeResult = c.closeResult;

        ChildListing seen;
        EXPECT_EQ(ContainerOutput(allNetwork_, seen), c.output);
        EXPECT_EQ(seen.error, 0);
        EXPECT_EQ(NamesOf(seen), c.names);

        // With reads and closes working again, a second listing must show everything, so a failed
        // listing leaves no state behind in the document.
        top.failAfterBatches = SIZE_MAX;
        top.closeResult = NetSuccess;
        ChildListing after;
        EXPECT_EQ(ContainerOutput(allNetwork_, after), "");
        EXPECT_EQ(NamesOf(after), all);
    }
}

// Eight shares answered three at a time take three calls (3, 3, 2). Only disk trees without
// ShareSpecial are kept, so PRN, COM1, IPC$ and ADMIN$ drop out. Added names come first, C$ among
// them although it is special. The added "data" matches DATA and is shown once, in its added
// place, with the server's spelling and comment.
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
    document_.Added().Add("HOST", "C$");
    // Listed by the server as well: shown once, in its added place, as the server has it.
    document_.Added().Add("HOST", "data");
    document_.Added().Add("Other", "NOT-HERE");
    const ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");

    const ChildListing seen = ListShares(server);
    EXPECT_EQ(seen.error, 0);
    // Share names keep their case, unlike server and domain names.
    EXPECT_EQ(NamesOf(seen), (std::vector<std::string>{"C$", "DATA", "Public Docs", "Données"}));
    EXPECT_EQ(net_.ShareEnumCalls(), 3u);
    const std::vector<std::string> comments = {"", "the data", "", "à nous"};
    for (size_t i = 0; i < seen.children.size(); ++i) {
        const ResourceNode& node = *seen.children[i];
        SCOPED_TRACE(node.name);
        EXPECT_EQ(node.kind, NodeKind::Share);
        EXPECT_EQ(node.path, "//HOST/" + node.name + "/");
        EXPECT_EQ(node.comment, comments[i]);
        EXPECT_EQ(node.flags, ContainerFlags);
        EXPECT_EQ(node.shareAccess, 0u);
        EXPECT_EQ(node.parent, &server);
    }
}

// The server keeps saying more is to come while sending nothing; the document stops after that one
// call instead of asking forever.
TEST_F(NetEnumerators, AServerThatPromisesMoreWithoutMovingOnEndsTheListing) {
    MemoryNetwork::Shares& host = net_.ServerShares("//HOST/");
    host.shares = {{"DATA", ShareDiskTree, ""}};
    host.answerSize = 0; // every answer: "more data", and nothing in it
    const ChildListing seen = ListShares(Node(NodeKind::Server, "HOST", "//HOST/"));
    EXPECT_TRUE(seen.children.empty());
    EXPECT_EQ(seen.error, 0);
    EXPECT_EQ(net_.ShareEnumCalls(), 1u);
}

// Each failed answer maps to an errno and a reason, and the reasons that concern the host name it
// from the server node. The share added under HOST is still listed, and nothing is logged.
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
    document_.Added().Add("HOST", "typed");
    const ResourceNode server = Node(NodeKind::Server, "HOST", "//HOST/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The braced value gives the server one share, answers of up to 1000 and, as its third
        // field, the result the server answers with.
        net_.ServerShares("//HOST/") = {{{"DATA", ShareDiskTree, ""}}, 1000, c.result};
        test::StartLogCapture();
        const ChildListing listing = document_.EnumChildren(0, server);
        EXPECT_EQ(test::CapturedLog(), "");
        ASSERT_EQ(listing.children.size(), 1u);
        EXPECT_EQ(listing.children[0]->name, "typed");
        EXPECT_EQ(listing.error, c.error);
        EXPECT_EQ(listing.reason, c.reason);
    }
    // After a success the error and reason are back to empty and DATA joins the added share, so a
    // failure is not remembered between listings.
    net_.ServerShares("//HOST/") = {{{"DATA", ShareDiskTree, ""}}, 1000, NetSuccess};
    const ChildListing listing = document_.EnumChildren(0, server);
    EXPECT_EQ(listing.children.size(), 2u);
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(listing.reason, "");
}

// Threads that list the same document at once, as the search workers and the windows do: the
// document's added names and description copies are shared between them.
class SharedDocument : public NetEnumerators {
protected:
    // The tree is top, Windows Network, two domains, three servers and two shares each. WORKGROUP
    // hands out one server per batch and every server one share per answer, so each listing takes
    // several rounds. T1 is added under the added server's own name, which gives the path
    // //TYPED/T1/.
    SharedDocument() {
        net_.Container("").entries = {Entry(DisplayNetwork, "Windows Network", UsageContainer)};
        net_.Container("Windows Network").entries = {
            Entry(DisplayDomain, "WORKGROUP", UsageContainer),
            Entry(DisplayDomain, "OFFICE", UsageContainer)};
        net_.Container("WORKGROUP").entries = {Server("W1"), Server("W2")};
        net_.Container("WORKGROUP").batchSize = 1;
        net_.Container("OFFICE").entries = {Server("O1")};
        for (const char* server : {"//W1/", "//W2/", "//O1/"})
            net_.ServerShares(server) = {{{"D1", ShareDiskTree, ""}, {"D2", ShareDiskTree, ""}}, 1};
        document_.Added().Add("All Network", "TYPED");
        document_.Added().Add("TYPED", "T1");
    }

    // The paths of every level below parent, depth first, each container listed through the
    // document as the tree would; each path is added under "Seen" on the way.
    std::vector<std::string> WalkFrom(const ResourceNode& parent) {
        std::vector<std::string> paths;
        for (const auto& child : document_.EnumChildren(0, parent).children) {
            paths.push_back(child->path);
            // Every thread adds the same paths under "Seen", so the document's shared set of added
            // names is written from several threads at once.
            document_.Added().Add("Seen", child->path);
            if (child->kind != NodeKind::Share) {
                const std::vector<std::string> below = WalkFrom(*child);
                paths.insert(paths.end(), below.begin(), below.end());
            }
        }
        return paths;
    }

    // Depth first, provider names first and the added server last, as "All Network" lists its
    // added names after the provider's: 14 paths in all.
    const std::vector<std::string> expected_ = {
        "Windows Network", "Workgroup", "//W1/", "//W1/D1/", "//W1/D2/", "//W2/",    "//W2/D1/",
        "//W2/D2/",        "Office",    "//O1/", "//O1/D1/", "//O1/D2/", "//TYPED/", "//TYPED/T1/"};
};

// Four threads walk the whole tree at once; RunBounded turns a deadlock into a failed run instead
// of a hang.
TEST_F(SharedDocument, ThreadsListingAtOnceEachSeeTheWholeNetwork) {
    constexpr size_t Threads = 4;
    std::vector<std::vector<std::string>> seen(Threads);
    RunBounded([&] {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < Threads; ++i)
            threads.emplace_back([&, i] { seen[i] = WalkFrom(allNetwork_); });
        for (std::thread& thread : threads)
            thread.join();
    });
    for (const std::vector<std::string>& paths : seen)
        EXPECT_EQ(paths, expected_);
    // Add takes a name only once per container, so the 14 paths added by four threads leave
    // exactly 14 names under "Seen".
    EXPECT_EQ(document_.Added().Under("Seen").size(), expected_.size());
}

// Nodes anywhere may point at the copies, so they live as long as the document, deep copies of
// what the provider said at the time.
TEST_F(NetEnumerators, ResourceCopiesOutliveTheNodesAndTheProvidersAnswers) {
    MemoryNetwork::Listing& top = net_.Container("");
    top.entries = {Entry(DisplayDomain, "WORKGROUP", UsageContainer, "first comment")};
    net_.Container("WORKGROUP").entries = {Server("INSIDE")};

    std::vector<const NetResourceCopy*> copies;
    for (int round = 0; round < 50; ++round) {
        const ChildListing seen = ListContainer(allNetwork_);
        ASSERT_EQ(seen.children.size(), 1u);
        copies.push_back(seen.children[0]->netResource);
    } // every node is gone here
    // Changing the provider's answer after the copies were made shows they hold their own text
    // rather than pointing into the provider's entries.
    top.entries = {Entry(DisplayDomain, "CHANGED", UsageContainer, "new comment")};

    for (const NetResourceCopy* copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->remoteName, "WORKGROUP");
        EXPECT_EQ(copy->comment, "first comment");
    }
    // Listing through the first saved copy still asks the WORKGROUP container and yields "Inside",
    // so the copy stays usable as a description long after its node is gone.
    ResourceNode domain = Node(NodeKind::Domain, "Workgroup", "Workgroup");
    domain.netResource = copies.front();
    domain.flags |= HasNetResource;
    EXPECT_EQ(NamesOf(ListContainer(domain)), std::vector<std::string>{"Inside"});
}

} // namespace
} // namespace quarrow
