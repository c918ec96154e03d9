#include "search/ResultTree.h"

#include "ResultChains.h"
#include "resources/NodeTime.h"
#include "search/ResultTreeSnapshot.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using test::Chain;
using test::LocalFile;
using test::MakeNode;

// The tree as text: one "depth:name|size|type" per item, in tree order.
std::vector<std::string> Lines(const ResultTree& tree) {
    std::vector<std::string> lines;
    tree.Visit([&](const ResultItemData& item, int depth) {
        lines.push_back(std::to_string(depth) + ":" + item.name + "|" + item.sizeText + "|" +
                        item.typeText);
    });
    return lines;
}

TEST(ResultTree, MergesChainsLevelByLevelAndSumsEveryLevel) {
    ResultTree tree;
    tree.AddSearchResult(LocalFile("/data/a/", "one.txt", 10), false);
    tree.AddSearchResult(LocalFile("/data/a/", "two.txt", 20), false);
    tree.AddSearchResult(LocalFile("/data/b/", "three.txt", 1000), false);
    // A later run into the same tree (a second search): what is listed already is left out,
    // so every sum counts each file once; new files join their folders.
    tree.BeginRun();
    tree.AddSearchResult(LocalFile("/data/a/", "one.txt", 10), false);
    tree.AddSearchResult(LocalFile("/data/a/", "new.txt", 5), false);

    EXPECT_EQ(Lines(tree), (std::vector<std::string>{
                               "0:Work Area|1 KB| WorkArea",
                               "1:(/)|1 KB| Drive",
                               "2:data|1 KB| Directory",
                               "3:a|35 B| Directory",
                               "4:one.txt|10 B| File",
                               "4:two.txt|20 B| File",
                               "4:new.txt|5 B| File",
                               "3:b|1000 B| Directory",
                               "4:three.txt|1000 B| File",
                           }));
}

// A walk's reports share the links of the folders above them. Going down a branch, back up,
// into another branch and back again must land every file under its own folder, also when a
// branch is left and entered again through the same link objects.
TEST(ResultTree, ReportsSharingTheWalksLinksLandInTheirOwnFolders) {
    using test::File;
    using test::Folder;
    std::shared_ptr<const ChainLink> top;
    for (const ResourceNode& node : {test::Desktop(), test::WorkArea(), test::Root()})
        top = ResultPathList::Link(node, top);
    const auto data = ResultPathList::Link(Folder("/data/"), top);
    const auto a = ResultPathList::Link(Folder("/data/a/"), data);
    const auto sub = ResultPathList::Link(Folder("/data/a/sub/"), a);
    const auto b = ResultPathList::Link(Folder("/data/b/"), data);
    const auto report = [](const std::shared_ptr<const ChainLink>& folder, const char* path,
                           uint64_t size) {
        return ResultPathList(ResultPathList::Link(File(path, size), folder));
    };
    ResultTree tree;
    tree.AddSearchResult(report(sub, "/data/a/sub/deep", 1), false);
    tree.AddSearchResult(report(a, "/data/a/x", 2), false);
    tree.AddSearchResult(report(b, "/data/b/y", 4), false);
    tree.AddSearchResult(report(sub, "/data/a/sub/deeper", 8), false);
    tree.AddSearchResult(report(data, "/data/z", 16), false);
    tree.AddSearchResult(report(a, "/data/a/w", 32), false);
    // The same folders reached through another walk's links merge with these.
    tree.AddSearchResult(test::LocalFile("/data/b/", "v", 64), false);

    EXPECT_EQ(Lines(tree), (std::vector<std::string>{
                               "0:Work Area|127 B| WorkArea",
                               "1:(/)|127 B| Drive",
                               "2:data|127 B| Directory",
                               "3:a|43 B| Directory",
                               "4:sub|9 B| Directory",
                               "5:deep|1 B| File",
                               "5:deeper|8 B| File",
                               "4:x|2 B| File",
                               "4:w|32 B| File",
                               "3:b|68 B| Directory",
                               "4:y|4 B| File",
                               "4:v|64 B| File",
                               "3:z|16 B| File",
                           }));
    // After emptying, the same links start a new tree.
    tree.ClearResults();
    tree.AddSearchResult(report(sub, "/data/a/sub/again", 5), false);
    EXPECT_EQ(Lines(tree).back(), "5:again|5 B| File");
    EXPECT_EQ(Lines(tree).size(), 6u);
}

