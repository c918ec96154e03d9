/*
 * Tests the search walk against real temporary trees on the local disk: what it reports, in what
 * order, with which chain above each hit, and how it copes with links, fifos, very deep trees, a
 * visitor's stop and a pattern that does not compile. Most tests go through LocalWalk, which runs
 * SearchEngine with zero workers so the walk happens on the calling thread and reports reach a
 * ChainSink in walk order. Search then keeps only the path of each chain's front node. One test
 * drives Walk directly with its own visitor, reporter and share, and another runs the engine
 * inside OnSmallStack. Each test gets a fresh TempTree that is removed when the fixture is
 * destroyed.
 */
#include "EngineRun.h"
#include "search/ResultSaving.h"
#include "search/SearchVisitors.h"
#include "support/DeepChain.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <climits>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

using test::ChainFor;
using test::FoundPaths;
using test::TempTree;

// Keeps every chain a run reports, in the order of the reports.
class ChainSink : public ResultSink {
public:
    // The flag is ignored, and each list is moved in, so the sink keeps the reports in the order
    // they arrived.
    void AddSearchResult(ResultPathList list, bool) override { lists.push_back(std::move(list)); }
    std::vector<ResultPathList> lists; // one worker at most: no lock
};

// One search through the engine with no workers, so on the calling thread and in the walk's
// own order, from the local path start.
class LocalWalk : public testing::Test {
protected:
    // Every reported chain; the pattern must compile.
    std::vector<ResultPathList> Run(const std::string& pattern, const std::string& start) {
        // ChainFor throws when the path names nothing, so a bad start fails the test instead of
        // returning an empty list.
        NodeChain chain = ChainFor(local_.document, start);
        SearchEngine engine(local_.document);
        ChainSink sink;
        engine.SetResultSink(&sink, false);
        SearchRequest request;
        request.pattern = pattern;
        // Zero workers keep the walk on this thread, so the order of lists is the walk's own,
        // which the ordering test relies on.
        request.workers = 0;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(engine.OnFindFrom(request, {chain.Target()}, error)) << error;
        EXPECT_FALSE(engine.Searching()); // a run without workers has ended when it returns
        return std::move(sink.lists);
    }
    std::vector<std::string> Search(const std::string& pattern, const std::string& start) {
        std::vector<std::string> paths;
        for (const ResultPathList& list : Run(pattern, start))
            paths.push_back(list.Front().path);
        return paths;
    }

    test::LocalDocument local_;
    TempTree tree_;
};

TEST_F(LocalWalk, LinksToFoldersAreReportedNeverEnteredSoLoopsEnd) {
    tree_.Folder("a").File("a/x.txt").Symlink("a/loop", ".").Symlink("a/up", "..");
    tree_.Symlink("a/file-link", "x.txt").Symlink("a/dangling", "nowhere");
    tree_.Folder("b").Symlink("b/to-a", "../a");

    // Only the three entries that are files or links to files are expected. The folders and the
    // links to folders (loop, up, to-a) are not among them, and the walk ends although loop and up
    // point back at a and the root.
    const std::vector<std::string> found = Search("*", tree_.Root());

    // The order of reports is not under test here, so both sides are compared sorted.
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    // Links to files count as files, whether their target exists or not.
    EXPECT_EQ(sorted, (std::vector<std::string>{tree_.Path("a/dangling"), tree_.Path("a/file-link"),
                                                tree_.Path("a/x.txt")}));
}

TEST_F(LocalWalk, SubFoldersComeBeforeTheFilesOfTheirFolder) {
    tree_.File("top.txt").Folder("sub").File("sub/inner.txt").Folder("sub/deeper");
    tree_.File("sub/deeper/deep.txt");

    // No sort here: this checks walk order. At each level a subfolder is finished before its
    // folder's own files, giving sub/deeper/deep.txt, then sub/inner.txt, then top.txt.
    EXPECT_EQ(Search("*.txt", tree_.Root()),
              (std::vector<std::string>{tree_.Path("sub/deeper/deep.txt"),
                                        tree_.Path("sub/inner.txt"), tree_.Path("top.txt")}));
}

