#include "EngineRun.h"
#include "support/TempTree.h"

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
        // that one folder; after that, nothing moves.
        std::this_thread::sleep_for(200ms);
        const uint64_t settled = engine_.FoldersEntered();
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

TEST_F(PausedEngine, StopWhilePausedEndsTheSearchAndLeavesTheRestUnsearched) {
    workers_ = 1;
    PauseAtFirstResult();
    ASSERT_TRUE(Start({"many", "small", "other"}));
    ASSERT_TRUE(paused_.WaitFor(WaitLimit));

    ASSERT_EQ(queueWhenPaused_.size(), 3u);
    EXPECT_EQ(queueWhenPaused_[0].status, StartNodeStatus::Searching);
    EXPECT_EQ(queueWhenPaused_[0].threadIndex, 0);
    EXPECT_NE(queueWhenPaused_[0].threadId, -1);
    EXPECT_EQ(queueWhenPaused_[0].path, tree_.Path("many/"));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(queueWhenPaused_[i].status, StartNodeStatus::Unsearched);
        EXPECT_EQ(queueWhenPaused_[i].threadId, -1);
        EXPECT_EQ(queueWhenPaused_[i].threadIndex, -1);
    }

    engine_.OnStopFinding();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(sink_.paths.Count(), 1u); // each folder of "many" holds one match
    EXPECT_EQ(sink_.CountUnder(tree_.Path("small/")), 0u);
    EXPECT_EQ(sink_.CountUnder(tree_.Path("other/")), 0u);
    EXPECT_EQ(engine_.StatusText(), "Search complete");
    EXPECT_EQ(engine_.Queue().Size(), 0u);
    EXPECT_FALSE(engine_.Paused());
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

} // namespace
} // namespace quarrow