TEST(ResultTree, LocalFoldersDifferingInCaseStayApartWhileNetworkNamesMerge) {
    ResultTree tree;
    tree.AddSearchResult(LocalFile("/data/a/", "x", 1), false);
    tree.AddSearchResult(LocalFile("/data/A/", "y", 2), false);
    const auto share = [](const std::string& server, const std::string& name, uint64_t size) {
        return Chain({test::Desktop(), MakeNode(NodeKind::Network, "All Network", "All Network"),
                      MakeNode(NodeKind::Server, server, "//" + server + "/"),
                      MakeNode(NodeKind::Share, "pub", "//" + server + "/pub/"),
                      test::File("//" + server + "/pub/" + name, size)});
    };
    tree.AddSearchResult(share("Srv", "f", 4), false);
    tree.AddSearchResult(share("SRV", "g", 8), false);

    const std::vector<std::string> lines = Lines(tree);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:a|1 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:A|2 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1:Srv|12 B| Server"), 1);

    // Paths come back as reported, so a result leads to the right folder.
    std::vector<ResultItemId> files;
    tree.Visit([&](const ResultItemData& item, int) {
        if (item.kind == NodeKind::File)
            files.push_back(item.id);
    });
    std::vector<std::string> paths;
    for (const ResultItemId file : files)
        paths.push_back(tree.Data(file).path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/data/a/x", "/data/A/y", "//Srv/pub/f", "//Srv/pub/g"}));
}

TEST(ResultTree, TypeTexts) {
    const struct {
        ResourceNode node;
        const char* type;
    } cases[] = {
        {MakeNode(NodeKind::Share, "s", "//h/s/"), " Share ()"},
        {[] {
             ResourceNode node = MakeNode(NodeKind::Share, "s", "//h/s/");
             node.shareAccess = 0x7F;
             return node;
         }(),
         " Share (ALL)"},
        {[] {
             ResourceNode node = MakeNode(NodeKind::Share, "s", "//h/s/");
             node.shareAccess = 0x01 | 0x02 | 0x40;
             return node;
         }(),
         " Share (RWP)"},
        {MakeNode(NodeKind::Domain, "Wg", "Wg"), " Domain"},
        {MakeNode(NodeKind::NetProtocol, "P", "P"), " NetProtocol"},
    };
    for (const auto& c : cases) {
        ResultTree tree;
        tree.AddSearchResult(Chain({test::Desktop(), c.node, test::File(c.node.path + "f", 1)}),
                             false);
        EXPECT_EQ(tree.Data(tree.Child(ResultTree::Root, 0)).typeText, c.type);
    }

    ResultTree tree;
    tree.AddSearchResult(Chain({test::Desktop(), test::WorkArea(), test::Root(),
                                test::File("/ro", 5, 0x01), test::File("/rw", 5, 0)}),
                         false);
    tree.AddSearchResult(
        Chain({test::Desktop(), test::WorkArea(), test::Root(), test::File("/rw", 5, 0)}), false);
    const ResultItemId drive = tree.Child(tree.Child(ResultTree::Root, 0), 0);
    EXPECT_EQ(tree.Data(tree.Child(drive, 0)).typeText, " File (R)");
    EXPECT_EQ(tree.Data(tree.Child(drive, 1)).typeText, " File");
}

TEST(ResultTree, SortsTheChildrenOfEveryLevelByEachColumn) {
    ResultTree tree;
    const auto add = [&](const std::string& folder, const std::string& name, uint64_t size,
                         double modified) {
        ResourceNode file = test::File(folder + name, size);
        file.modified.date = modified;
        tree.AddSearchResult(Chain({test::Desktop(), test::WorkArea(), test::Root(),
                                    test::Folder("/data/"), test::Folder(folder), file}),
                             false);
    };
    add("/data/b/", "beta", 30, 3.0);
    add("/data/b/", "Alpha", 30, 1.0);
    add("/data/b/", "alpha2", 10, 1.0);
    add("/data/a/", "z", 5, 2.0);
    const ResultItemId data = tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0);
    const auto names = [&](ResultItemId parent) {
        std::vector<std::string> result;
        for (size_t row = 0; row < tree.ChildCount(parent); ++row)
            result.push_back(tree.Data(tree.Child(parent, row)).name);
        return result;
    };
    const auto folderB = [&] {
        for (size_t row = 0; row < tree.ChildCount(data); ++row)
            if (tree.Data(tree.Child(data, row)).name == "b")
                return tree.Child(data, row);
        return ResultTree::Root;
    };

    tree.Sort(0, true);
    EXPECT_EQ(names(data), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(folderB()), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    tree.Sort(1, false); // sums order the folders; equal sizes fall back to the names
    EXPECT_EQ(names(data), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(names(folderB()), (std::vector<std::string>{"beta", "Alpha", "alpha2"}));
    tree.Sort(2, true); // modification time, then the names with case
    EXPECT_EQ(names(folderB()), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(tree.RowOf(folderB()), 1u);
}

TEST(ResultTree, GivesEachItemsChainBackAndTracksChanges) {
    ResultTree tree;
    tree.TrackChanges(true);
    tree.AddSearchResult(LocalFile("/data/a/", "one.txt", 10), true);
    tree.AddSearchResult(LocalFile("/data/a/", "two.txt", 20), true);

    const ResultTreeChanges changes = tree.TakeChanges();
    ASSERT_EQ(changes.added.size(), 6u); // four containers, then two files
    for (size_t i = 1; i < changes.added.size(); ++i)
        EXPECT_EQ(tree.Parent(changes.added[i]) == ResultTree::Root ||
                      std::find(changes.added.begin(), changes.added.begin() + i,
                                tree.Parent(changes.added[i])) != changes.added.begin() + i,
                  true);
    EXPECT_EQ(changes.resized.size(), 4u); // each container once
    EXPECT_FALSE(changes.expanded.empty());

    const ResultItemId file = changes.added.back();
    std::vector<std::string> paths; // a folder above keeps no path that follows from its parent's
    const ResultPathList chain = tree.PathList(file);
    for (const ChainLink* link = chain.First().get(); link != nullptr; link = link->above.get())
        paths.push_back(PathOf(*link));
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/a/two.txt", "/data/a/", "/data/", "/",
                                               "Work Area", "Desktop"}));
    EXPECT_EQ(tree.PathList(file).Front().size, 20u);

    tree.ClearResults();
    EXPECT_TRUE(tree.Empty());
    // Ids from before the clearing read as nothing instead of reaching freed items.
    EXPECT_EQ(tree.Data(file).name, "");
    EXPECT_TRUE(tree.PathList(file).Empty());
    EXPECT_EQ(tree.Parent(file), ResultTree::Root);
    EXPECT_EQ(tree.TakeChanges().generation, changes.generation + 1);
}

