#include "EngineRun.h"
#include "support/TempTree.h"

#include <set>
#include <thread>

namespace quarrow {
namespace {

using namespace std::chrono_literals;
using test::Latch;
using test::TempTree;
using test::WaitLimit;

constexpr int FoldersPerTree = 40;

// Receives the reports, and lets a test act on the walking thread at each one.
class HookSink : public ResultSink {
public:
    void AddSearchResult(ResultPathList list, bool) override {
        {
            std::lock_guard guard(lock_);
            threads_.push_back(std::this_thread::get_id());
        }
        paths.Add(list.Front().path);
        if (onResult)
            onResult(list.Front().path);
    }
    // With pathsOnly, the files come by path alone, as they do to the command line's printer.
    [[nodiscard]] bool WantsPathsOnly() const override { return pathsOnly; }
    void AddPaths(const PathBatch& batch) override {
        for (size_t i = 0; i < batch.Size(); ++i) {
            const std::string path(batch[i]);
            paths.Add(path);
            if (onResult)
                onResult(path);
        }
    }
    [[nodiscard]] std::vector<std::thread::id> Threads() const {
        std::lock_guard guard(lock_);
        return threads_;
    }
    [[nodiscard]] size_t CountUnder(const std::string& folder) const {
        const std::vector<std::string> all = paths.InOrder();
        return static_cast<size_t>(std::count_if(
            all.begin(), all.end(), [&](const auto& path) { return path.starts_with(folder); }));
    }

    test::FoundPaths paths;
    std::function<void(const std::string&)> onResult; // set before the search starts
    bool pathsOnly = false;                           // the same

private:
    mutable std::mutex lock_; // guards threads_
    std::vector<std::thread::id> threads_;
};

// Two trees of many folders with one match each, and two small folders.
class Engine : public testing::Test {
protected:
    Engine() {
        for (const char* top : {"many", "more"}) {
            tree_.Folder(top);
            for (int i = 0; i < FoldersPerTree; ++i) {
                const std::string folder = std::string(top) + "/d" + std::to_string(i);
                tree_.Folder(folder).File(folder + "/f.txt").File(folder + "/other.doc");
            }
        }
        tree_.Folder("small").File("small/s1.txt").File("small/s2.txt").File("small/s.doc");
        tree_.Folder("small/sub").File("small/sub/s3.txt");
        tree_.Folder("other").File("other/o.txt");
        engine_.SetResultSink(&sink_, false);
    }
    ~Engine() override { engine_.WaitUntilIdleFor(static_cast<int>(WaitLimit.count() * 1000)); }

