#include "platform/LocalSystem.h"
#include "resources/NodeChain.h"
#include "resources/QuarrowDoc.h"
#include "search/SearchEngine.h"
#include "support/TempTree.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

class DiskUsage : public ::testing::Test {
protected:
    // Measures start (a path) with the engine on the given number of workers.
    void Measure(const std::string& start, int workers = 0,
                 DiskUsageSize size = DiskUsageSize::Apparent) {
        NodeChain chain;
        std::string reason;
        ASSERT_TRUE(ChainForAddress(document_, start, chain, reason)) << reason;
        ASSERT_TRUE(engine_.OnDiskUsage(*chain.Target(), workers, size));
        engine_.WaitUntilIdle();
    }
    // The size and type texts of the item of every level that leads to the start, and below.
    std::vector<ResultItemData> Items() {
        std::vector<ResultItemData> items;
        engine_.Results().Visit([&](const ResultItemData& item, int) { items.push_back(item); });
        return items;
    }
    const ResultItemData* Find(const std::string& name) {
        static std::vector<ResultItemData> items;
        items = Items();
        for (const ResultItemData& item : items)
            if (item.name == name)
                return &item;
        return nullptr;
    }

    test::TempTree tree_;
    LocalSystem local_;
    CQuarrowDoc document_{local_};
    SearchEngine engine_{document_};
};

TEST_F(DiskUsage, TotalsAreTheApparentSizesOfEveryFile) {
    tree_.Folder("top").Folder("top/sub").Folder("top/sub/deeper").Folder("top/empty");
    tree_.File("top/a", std::string(1000, 'a')).File("top/sub/b", std::string(2048, 'b'));
    tree_.File("top/sub/deeper/c", "c");
    // A sparse file counts its apparent size, however little of it is written.
    const int fd = ::open(tree_.Path("top/sub/sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 40), 0);
    ::close(fd);

    Measure(tree_.Path("top"), 1);
    const uint64_t total = (1ULL << 40) + 1000 + 2048 + 1;
    ASSERT_NE(Find("top"), nullptr);
    EXPECT_EQ(Find("top")->size, total);
    EXPECT_EQ(Find("Work Area")->size, total);
    EXPECT_EQ(Find("sub")->size, (1ULL << 40) + 2048 + 1);
    EXPECT_EQ(Find("deeper")->sizeText, "1 B");
    EXPECT_EQ(Find("empty"), nullptr); // folders without files get no item
    const std::string lastFolder = tree_.Path("top/sub/deeper/");
    EXPECT_EQ(engine_.StatusText(), lastFolder); // the last folder entered stays shown
    const RunSummary summary = engine_.LastRun();
    EXPECT_TRUE(summary.diskUsage);
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(summary.files, 4u);
    EXPECT_EQ(summary.bytes, total);

    // Measuring again into the same tree counts every file once.
    Measure(tree_.Path("top"));
    EXPECT_EQ(Find("top")->size, total);
    EXPECT_EQ(Find("Work Area")->size, total);
}

TEST_F(DiskUsage, OfASingleFileAndOfAnEmptyFolder) {
    tree_.Folder("empty").Folder("empty/also").File("one", "12345");
    Measure(tree_.Path("empty"));
    EXPECT_TRUE(engine_.Results().Empty());

    Measure(tree_.Path("one"));
    const std::vector<ResultItemData> items = Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().name, "one");
    for (const ResultItemData& item : items)
        EXPECT_EQ(item.sizeText, "5 B") << item.name;
}

TEST_F(DiskUsage, ClearingWhileAWorkerInsertsKeepsTheTreeConsistent) {
    for (int folder = 0; folder < 20; ++folder) {
        const std::string name = std::to_string(folder) + "_folder";
        tree_.Folder(name);
        for (int file = 0; file < 100; ++file)
            tree_.File(name + "/" + std::to_string(file), "xy");
    }
    NodeChain chain;
    std::string reason;
    ASSERT_TRUE(ChainForAddress(document_, tree_.Path(""), chain, reason)) << reason;
    ASSERT_TRUE(engine_.OnDiskUsage(*chain.Target(), 1));
    while (!engine_.WaitUntilIdleFor(1))
        engine_.Results().ClearResults();
    engine_.WaitUntilIdle();

    // Whatever survived the last clearing adds up: every level's sum is its files' sizes.
    uint64_t files = 0;
    engine_.Results().Visit([&](const ResultItemData& item, int) {
        if (item.kind == NodeKind::File)
            files += item.size;
    });
    const std::vector<ResultItemData> items = Items();
    if (!items.empty()) {
        EXPECT_EQ(items.front().size, files);
    }
}

// What GNU du, run with options, counts for the files below path: the sum of the sizes it
// lists for regular files (with -a it lists every file, a file of several names once).
uint64_t DuFilesTotal(const std::string& path, const std::string& options) {
    const std::string command = "du -a " + options + " -- '" + path + "'";
    std::FILE* du = ::popen(command.c_str(), "r");
    if (du == nullptr)
        return 0;
    uint64_t total = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, du) != nullptr) {
        std::string text(line);
        const size_t tab = text.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string file = text.substr(tab + 1, text.size() - tab - 2);
        struct stat status {};
        if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            total += std::stoull(text.substr(0, tab));
    }
    ::pclose(du);
    return total;
}