// The children of an item, in tree order.
std::vector<ResultItemId> Children(const ResultTree& tree, ResultItemId parent) {
    std::vector<ResultItemId> children;
    for (size_t row = 0; row < tree.ChildCount(parent); ++row)
        children.push_back(tree.Child(parent, row));
    return children;
}

// Every field of a file comes back exactly as reported, whatever its value: names of any
// length (past the 255 bytes of local names, past the blocks the names are kept in, side by
// side so that some end where a block ends), sizes and attributes of every width, and times of
// whole seconds, fractions and odd values with each status. Also after the tree was emptied
// and filled again.
TEST(ResultTree, KeepsEveryFieldOfAFileExactly) {
    struct Case {
        std::string name;
        uint64_t size;
        uint32_t attributes;
        NodeTime modified;
    };
    const double now = ToNodeTime(timespec{1700000000, 0}).date;
    const std::vector<Case> cases = {
        {"a", 0, 0, {now, NodeTimeStatus::Valid}},
        {std::string(255, 'n'), 127, 0x01, {now + 1.0, NodeTimeStatus::Valid}},
        {std::string(256, 'x') + ".txt", 128, 0x80000000u, ToNodeTime(timespec{-5000000000, 0})},
        {"before 30 December 1899", UINT64_MAX, 0xFFFFFFFFu, ToNodeTime(timespec{-2209200000, 0})},
        {"a day before the epoch", 1, 0, {-1.25, NodeTimeStatus::Valid}},
        {"a fraction", 1ULL << 40, 0x20, {now + 0.1234567, NodeTimeStatus::Valid}},
        {"years before", 2, 0, {now - 10950.0, NodeTimeStatus::Valid}},
        {"negative zero", 3, 0, {-0.0, NodeTimeStatus::Valid}},
        {"far future", 4, 0, {1e300, NodeTimeStatus::Valid}},
        {"not a number", 5, 0, {std::numeric_limits<double>::quiet_NaN(), NodeTimeStatus::Valid}},
        {"invalid", 6, 0, {0.0, NodeTimeStatus::Invalid}},
        {"invalid with a date", 7, 0, {now, NodeTimeStatus::Invalid}},
        {"null", 8, 0x10000, {0.0, NodeTimeStatus::Null}},
        {std::string(300000, 'L'), 9, 0, {now, NodeTimeStatus::Valid}},
        {"after the longest", 10, 0, {now, NodeTimeStatus::Valid}},
    };
    // Names of 200 bytes between the cases fill several blocks.
    const auto filler = [](size_t i) { return std::to_string(i) + std::string(200, '-'); };
    constexpr size_t FillersPerCase = 150;

    const auto fill = [&](ResultTree& tree, const std::string& folder, bool network) {
        const auto report = [&](const std::string& name, uint64_t size, uint32_t attributes,
                                NodeTime modified) {
            ResourceNode file = test::File(folder + name, size, attributes);
            file.name = name; // the whole name, slashes and all
            file.modified = modified;
            tree.AddSearchResult(
                network ? Chain({test::Desktop(),
                                 MakeNode(NodeKind::Network, "All Network", "All Network"),
                                 MakeNode(NodeKind::Server, "srv", "//srv/"),
                                 MakeNode(NodeKind::Share, "pub", "//srv/pub/"), file})
                        : Chain({test::Desktop(), test::WorkArea(), test::Root(),
                                 test::Folder("/data/"), file}),
                false);
        };
        for (size_t i = 0; i < cases.size(); ++i) {
            report(cases[i].name, cases[i].size, cases[i].attributes, cases[i].modified);
            for (size_t j = 0; j < FillersPerCase; ++j)
                report(filler(i * FillersPerCase + j), j, 0, {now, NodeTimeStatus::Valid});
        }
    };
    const auto check = [&](const ResultTree& tree, ResultItemId folder, const std::string& path) {
        const std::vector<ResultItemId> files = Children(tree, folder);
        ASSERT_EQ(files.size(), cases.size() * (1 + FillersPerCase));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE("case " + std::to_string(i));
            const ResultItemId id = files[i * (1 + FillersPerCase)];
            const ResourceNode node = tree.PathList(id).Front();
            EXPECT_EQ(node.name, cases[i].name);
            EXPECT_EQ(node.path, path + cases[i].name);
            EXPECT_EQ(tree.Data(id).path, path + cases[i].name);
            EXPECT_EQ(node.size, cases[i].size);
            EXPECT_EQ(node.attributes, cases[i].attributes);
            EXPECT_EQ(node.modified.status, cases[i].modified.status);
            EXPECT_EQ(std::bit_cast<uint64_t>(node.modified.date),
                      std::bit_cast<uint64_t>(cases[i].modified.date));
            EXPECT_EQ(tree.Parent(id), folder);
        }
        // Every name, read in order and backwards (which finds each file anew).
        std::vector<std::string> names;
        for (size_t i = 0; i < cases.size(); ++i) {
            names.push_back(cases[i].name);
            for (size_t j = 0; j < FillersPerCase; ++j)
                names.push_back(filler(i * FillersPerCase + j));
        }
        for (size_t k = 0; k < files.size(); ++k)
            ASSERT_EQ(tree.Name(files[k]), names[k]) << k;
        for (size_t k = files.size(); k-- > 0;)
            ASSERT_EQ(tree.Name(files[k]), names[k]) << k;
    };

    ResultTree tree;
    fill(tree, "//srv/pub/", true);
    const ResultItemId share = tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0);
    check(tree, share, "//srv/pub/");

    tree.ClearResults();
    fill(tree, "/data/", false);
    const ResultItemId data = tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0);
    check(tree, data, "/data/");
}