TEST_F(LocalWalk, AReportCarriesTheWholeChainUpToTheDesktop) {
    tree_.Folder("sub").File("sub/hit.txt", "12345");
    const std::vector<ResultPathList> lists = Run("hit.txt", tree_.Root());

    ASSERT_EQ(lists.size(), 1u);
    const ResultPathList& list = lists.front();
    EXPECT_EQ(list.Front().kind, NodeKind::File);
    // Five because the file was written with "12345".
    EXPECT_EQ(list.Front().size, 5u);
    std::vector<const ResourceNode*> levels;
    std::vector<std::string> paths; // a listed folder's copy keeps no path of its own
    // Following above from the first link gives hit.txt, then sub/, then the root, with folders
    // carrying a trailing slash.
    for (const ChainLink* link = list.First().get(); link != nullptr; link = link->above.get())
        paths.push_back(PathOf(*link));
    for (const ResourceNode& node : list)
        levels.push_back(&node);
    // Room is needed for the file, sub and root, plus the Drive, WorkArea and Desktop levels
    // checked at the end.
    ASSERT_GE(levels.size(), 5u);
    EXPECT_EQ(list.Size(), levels.size());
    EXPECT_EQ(paths[0], tree_.Path("sub/hit.txt"));
    EXPECT_EQ(paths[1], tree_.Path("sub/"));
    EXPECT_EQ(paths[2], tree_.Root() + "/");
    EXPECT_EQ(levels.back()->kind, NodeKind::Desktop);
    EXPECT_EQ(levels.back()->parent, nullptr);
    EXPECT_EQ(levels[levels.size() - 2]->kind, NodeKind::WorkArea);
    EXPECT_EQ(levels[levels.size() - 3]->kind, NodeKind::Drive);
    // Each node's parent is the next node in iteration order, so the list runs from the hit up to
    // the Desktop.
    for (size_t i = 0; i + 1 < levels.size(); ++i)
        EXPECT_EQ(levels[i]->parent, levels[i + 1]) << "level " << i;
}

TEST_F(LocalWalk, FindsTheDeepestFileOfAChainLongerThanAnyPath) {
    // Every step works on one name through a descriptor, and the previous descriptor is closed, so
    // no call needs the long path and only two descriptors are open at once.
    constexpr int Depth = 3000; // 2 bytes a level: the deepest path is far beyond PATH_MAX
    int folder = ::open(tree_.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < Depth; ++i) {
        ASSERT_EQ(::mkdirat(folder, "d", 0755), 0);
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        ASSERT_GE(next, 0);
        folder = next;
    }
    const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(file);
    ::close(folder);
    ASSERT_GE(file, 0);

    const std::vector<std::string> found = Search("deep.txt", tree_.Root());

    ASSERT_EQ(found.size(), 1u);
    std::string expected = tree_.Root();
    for (int i = 0; i < Depth; ++i)
        expected += "/d";
    expected += "/deep.txt";
    // The expected path cannot be handed to the kernel in one call, so finding the file shows the
    // walk never builds full paths to open folders.
    EXPECT_GT(expected.size(), static_cast<size_t>(PATH_MAX));
    EXPECT_EQ(found.front(), expected);
}

// Runs work on a thread of its own with a stack of 256 KiB, as `ulimit -s 256` gives threads.
void OnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread{};
    // A lambda without captures converts to the plain function pointer pthread_create needs, and
    // work travels through its void* argument.
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(
        ::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attributes);
}

// Nothing recurses as deep as the tree: the walk, the chains of reports, the result tree with
// its sorting, saving and chains read back, and the freeing of each, all on a small stack.
TEST_F(LocalWalk, AChainOf20000LevelsIsWalkedKeptAndFreedOnASmallStack) {
    // DeepChain creates and removes its 20000 levels one descriptor at a time. It is destroyed
    // before the fixture's tree_, so the tree's removal finds it gone.
    const test::DeepChain chain(tree_.Root(), 20000);
    const std::string saved = tree_.Path("saved.txt");
    std::string found;
    size_t levels = 0;
    std::string savedText;
    OnSmallStack([&] {
        NodeChain start = ChainFor(local_.document, tree_.Root());
        SearchEngine engine(local_.document);
        SearchRequest request;
        // Every folder is named "d", so "f" matches only the single deepest file.
        request.pattern = "f";
        request.workers = 0;
        std::string error;
        // An ASSERT here fails the test but only leaves the lambda running on the small-stack
        // thread.
        ASSERT_TRUE(engine.OnFindFrom(request, {start.Target()}, error)) << error;
        ResultTree& results = engine.Results();
        results.Sort(0, true);
        std::vector<ResultItemId> files;
        results.Visit([&](const ResultItemData& item, int) {
            if (item.id.IsFile())
                files.push_back(item.id);
        });
        ASSERT_EQ(files.size(), 1u);
        const ResultPathList list = results.PathList(files.front());
        found = list.Front().path;
        levels = list.Size();
        ASSERT_TRUE(SaveResults(results, saved, error)) << error;
    });
    EXPECT_EQ(found, chain.FilePath());
    // More than 20000 because the chain also holds the file and every level from the root up to
    // the Desktop.
    EXPECT_GT(levels, 20000u);
    // The saved text holds one line per found file, ended by "\r\n".
    EXPECT_EQ(test::ReadWholeFile(saved), chain.FilePath() + "\r\n");
}