// A file of several names counts once, as GNU du counts it, and the space allocated can be
// counted instead of apparent sizes: a sparse file then counts what it holds.
TEST_F(DiskUsage, HardLinksCountOnceAndAllocatedSpaceIsCountedAsDuCountsIt) {
    tree_.Folder("top").Folder("top/sub");
    tree_.File("top/a", std::string(100000, 'a')).File("top/twin", std::string(3000, 't'));
    tree_.File("top/small", "x");
    ASSERT_EQ(::link(tree_.Path("top/a").c_str(), tree_.Path("top/sub/a-link").c_str()), 0);
    ASSERT_EQ(::link(tree_.Path("top/twin").c_str(), tree_.Path("top/twin-also").c_str()), 0);
    const int fd = ::open(tree_.Path("top/sub/sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, std::string(10000, 's').data(), 10000), 10000);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);

    const uint64_t apparent = 100000 + 3000 + 1 + (1ULL << 30);
    ASSERT_EQ(DuFilesTotal(tree_.Path("top"), "-b"), apparent) << "GNU du counts otherwise";
    const uint64_t allocated = DuFilesTotal(tree_.Path("top"), "-B1");
    ASSERT_LT(allocated, apparent);
    const struct {
        DiskUsageSize size;
        uint64_t total;
    } cases[] = {{DiskUsageSize::Apparent, apparent}, {DiskUsageSize::Allocated, allocated}};
    for (const auto& c : cases) {
        for (const int workers : {0, 4}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, total " + std::to_string(c.total));
            engine_.Results().ClearResults();
            Measure(tree_.Path("top"), workers, c.size);
            ASSERT_NE(Find("top"), nullptr);
            EXPECT_EQ(Find("top")->size, c.total);
            EXPECT_EQ(Find("Work Area")->size, c.total);
            // Every name is still listed; the second name of a file counts nothing.
            uint64_t files = 0;
            uint64_t empty = 0;
            engine_.Results().Visit([&](const ResultItemData& item, int) {
                if (item.kind == NodeKind::File) {
                    ++files;
                    empty += item.size == 0 ? 1 : 0;
                }
            });
            EXPECT_EQ(files, 6u);
            EXPECT_EQ(empty, 2u);
        }
    }
    // A file measured alone counts the same.
    engine_.Results().ClearResults();
    Measure(tree_.Path("top/sub/sparse"), 0, DiskUsageSize::Allocated);
    ASSERT_NE(Find("sparse"), nullptr);
    EXPECT_EQ(Find("sparse")->size, DuFilesTotal(tree_.Path("top/sub/sparse"), "-B1"));
    EXPECT_LT(Find("sparse")->size, 1ULL << 30);
}

// Workers that share one start node insert the same items with the same sums as one walk.
TEST_F(DiskUsage, WorkersSharingTheStartMeasureWhatOneWalkMeasures) {
    tree_.Folder("top");
    for (int i = 0; i < 8; ++i) {
        const std::string outer = "top/a" + std::to_string(i);
        tree_.Folder(outer);
        for (int j = 0; j < 8; ++j) {
            const std::string inner = outer + "/b" + std::to_string(j);
            tree_.Folder(inner).File(inner + "/f",
                                     std::string(static_cast<size_t>(i * 8 + j), 'x'));
        }
    }
    const auto measured = [&](int workers) {
        engine_.Results().ClearResults();
        Measure(tree_.Path("top"), workers);
        std::vector<std::string> items;
        engine_.Results().Visit([&](const ResultItemData& item, int depth) {
            items.push_back(std::to_string(depth) + " " + item.name + " " +
                            std::to_string(item.size));
        });
        std::sort(items.begin(), items.end()); // the order of insertion differs from run to run
        return items;
    };
    const std::vector<std::string> alone = measured(0);
    ASSERT_FALSE(alone.empty());
    const std::string topTotal = " top " + std::to_string(63 * 64 / 2);
    EXPECT_TRUE(std::any_of(alone.begin(), alone.end(),
                            [&](const std::string& item) { return item.ends_with(topTotal); }));
    EXPECT_EQ(measured(4), alone);
}

} // namespace
} // namespace quarrow