TEST(ResultTree, SortsByModificationTimeWhateverItsStatusOrForm) {
    const double now = ToNodeTime(timespec{1700000000, 0}).date;
    const struct {
        const char* name;
        NodeTime modified;
    } files[] = {
        {"d", {now + 0.5, NodeTimeStatus::Valid}}, {"b", {0.0, NodeTimeStatus::Null}},
        {"c", {0.0, NodeTimeStatus::Invalid}},     {"B", {0.0, NodeTimeStatus::Valid}},
        {"e", {-1.25, NodeTimeStatus::Valid}},     {"a", {now, NodeTimeStatus::Valid}},
    };
    ResultTree tree;
    for (const auto& f : files) {
        ResourceNode file = test::File(std::string("/data/") + f.name, 1);
        file.modified = f.modified;
        tree.AddSearchResult(
            Chain({test::Desktop(), test::WorkArea(), test::Root(), test::Folder("/data/"), file}),
            false);
    }
    const ResultItemId data = tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0);
    const auto names = [&] {
        std::string result;
        for (const ResultItemId child : Children(tree, data))
            result += tree.Name(child);
        return result;
    };
    tree.Sort(2, true); // equal times fall back to the names with case
    EXPECT_EQ(names(), "eBbcad");
    tree.Sort(2, false);
    EXPECT_EQ(names(), "dacbBe");
}

