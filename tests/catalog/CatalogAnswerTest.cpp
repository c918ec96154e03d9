#include "catalog/Catalog.h"
#include "catalog/CatalogLister.h"
#include "platform/LocalSystem.h"
#include "resources/NodeChain.h"
#include "resources/QuarrowDoc.h"
#include "search/SearchEngine.h"
#include "support/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

constexpr uint64_t kRoomy = uint64_t{1} << 30;

// A run's result tree as sorted lines: depth, kind, name and size of every item.
using TreeLines = std::vector<std::string>;

class CatalogAnswer : public ::testing::Test {
protected:
    CatalogAnswer() {
        // Names a walk must give back byte for byte, links and a folder without files.
        tree_.Folder("top").Folder("top/sub").Folder("top/sub/deeper").Folder("top/empty");
        tree_.Folder("top/.hidden").Folder(std::string("top/new\nline"));
        tree_.File("top/a.txt", "aaaa").File("top/sub/b.c", std::string(2048, 'b'));
        tree_.File("top/sub/deeper/c.c", "c").File("top/.hidden/.h", "hh");
        tree_.File(std::string("top/new\nline/\x01\xff\xfe bad utf-8"), "12345");
        tree_.File("top/star*and?.c", "7777777");
        tree_.Symlink("top/link-to-sub", tree_.Path("top/sub"));
        tree_.Symlink("top/link-to-a", tree_.Path("top/a.txt"));
        // Two names of one file: disk usage counts it once, from the catalog too.
        tree_.File("top/sub/linked", std::string(4096, 'l'));
        EXPECT_EQ(::link(tree_.Path("top/sub/linked").c_str(), tree_.Path("top/second").c_str()),
                  0);
        tree_.Folder("outside").File("outside/o.c", "o");
    }

    std::string PlaceOf(const std::string& relative) {
        return ChainFor(tree_.Path(relative)).Target()->path;
    }

    NodeChain ChainFor(const std::string& path) {
        NodeChain chain;
        std::string reason;
        EXPECT_TRUE(ChainForAddress(document_, path, chain, reason)) << reason;
        return chain;
    }

    std::unique_ptr<Catalog> OpenCatalog() {
        std::string message;
        auto catalog = Catalog::Open(file_, kRoomy, message);
        EXPECT_TRUE(catalog) << message;
        EXPECT_EQ(message, "");
        return catalog;
    }