TEST_F(LocalWalk, AFifoDoesNotBlockTheWalk) {
    // Opening a FIFO for reading waits for a writer, so a walk that opened a/pipe would never
    // return. The search therefore runs on its own thread, which the main thread can time out and
    // release.
    tree_.Folder("a").Fifo("a/pipe").File("a/after.txt").File("z.txt");
    test::Latch ended;
    std::vector<std::string> found;
    std::thread searcher([&] {
        found = Search("*.txt", tree_.Root());
        ended.Open();
    });
    // The wait is bounded by WaitLimit, so a blocked walk is reported as a failure rather than
    // hanging the test run.
    if (!ended.WaitFor(test::WaitLimit)) {
        ADD_FAILURE() << "the walk is blocked";
        // Opening the writing end releases a reader that waits for one.
        ::close(::open(tree_.Path("a/pipe").c_str(), O_WRONLY | O_NONBLOCK));
    }
    searcher.join();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{tree_.Path("a/after.txt"), tree_.Path("z.txt")}));
}

// A visitor that says stop at a file ends the whole walk once that file is reported.
TEST_F(LocalWalk, AFileTheVisitorStopsAtIsTheLastReport) {
    tree_.Folder("a").Folder("b").File("a/1.txt").File("a/2.txt").File("b/3.txt").File("4.txt");
    // File answers Stop for every file, so whichever file the walk meets first is the only report;
    // the share never asks for a stop.
    struct FirstFile : WalkVisitor {
        [[nodiscard]] uint32_t ListMode() const override { return ListFiles | ListDirectories; }
        VisitAction File(std::string_view) override { return VisitAction::Stop; }
    } visitor;
    struct Counter : WalkReporter {
        void Found(ResultPathList) override { ++found; }
        int found = 0;
    } reporter;
    struct NeverStopped : WalkShare {
        [[nodiscard]] bool Stopped() const override { return false; }
    } share;
    NodeChain chain = ChainFor(local_.document, tree_.Root());

    Walk(local_.document, visitor, reporter, share).Run(chain.ReleaseTarget());

    EXPECT_EQ(reporter.found, 1);
}

TEST_F(LocalWalk, AStartNodeThatIsAFileIsMatchedAlone) {
    tree_.Folder("a").File("a/x.txt").File("a/y.txt");
    // A start node that is a file is matched against the pattern by itself, with nothing below it
    // to walk.
    EXPECT_EQ(Search("*.txt", tree_.Path("a/x.txt")),
              std::vector<std::string>{tree_.Path("a/x.txt")});
    EXPECT_TRUE(Search("*.doc", tree_.Path("a/x.txt")).empty());
}

TEST_F(LocalWalk, APatternThatDoesNotCompileWalksNothing) {
    tree_.File("a[1.txt");
    NodeChain chain = ChainFor(local_.document, tree_.Root());
    SearchEngine engine(local_.document);
    test::PathSink sink;
    engine.SetResultSink(&sink, false);
    SearchRequest request;
    // The unclosed bracket fails to compile as a regular expression. The file a[1.txt exists so
    // that any walk that did start would have something to report.
    request.pattern = "a[1";
    request.regularExpression = true;
    request.workers = 0;
    std::string error;
    EXPECT_FALSE(engine.OnFindFrom(request, {chain.Target()}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(sink.paths.Count(), 0u);
    // No folder entered shows the pattern is compiled before the walk begins, not on the first
    // name it meets.
    EXPECT_EQ(engine.FoldersEntered(), 0u);
}

} // namespace
} // namespace quarrow