// Past a few sub-folders a folder finds its own through an index: the same folder reached
// again is found, local names that differ in case stay two folders and network names that
// differ in case are one.
TEST(ResultTree, FindsEachOfManySubFoldersAgain) {
    constexpr int Folders = 40;
    ResultTree tree;
    const auto share = [](const std::string& folder, const std::string& name, uint64_t size) {
        return Chain({test::Desktop(), MakeNode(NodeKind::Network, "All Network", "All Network"),
                      MakeNode(NodeKind::Server, "srv", "//srv/"),
                      MakeNode(NodeKind::Share, "pub", "//srv/pub/"),
                      MakeNode(NodeKind::Directory, folder, "//srv/pub/" + folder + "/"),
                      test::File("//srv/pub/" + folder + "/" + name, size)});
    };
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Folders; ++i) {
            const std::string name = "d" + std::to_string(i);
            tree.AddSearchResult(LocalFile("/data/" + name + "/", "f" + std::to_string(round), 1),
                                 false);
            tree.AddSearchResult(share("Dir" + std::to_string(i), name + std::to_string(round), 1),
                                 false);
        }
    tree.AddSearchResult(LocalFile("/data/D5/", "other", 4), false);
    tree.AddSearchResult(share("DIR5", "other", 4), false);

    const std::vector<std::string> lines = Lines(tree);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:d5|2 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:D5|4 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:Dir5|6 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:d39|2 B| Directory"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3:Dir39|2 B| Directory"), 1);
    const ResultItemId data = tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0);
    const ResultItemId pub = tree.Child(tree.Child(tree.Child(ResultTree::Root, 1), 0), 0);
    EXPECT_EQ(tree.ChildCount(data), Folders + 1u);
    EXPECT_EQ(tree.ChildCount(pub), static_cast<size_t>(Folders));
    for (const ResultItemId folder : Children(tree, data))
        EXPECT_EQ(tree.Child(tree.Parent(folder), tree.RowOf(folder)), folder);
}