    // Runs disk usage (no pattern) or a search from start, through lister when there is one,
    // on workers, and gives the result tree.
    TreeLines Run(const std::string& start, FolderLister* lister, const char* pattern = nullptr,
                  int workers = 2, DiskUsageSize size = DiskUsageSize::Apparent) {
        SearchEngine engine(document_);
        engine.SetFolderLister(lister);
        NodeChain chain = ChainFor(start);
        if (pattern == nullptr) {
            EXPECT_TRUE(engine.OnDiskUsage(*chain.Target(), workers, size));
        } else {
            std::string error;
            SearchRequest request{pattern, false, false, false, workers};
            EXPECT_TRUE(engine.OnFindFrom(request, {chain.Target()}, error)) << error;
        }
        engine.WaitUntilIdle();
        TreeLines lines;
        engine.Results().Visit([&](const ResultItemData& item, int depth) {
            lines.push_back(std::to_string(depth) + " " + std::to_string(int(item.kind)) + " " +
                            item.name + " " + std::to_string(item.size) + " " + item.typeText);
        });
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    test::TempTree tree_;
    test::TempTree cache_;
    const std::string file_ = cache_.Path("catalog.sqlite");
    LocalSystem local_;
    CQuarrowDoc document_{local_};
};

TEST_F(CatalogAnswer, AnswersWithTheTreeAndSumsOfAWalkWithoutListingAgain) {
    const std::string top = tree_.Path("top");
    const TreeLines walked = Run(top, nullptr);
    const TreeLines walkedSearch = Run(top, nullptr, "*.c");
    const TreeLines walkedAllocated = Run(top, nullptr, nullptr, 2, DiskUsageSize::Allocated);
    ASSERT_NE(walkedAllocated, walked);
    ASSERT_FALSE(walked.empty());
    {
        auto catalog = OpenCatalog();
        std::string error;
        ASSERT_TRUE(catalog->AddPlace(PlaceOf("top"), error)) << error;
        auto reading = catalog->Lister(document_.Network(), Catalog::Answers::Never);
        EXPECT_EQ(Run(top, reading.get()), walked); // indexing is a walk like any other
        EXPECT_GT(reading->FoldersRead(), 4u);
        EXPECT_EQ(reading->FoldersAnswered(), 0u);
    }
    // What was read is in the file: a new program answers from it, and lists nothing.
    tree_.File("top/sub/added-since.c", "123");
    auto catalog = OpenCatalog();
    auto answering = catalog->Lister(document_.Network(), Catalog::Answers::Always);
    EXPECT_EQ(Run(top, answering.get()), walked);
    EXPECT_EQ(Run(top, answering.get(), "*.c"), walkedSearch);
    EXPECT_EQ(Run(top, answering.get(), nullptr, 2, DiskUsageSize::Allocated), walkedAllocated);
    EXPECT_EQ(answering->FoldersRead(), 0u);
    EXPECT_GT(answering->FoldersAnswered(), 4u);
    EXPECT_NE(answering->OldestAnswer(), 0);

    // A walk through the place refreshes it; the next answer has the new file.
    const TreeLines walkedAgain =
        Run(top, catalog->Lister(document_.Network(), Catalog::Answers::Never).get());
    EXPECT_NE(walkedAgain, walked);
    EXPECT_EQ(Run(top, catalog->Lister(document_.Network(), Catalog::Answers::Always).get()),
              walkedAgain);
}

TEST_F(CatalogAnswer, SearchesFromTheCatalogFindWhatAWalkFinds) {
    auto catalog = OpenCatalog();
    std::string error;
    ASSERT_TRUE(catalog->AddPlace(PlaceOf("top/sub"), error)) << error;
    ASSERT_TRUE(catalog->AddPlace(PlaceOf("top/new\nline"), error)) << error;
    const std::string top = tree_.Path("top");
    Run(top, catalog->Lister(document_.Network(), Catalog::Answers::Never).get());
    // A start that holds indexed places and others: the others are listed in the same run.
    for (const char* pattern : {"*", "*.c", "*\xff*", "nothing-matches"}) {
        SCOPED_TRACE(pattern);
        auto answering = catalog->Lister(document_.Network(), Catalog::Answers::Always);
        EXPECT_EQ(Run(tree_.Root(), answering.get(), pattern), Run(tree_.Root(), nullptr, pattern));
        EXPECT_GE(answering->FoldersAnswered(), 3u);
        EXPECT_EQ(answering->FoldersRead(), 0u); // top and outside are listed, not kept
    }
    EXPECT_EQ(catalog->Places().size(), 2u);
    EXPECT_EQ(catalog->Places()[0].totals.files + catalog->Places()[1].totals.files, 4u);
}

TEST_F(CatalogAnswer, ForgetsAPlaceRemovedAndKeepsTheOthers) {
    auto catalog = OpenCatalog();
    std::string error;
    const std::string top = PlaceOf("top");
    const std::string sub = PlaceOf("top/sub");
    ASSERT_TRUE(catalog->AddPlace(top, error));
    ASSERT_TRUE(catalog->AddPlace(sub, error));
    Run(tree_.Path("top"), catalog->Lister(document_.Network(), Catalog::Answers::Never).get());
    ASSERT_TRUE(catalog->RemovePlace(top, error)) << error;
    catalog->Flush();
    const auto places = catalog->Places();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].place.path, sub);
    EXPECT_EQ(places[0].totals.folders, 2u); // sub and deeper
    EXPECT_EQ(places[0].totals.files, 3u);
    EXPECT_EQ(places[0].totals.bytes, 2049u + 4096u);
    EXPECT_FALSE(catalog->Covers(top));
    EXPECT_TRUE(catalog->Covers(sub + "deeper/"));
}

} // namespace
} // namespace quarrow