    // Starts a search for *.txt from the folders of the tree named by starts.
    bool Start(const std::vector<std::string>& starts, std::string pattern = "*.txt") {
        chains_.clear();
        std::vector<const ResourceNode*> selection;
        for (const std::string& start : starts)
            chains_.push_back(test::ChainFor(local_.document, tree_.Path(start)));
        for (const NodeChain& chain : chains_)
            selection.push_back(chain.Target());
        SearchRequest request;
        request.pattern = std::move(pattern);
        request.workers = workers_;
        std::string error;
        const bool started = engine_.OnFindFrom(request, selection, error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    bool WaitUntilIdle() {
        return engine_.WaitUntilIdleFor(static_cast<int>(WaitLimit.count() * 1000));
    }

    TempTree tree_;
    test::LocalDocument local_;
    HookSink sink_; // outlives the engine, whose workers report to it
    SearchEngine engine_{local_.document};
    std::vector<NodeChain> chains_; // the selection
    int workers_ = 5;
};

TEST_F(Engine, WithoutWorkersTheSearchRunsBeforeFindFromReturns) {
    workers_ = 0;
    ASSERT_TRUE(Start({"small", "other"}));

    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_TRUE(engine_.SearchIdle());
    EXPECT_FALSE(engine_.Searching());
    EXPECT_EQ(engine_.Queue().Size(), 0u);
    EXPECT_EQ(
        sink_.paths.Sorted(),
        (std::vector<std::string>{tree_.Path("other/o.txt"), tree_.Path("small/s1.txt"),
                                  tree_.Path("small/s2.txt"), tree_.Path("small/sub/s3.txt")}));
    for (const std::thread::id id : sink_.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Engine, CompleteIsShownOnlyAfterTheLastBusyWorker) {
    workers_ = 5; // more workers than start nodes
    std::atomic<int> completions{0};
    std::atomic<size_t> reportedAtCompletion{0};
    engine_.onStatusChanged = [&] {
        if (engine_.StatusText() == "Search complete") {
            ++completions;
            reportedAtCompletion = sink_.paths.Count();
        }
    };
    ASSERT_TRUE(Start({"many", "small"}));
    ASSERT_TRUE(WaitUntilIdle());

    EXPECT_EQ(sink_.paths.Count(), FoldersPerTree + 3u);
    EXPECT_EQ(reportedAtCompletion, FoldersPerTree + 3u);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
}

TEST_F(Engine, AnEmptySelectionEndsAtOnce) {
    for (int threads : {0, 3}) {
        workers_ = threads;
        ASSERT_TRUE(Start({}));
        ASSERT_TRUE(WaitUntilIdle()) << threads << " threads";
        EXPECT_EQ(engine_.StatusText(), "Search complete");
        EXPECT_EQ(sink_.paths.Count(), 0u);
    }
}

TEST_F(Engine, ASecondSearchStartsAfreshAfterTheFirst) {
    workers_ = 2;
    ASSERT_TRUE(Start({"small"}));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(engine_.Queue().Size(), 0u);
    ASSERT_TRUE(Start({"other"}, "o.*"));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(sink_.paths.Count(), 4u);
    EXPECT_EQ(sink_.CountUnder(tree_.Path("other/")), 1u);
    EXPECT_EQ(engine_.Queue().Size(), 0u);
}

// Each worker counts the folders it enters on its own; the counts add up over every worker and
// every run.
TEST_F(Engine, FoldersEnteredCountsTheFoldersOfEveryRun) {
    uint64_t expected = 0;
    for (int threads : {1, 3, 0}) {
        workers_ = threads;
        ASSERT_TRUE(Start({"many", "small"}));
        ASSERT_TRUE(WaitUntilIdle());
        expected += 1 + FoldersPerTree + 2; // "many" and its folders, "small" and "small/sub"
        EXPECT_EQ(engine_.FoldersEntered(), expected) << threads << " workers";
    }
}

// A folder selected with one of its own sub-folders (in either order) is walked once: the
// sub-folder is not queued again and its matches are reported once.
TEST_F(Engine, AFolderAndOneOfItsSubFoldersReportEachMatchOnce) {
    workers_ = 2;
    for (const std::vector<std::string>& starts :
         {std::vector<std::string>{"small", "small/sub"}, {"small/sub", "small"}}) {
        sink_.paths.Clear();
        ASSERT_TRUE(Start(starts));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(sink_.paths.Sorted(),
                  (std::vector<std::string>{tree_.Path("small/s1.txt"), tree_.Path("small/s2.txt"),
                                            tree_.Path("small/sub/s3.txt")}));
    }
}

// The search is paused from the walking thread at its first report, which comes from the
// first folder of "many": the worker then stops at the next folder it enters.
class PausedEngine : public Engine {
protected:
    ~PausedEngine() override {
        // A test that failed half-way must not leave workers reporting to a hook whose
        // members are gone.
        engine_.OnStopFinding();
        WaitUntilIdle();
    }

    void PauseAtFirstResult() {
        sink_.onResult = [this](const std::string&) {
            if (pausing_.exchange(true))
                return;
            engine_.OnPauseFinding();
            queueWhenPaused_ = engine_.Queue().Snapshot();
            foldersWhenPaused_ = engine_.FoldersEntered();
            paused_.Open();
        };
    }

    std::atomic<bool> pausing_{false}; // one worker pauses, however many report at once
    Latch paused_;
    std::vector<StartNodeView> queueWhenPaused_; // written before paused_ opens
    uint64_t foldersWhenPaused_ = 0;
};

class PauseResume : public PausedEngine, public testing::WithParamInterface<int> {};

TEST_P(PauseResume, PausedWorkersEnterNoFolderUntilResumed) {
    {
        const int threads = GetParam();
        workers_ = threads;
        PauseAtFirstResult();
        ASSERT_TRUE(Start({"many", "more"}));
        ASSERT_TRUE(paused_.WaitFor(WaitLimit));
        EXPECT_TRUE(engine_.Paused());

        // A worker that was past the pause check when the event was reset may still enter
        // that one folder, however long a busy machine keeps it from it; after that, nothing
        // moves.
        const uint64_t settled =
            test::SettledValue([this] { return engine_.FoldersEntered(); }, 500ms);
        const std::string status = engine_.StatusText();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(engine_.FoldersEntered(), settled);
        EXPECT_EQ(engine_.StatusText(), status);
        EXPECT_LE(settled, foldersWhenPaused_ + static_cast<uint64_t>(threads));
        EXPECT_TRUE(engine_.Searching());

        std::string error;
        EXPECT_FALSE(engine_.OnFindFrom(SearchRequest{"*"}, {}, error));
        EXPECT_FALSE(error.empty());

        engine_.OnPauseFinding(); // resume
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(sink_.paths.Count(), 2u * FoldersPerTree);
        EXPECT_EQ(engine_.StatusText(), "Search complete");
        EXPECT_FALSE(engine_.Paused());
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, PauseResume, testing::Values(1, 3));

// A worker holds the paths it finds for a while before handing them on, but not while it rests:
// what it found before the pause reaches the sink while the run stays paused.
TEST_F(PausedEngine, AWorkerComingToRestHandsOnThePathsItHolds) {
    workers_ = 1;
    sink_.pathsOnly = true;
    auto entered = std::make_shared<std::atomic<int>>(0);
    auto found = std::make_shared<Latch>();
    // Paused as it enters the second folder of "many", when the first one's match is found.
    engine_.onStatusChanged = [this, entered] {
        if (engine_.StatusText().starts_with(tree_.Path("many/d")) && ++*entered == 2) {
            engine_.OnPauseFinding();
            paused_.Open();
        }
    };
    sink_.onResult = [found](const std::string&) { found->Open(); };
    ASSERT_TRUE(Start({"many"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));
    ASSERT_TRUE(found->WaitFor(WaitLimit));
    EXPECT_TRUE(engine_.Paused());
    EXPECT_EQ(sink_.paths.Count(), 1u);

    engine_.OnPauseFinding(); // resume
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(sink_.paths.Count(), static_cast<size_t>(FoldersPerTree));
}

TEST_F(PausedEngine, StopWhilePausedEndsTheSearchAndLeavesTheRestUnsearched) {
    workers_ = 1;
    PauseAtFirstResult();
    ASSERT_TRUE(Start({"many", "small", "other"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));

    ASSERT_EQ(queueWhenPaused_.size(), 3u);
    EXPECT_EQ(queueWhenPaused_[0].status, StartNodeStatus::Searching);
    EXPECT_EQ(queueWhenPaused_[0].workerIndex, 0);
    EXPECT_NE(queueWhenPaused_[0].threadId, -1);
    EXPECT_EQ(queueWhenPaused_[0].path, tree_.Path("many/"));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(queueWhenPaused_[i].status, StartNodeStatus::Unsearched);
        EXPECT_EQ(queueWhenPaused_[i].threadId, -1);
        EXPECT_EQ(queueWhenPaused_[i].workerIndex, -1);
    }

    engine_.OnStopFinding();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(sink_.paths.Count(), 1u); // each folder of "many" holds one match
    EXPECT_EQ(sink_.CountUnder(tree_.Path("small/")), 0u);
    EXPECT_EQ(sink_.CountUnder(tree_.Path("other/")), 0u);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
    EXPECT_FALSE(engine_.Paused());
    // The summary says the run was stopped, with what it had found.
    const RunSummary stopped = engine_.LastRun();
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.diskUsage);
    EXPECT_EQ(stopped.files, 1u);

    // The next run starts its own summary.
    pausing_ = true; // no pause this time
    ASSERT_TRUE(Start({"small"}));
    ASSERT_TRUE(WaitUntilIdle());
    const RunSummary complete = engine_.LastRun();
    EXPECT_FALSE(complete.stopped);
    EXPECT_EQ(complete.files, 3u);
    EXPECT_EQ(complete.skipped, 0u);
}

TEST_F(PausedEngine, PassThisNodeEndsOnlyThatStartNode) {
    workers_ = 1;
    PauseAtFirstResult();
    ASSERT_TRUE(Start({"many", "small"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));

    engine_.PassThisNode(1); // not being searched: nothing happens
    engine_.PassThisNode(0);
    engine_.OnPauseFinding(); // resume
    ASSERT_TRUE(WaitUntilIdle());

    EXPECT_EQ(sink_.CountUnder(tree_.Path("many/")), 1u);
    EXPECT_EQ(sink_.CountUnder(tree_.Path("small/")), 3u);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
}

// One start node far larger than the others ("wide": 16 folders of 16 folders, one match in
// each) and the small ones.
class SharedStartNode : public PausedEngine {
protected:
    static constexpr size_t WideMatches = 16 * 16;

    SharedStartNode() {
        tree_.Folder("wide");
        for (int i = 0; i < 16; ++i) {
            const std::string outer = "wide/a" + std::to_string(i);
            tree_.Folder(outer);
            for (int j = 0; j < 16; ++j) {
                const std::string inner = outer + "/b" + std::to_string(j);
                tree_.Folder(inner).File(inner + "/f.txt").File(inner + "/g.doc");
            }
        }
    }

    // Holds the first worker at the first folder it enters until idle workers wait for work,
    // so that its walk has someone to give folders to from its first listing on.
    void HoldFirstFolderUntilIdle(int idle) {
        const std::thread::id caller = std::this_thread::get_id();
        engine_.onStatusChanged = [this, caller, idle] {
            if (std::this_thread::get_id() == caller || holding_.exchange(true))
                return;
            const auto end = std::chrono::steady_clock::now() + WaitLimit;
            while (engine_.Queue().IdleWorkers() < idle && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(1ms);
        };
    }

    // Runs action once, from the walking thread, at the first match below "wide" reported
    // while several workers walk below it.
    void AtFirstSharedResult(std::function<void()> action) {
        sink_.onResult = [this, action = std::move(action)](const std::string& path) {
            if (!path.starts_with(tree_.Path("wide/")) ||
                engine_.Queue().Snapshot()[0].workers < 2 || pausing_.exchange(true))
                return;
            queueWhenPaused_ = engine_.Queue().Snapshot();
            action();
            paused_.Open();
        };
    }

    std::atomic<bool> holding_{false};
};

TEST_F(SharedStartNode, EveryWorkerHelpsWithOneStartNodeAndFindsWhatOneWalkFinds) {
    workers_ = 0;
    ASSERT_TRUE(Start({"wide"}));
    const std::vector<std::string> alone = sink_.paths.Sorted();
    ASSERT_EQ(alone.size(), WideMatches);
    const size_t reportsAlone = sink_.Threads().size();

    sink_.paths.Clear();
    workers_ = 4;
    HoldFirstFolderUntilIdle(3);
    ASSERT_TRUE(Start({"wide"}));
    ASSERT_TRUE(WaitUntilIdle());

    EXPECT_EQ(sink_.paths.Sorted(), alone);
    const std::vector<std::thread::id> threads = sink_.Threads();
    const std::set<std::thread::id> helpers(threads.begin() + static_cast<long>(reportsAlone),
                                            threads.end());
    EXPECT_GE(helpers.size(), 2u); // workers besides the first took folders of their own
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
}

TEST_F(SharedStartNode, PauseHoldsEveryWorkerOfTheNodeAndPassEndsThemAll) {
    workers_ = 3; // one takes "wide", one "small", the third helps with "wide"
    HoldFirstFolderUntilIdle(1);
    AtFirstSharedResult([this] {
        engine_.OnPauseFinding();
        foldersWhenPaused_ = engine_.FoldersEntered();
    });
    ASSERT_TRUE(Start({"wide", "small"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));
    EXPECT_GE(queueWhenPaused_[0].workers, 2);

    const uint64_t settled = test::SettledValue([this] { return engine_.FoldersEntered(); }, 500ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(engine_.FoldersEntered(), settled);
    EXPECT_LE(settled, foldersWhenPaused_ + 3u);

    engine_.PassThisNode(0);
    engine_.OnPauseFinding(); // resume
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_LT(sink_.CountUnder(tree_.Path("wide/")), WideMatches);
    EXPECT_EQ(sink_.CountUnder(tree_.Path("small/")), 3u);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
}

TEST_F(SharedStartNode, StopEndsEveryWorkerOfTheNodeAndWakesTheIdleOnes) {
    workers_ = 4;
    HoldFirstFolderUntilIdle(3);
    AtFirstSharedResult([this] { engine_.OnStopFinding(); });
    ASSERT_TRUE(Start({"wide"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_LT(sink_.paths.Count(), WideMatches);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
}

} // namespace
} // namespace quarrow