// A later run into a folder of many files leaves out every file it lists already and adds the
// others, names that differ in case among them.
TEST(ResultTree, ALaterRunLeavesOutWhatAFolderOfManyFilesLists) {
    constexpr int Files = 100;
    ResultTree tree;
    for (int i = 0; i < Files; ++i)
        tree.AddSearchResult(LocalFile("/data/a/", "f" + std::to_string(i), 1), false);
    for (int run = 0; run < 2; ++run) {
        tree.BeginRun();
        for (int i = 0; i < Files; ++i)
            tree.AddSearchResult(LocalFile("/data/a/", "f" + std::to_string(i), 1), false);
        tree.AddSearchResult(LocalFile("/data/a/", "F7", 10), false);
        tree.AddSearchResult(LocalFile("/data/a/", "new", 100), false);
    }
    const ResultItemId a =
        tree.Child(tree.Child(tree.Child(tree.Child(ResultTree::Root, 0), 0), 0), 0);
    EXPECT_EQ(tree.ChildCount(a), Files + 2u);
    EXPECT_EQ(tree.Data(a).size, Files + 110u);
    EXPECT_EQ(tree.Name(tree.Child(a, Files)), "F7");
}

// The child of parent named name; Root for none.
ResultItemId FindChildByName(const ResultTree& tree, ResultItemId parent, const std::string& name) {
    for (size_t row = 0; row < tree.ChildCount(parent); ++row)
        if (tree.Name(tree.Child(parent, row)) == name)
            return tree.Child(parent, row);
    return ResultTree::Root;
}

// The first container named name, depth first.
ResultItemId FindContainerByName(const ResultTree& tree, const std::string& name) {
    ResultItemId found = ResultTree::Root;
    tree.Visit([&](const ResultItemData& item, int) {
        if (found == ResultTree::Root && !item.id.IsFile() && item.name == name)
            found = item.id;
    });
    return found;
}

// The chain of a folder below /data/ (given as its path), as a walk reports it.
ResultPathList FolderChain(const std::string& path) {
    std::shared_ptr<const ChainLink> link;
    for (const ResourceNode& node : {test::Desktop(), test::WorkArea(), test::Root()})
        link = ResultPathList::Link(node, link);
    for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
        link = ResultPathList::Link(test::Folder(path.substr(0, end + 1)), link);
    return ResultPathList(link);
}

// A file in such a folder, with its chain.
ResultPathList FileIn(const std::string& folder, const std::string& name, uint64_t size) {
    return ResultPathList(
        ResultPathList::Link(test::File(folder + name, size), FolderChain(folder).First()));
}

FolderState StateOf(const std::string& path, std::vector<ResourceNode> files,
                    std::vector<std::string> folders = {}) {
    FolderState state;
    state.folder = FolderChain(path);
    state.files = std::move(files);
    state.folders = std::move(folders);
    return state;
}

// A folder's fresh state, applied to a tree of /data/a/ (one, two, sub/deep) and /data/b/:
// what goes, changes and comes, and how every sum above follows; a container left empty goes
// as a run would not have shown it.
TEST(ResultTree, TakesAFoldersCurrentStateAndEverySumFollows) {
    using test::File;
    const auto gone = [](const std::string& path) {
        FolderState state;
        state.folder = FolderChain(path);
        state.gone = true;
        return state;
    };
    struct Case {
        const char* what;
        FolderState state;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> unchanged = {
        "0:Work Area|1 KB| WorkArea", "1:(/)|1 KB| Drive",    "2:data|1 KB| Directory",
        "3:a|31 B| Directory",        "4:sub|1 B| Directory", "5:deep|1 B| File",
        "4:one|10 B| File",           "4:two|20 B| File",     "3:b|1000 B| Directory",
        "4:three|1000 B| File"};
    const std::vector<Case> cases = {
        {"nothing changed",
         StateOf("/data/a/", {File("/data/a/one", 10), File("/data/a/two", 20)}, {"sub"}),
         unchanged},
        {"a file grows, one goes, one comes",
         StateOf("/data/a/", {File("/data/a/two", 200), File("/data/a/new", 5)}, {"sub"}),
         {"0:Work Area|1 KB| WorkArea", "1:(/)|1 KB| Drive", "2:data|1 KB| Directory",
          "3:a|206 B| Directory", "4:sub|1 B| Directory", "5:deep|1 B| File", "4:two|200 B| File",
          "4:new|5 B| File", "3:b|1000 B| Directory", "4:three|1000 B| File"}},
        {"a sub-folder moved out goes with everything below it",
         StateOf("/data/a/", {File("/data/a/one", 10), File("/data/a/two", 20)}),
         {"0:Work Area|1 KB| WorkArea", "1:(/)|1 KB| Drive", "2:data|1 KB| Directory",
          "3:a|30 B| Directory", "4:one|10 B| File", "4:two|20 B| File", "3:b|1000 B| Directory",
          "4:three|1000 B| File"}},
        {"a folder left empty goes, up to the first that holds more",
         StateOf("/data/a/sub/", {}),
         {"0:Work Area|1 KB| WorkArea", "1:(/)|1 KB| Drive", "2:data|1 KB| Directory",
          "3:a|30 B| Directory", "4:one|10 B| File", "4:two|20 B| File", "3:b|1000 B| Directory",
          "4:three|1000 B| File"}},
        {"a folder that is gone",
         gone("/data/b/"),
         {"0:Work Area|31 B| WorkArea", "1:(/)|31 B| Drive", "2:data|31 B| Directory",
          "3:a|31 B| Directory", "4:sub|1 B| Directory", "5:deep|1 B| File", "4:one|10 B| File",
          "4:two|20 B| File"}},
        {"a folder not shown gets its chain",
         StateOf("/data/c/d/", {File("/data/c/d/x", 7)}, {"e"}),
         {"0:Work Area|1 KB| WorkArea", "1:(/)|1 KB| Drive", "2:data|1 KB| Directory",
          "3:a|31 B| Directory", "4:sub|1 B| Directory", "5:deep|1 B| File", "4:one|10 B| File",
          "4:two|20 B| File", "3:b|1000 B| Directory", "4:three|1000 B| File", "3:c|7 B| Directory",
          "4:d|7 B| Directory", "5:x|7 B| File"}},
        {"a folder not shown that holds nothing wanted", StateOf("/data/c/", {}, {"d"}), unchanged},
        {"the last file below the top goes", StateOf("/data/", {}, {}), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ResultTree tree;
        tree.AddSearchResult(FileIn("/data/a/sub/", "deep", 1), false);
        tree.AddSearchResult(FileIn("/data/a/", "one", 10), false);
        tree.AddSearchResult(FileIn("/data/a/", "two", 20), false);
        tree.AddSearchResult(FileIn("/data/b/", "three", 1000), false);
        const uint64_t revision = tree.Revision();
        EXPECT_EQ(tree.ApplyFolder(test.state, tree.CurrentStamp()),
                  test.lines != unchanged ? ResultTree::Applied::Changed
                                          : ResultTree::Applied::Unchanged);
        EXPECT_EQ(Lines(tree), test.lines);
        EXPECT_EQ(tree.Revision() != revision, test.lines != unchanged);
        EXPECT_EQ(tree.ItemCount(), test.lines.size());
        // A picture of the tree holds what its rows do, with the same sums.
        const ResultTreeSnapshot snapshot = tree.TakeSnapshot();
        EXPECT_EQ(snapshot.nodes.size(), test.lines.size() + 1);
        EXPECT_EQ(snapshot.nodes[0].size, tree.Data(tree.Child(ResultTree::Root, 0)).size);
        // Emptied, or a run begun, since the listing was read: the state waits.
        const ResultTree::Stamp before = tree.CurrentStamp();
        tree.BeginRun();
        EXPECT_EQ(tree.ApplyFolder(test.state, before), ResultTree::Applied::Outdated);
        tree.ClearResults();
        EXPECT_EQ(tree.ApplyFolder(test.state, before), ResultTree::Applied::Outdated);
        EXPECT_TRUE(tree.Empty());
    }
}

// Removals in folders of many files and sub-folders, which the tree finds through indexes: a
// name removed and listed again comes back once, the others stay found, and ids of what went
// read as gone while the changes name them.
TEST(ResultTree, RemovedItemsLeaveTheIndexesAndTheirIdsReadAsGone) {
    constexpr int Count = 40;
    ResultTree tree;
    tree.TrackChanges(true);
    std::vector<ResourceNode> files;
    std::vector<std::string> folders;
    for (int i = 0; i < Count; ++i) {
        const std::string name = "f" + std::to_string(i);
        files.push_back(test::File("/data/a/" + name, 1));
        folders.push_back("d" + std::to_string(i));
        tree.AddSearchResult(FileIn("/data/a/", name, 1), false);
        tree.AddSearchResult(FileIn("/data/a/" + folders.back() + "/", "x", 100), false);
    }
    // A second run makes the index of the folder's files.
    tree.BeginRun();
    tree.AddSearchResult(FileIn("/data/a/", "f0", 1), false);
    const ResultItemId a = FindContainerByName(tree, "a");
    const ResultItemId f3 = FindChildByName(tree, a, "f3");
    const ResultItemId d3 = FindChildByName(tree, a, "d3");
    const ResultItemId d3x = tree.Child(d3, 0);
    tree.TakeChanges();

    // Every other file and sub-folder goes.
    std::vector<ResourceNode> keptFiles;
    std::vector<std::string> keptFolders;
    for (int i = 0; i < Count; i += 2) {
        keptFiles.push_back(files[static_cast<size_t>(i)]);
        keptFolders.push_back(folders[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(tree.ApplyFolder(StateOf("/data/a/", keptFiles, keptFolders), tree.CurrentStamp()),
              ResultTree::Applied::Changed);
    EXPECT_EQ(tree.Data(a).size, uint64_t{Count / 2} * 101);
    EXPECT_EQ(tree.ChildCount(a), size_t{Count});
    const ResultTreeChanges changes = tree.TakeChanges();
    EXPECT_EQ(changes.removed.size(), size_t{Count});
    EXPECT_NE(std::find(changes.removed.begin(), changes.removed.end(), d3), changes.removed.end());
    for (const ResultItemId id : {f3, d3, d3x}) {
        EXPECT_EQ(tree.Data(id).name, "");
        EXPECT_EQ(tree.Parent(id), ResultTree::Root);
        EXPECT_TRUE(tree.PathList(id).Empty());
        EXPECT_EQ(tree.ChildCount(id), 0u);
    }
    // Every row of a container says its position again.
    for (size_t row = 0; row < tree.ChildCount(a); ++row)
        EXPECT_EQ(tree.RowOf(tree.Child(a, row)), row);

    // All back: each once, and the sub-folders kept are still found by their chains.
    ASSERT_EQ(tree.ApplyFolder(StateOf("/data/a/", files, folders), tree.CurrentStamp()),
              ResultTree::Applied::Changed);
    EXPECT_EQ(tree.ChildCount(a), size_t{Count} + Count / 2);
    EXPECT_EQ(tree.Data(a).size, uint64_t{Count / 2} * 101 + Count / 2);
    EXPECT_EQ(tree.ApplyFolder(StateOf("/data/a/d38/", {test::File("/data/a/d38/x", 5)}),
                               tree.CurrentStamp()),
              ResultTree::Applied::Changed);
    EXPECT_EQ(tree.Data(FindChildByName(tree, a, "d38")).size, 5u);
    EXPECT_NE(FindChildByName(tree, a, "f3"), f3); // a new item, never the old id
}

// A run still adding to folders that took a fresh state meanwhile lists each file once: in a
// folder the state added and in one the run had made.
TEST(ResultTree, ARunReportingWhatAFreshStateAddedListsItOnce) {
    using test::File;
    ResultTree tree;
    tree.BeginRun();
    tree.AddSearchResult(FileIn("/data/a/", "one", 1), false);
    ASSERT_EQ(
        tree.ApplyFolder(StateOf("/data/a/", {File("/data/a/one", 1), File("/data/a/three", 4)}),
                         tree.CurrentStamp()),
        ResultTree::Applied::Changed);
    ASSERT_EQ(tree.ApplyFolder(StateOf("/data/b/", {File("/data/b/two", 2)}), tree.CurrentStamp()),
              ResultTree::Applied::Changed);
    tree.AddSearchResult(FileIn("/data/a/", "three", 4), false);
    tree.AddSearchResult(FileIn("/data/b/", "two", 2), false);
    EXPECT_EQ(Lines(tree), (std::vector<std::string>{
                               "0:Work Area|7 B| WorkArea", "1:(/)|7 B| Drive",
                               "2:data|7 B| Directory", "3:a|5 B| Directory", "4:one|1 B| File",
                               "4:three|4 B| File", "3:b|2 B| Directory", "4:two|2 B| File"}));
}

} // namespace
} // namespace quarrow
