#pragma once

#include "platform/FailureText.h"
#include "platform/ManualResetEvent.h"
#include "search/DiskUsageMeasure.h"
#include "search/FilePattern.h"
#include "search/PathBatch.h"
#include "search/ResultTree.h"
#include "search/StartNodeQueue.h"
#include "search/Walk.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class CQuarrowDoc;
class FolderLister;

// What the user asked for in the Find Files dialog, and on how many workers it runs (0: on
// the thread that starts it, which returns only when it has ended).
struct SearchRequest {
    std::string pattern;
    bool regularExpression = false;
    bool matchCase = false;
    bool expandOnFound = false;
    int workers = 5;
};

// A container a search or disk-usage run could not list, and why: in English words, and as
// a reason a window puts into its own.
struct SkippedPlace {
    std::string path;
    std::string reason;
    FailureReason why;
};

// What the status bar says about a search: a stage of it, or the folder a walk has entered.
// The engine keeps no words for the stages, so that each program shows them in its language.
enum class SearchPhase { Ready, Preparing, Starting, Walking, Complete };
struct SearchStatus {
    SearchPhase phase = SearchPhase::Ready;
    std::string folder; // the path entered, for Walking only; of a long one, "..." and its end
};

// How the last run ended, for each program to say in its own words.
struct RunSummary {
    bool diskUsage = false; // it measured disk usage rather than searched
    bool stopped = false;   // Stop Finding ended it before its work was done
    uint64_t files = 0;     // files it reported
    uint64_t bytes = 0;     // disk usage: the sizes of those files together
    uint64_t skipped = 0;   // places it could not list
};

// Receives every chain the walks report, on the walking thread (a worker, or the caller of a
// search with no workers). Must be thread-safe.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void AddSearchResult(ResultPathList list, bool expandOnFound) = 0;
    // Several chains of one worker at once, in the order found.
    virtual void AddSearchResults(std::vector<ResultPathList>& lists, bool expandOnFound) {
        for (ResultPathList& list : lists)
            AddSearchResult(std::move(list), expandOnFound);
    }
    // Whether the reported files must carry their size, times and attributes; reading them
    // costs a lookup per file.
    [[nodiscard]] virtual bool WantsFileDetails() const { return true; }
    // Whether the full paths of the files are all it needs: then, when the engine keeps no
    // result tree either, no chain is built per file and the paths come to AddPaths instead.
    [[nodiscard]] virtual bool WantsPathsOnly() const { return false; }
    // Full paths of files, several of one worker at once, in the order found.
    virtual void AddPaths(const PathBatch& paths) { (void)paths; }
};

// The search machinery the main window owns: the start-node queue, the worker threads and the
// search state. Every worker helps: one takes each start node, and while no start node waits,
// idle workers walk containers the running walks give away. Windows and the command line call its
// operations and read what it publishes (status text, flags); workers never wait for a window.
// Operations named On... run on the thread that owns the engine (the user-interface thread);
// notifications run on any thread and must only post work elsewhere.
class SearchEngine {
public:
    explicit SearchEngine(CQuarrowDoc& document);
    ~SearchEngine(); // stops a running search and waits for its workers
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // Starts a search from every selected node, in the order given, on the request's workers.
    // False, with the reason, when the pattern cannot be used or a search is already running;
    // nothing starts then.
    bool OnFindFrom(const SearchRequest& request, const std::vector<const ResourceNode*>& selection,
                    std::string& error);
    // Measures the disk usage below node: every file below it is inserted into the result tree
    // with its folders, sized as size says; a local file of several names (hard links) counts
    // once in the run, at the first name met, and its other names as empty. Runs on workers (0:
    // on the calling thread); Stop Finding ends it. False when a search is already running.
    bool OnDiskUsage(const ResourceNode& node, int workers,
                     DiskUsageSize size = DiskUsageSize::Apparent);
    // Ends the search: no further work is taken, every walk stops at its next node.
    void OnStopFinding();
    // Pauses or resumes the workers; they stop at the next container they enter.
    void OnPauseFinding();
    // Ends every walk below one start node that is being searched; their workers go on with
    // other work.
    void PassThisNode(int itemIndex);
    // Blocks until no search runs; with a limit, false when one still runs after it.
    void WaitUntilIdle();
    bool WaitUntilIdleFor(int milliseconds);

    [[nodiscard]] bool Paused() const { return !pauseEvent.IsSignalled(); }
    [[nodiscard]] bool Searching() const { return searching; }
    [[nodiscard]] bool SearchIdle() const { return searchIdle; }
    // What the search last published for the status bar.
    [[nodiscard]] SearchStatus Status() const;
    // The same in English words: "Ready", "Prepare data to search", "Search starting", the
    // folder entered, "Search complete".
    [[nodiscard]] std::string StatusText() const;
    [[nodiscard]] static std::string EnglishText(const SearchStatus& status);
    // The places the last run could not list, in the order they were met (the first
    // MaxSkippedPlaces of them; SkippedCount counts them all).
    [[nodiscard]] std::vector<SkippedPlace> SkippedPlaces() const;
    [[nodiscard]] uint64_t SkippedCount() const { return skippedCount_; }
    // The current run so far, or the last one once it has ended.
    [[nodiscard]] RunSummary LastRun() const;
    static constexpr size_t MaxSkippedPlaces = 10000;
    [[nodiscard]] StartNodeQueue& Queue() { return queue_; }
    // The merged results of every run since the tree was last emptied.
    [[nodiscard]] ResultTree& Results() { return results_; }
    // Containers entered and files reported since the engine was made.
    [[nodiscard]] uint64_t FoldersEntered() const;
    [[nodiscard]] uint64_t FilesReported() const { return filesReported_; }

    // Reports also go to sink; with keepResults off they go only there.
    void SetResultSink(ResultSink* sink, bool keepResults = true) {
        sink_ = sink;
        keepResults_ = keepResults;
    }
    // The runs that start from now on list folders, drives and shares through lister (the
    // catalog's), or directly when it is null. Not owned; it outlives those runs.
    void SetFolderLister(FolderLister* lister) { lister_ = lister; }
    // Called, on any thread, when the status text changes and when a search has ended.
    std::function<void()> onStatusChanged;
    std::function<void()> onSearchFinished;
    // Called, on the walking thread, for every place a run could not list.
    std::function<void(const SkippedPlace&)> onSkipped;

private:
    // The reporter of one worker: gathers its results and hands them on in batches.
    class WorkerReporter;
    // The folder one worker entered last, for the status bar.
    struct WorkerStatus;

    void StartRun(const std::vector<const ResourceNode*>& selection, bool expand, int workers);
    void WorkerProc(int32_t index);
    void OnWorkerFinished();
    void EndSearch();
    void SetStatus(SearchPhase phase, std::string folder = {});
    void JoinFinishedThreads();
    // What the workers' reporters hand on, on the walking threads.
    void HandOn(std::vector<ResultPathList>& lists);
    void HandOn(PathBatch& paths);
    void EnterFolder(WorkerStatus& worker, const std::string& path);
    void AddSkippedPlace(const std::string& path, int error);

    CQuarrowDoc& document_;
    StartNodeQueue queue_;
    ResultTree results_;
    ResultSink* sink_ = nullptr;     // not owned
    FolderLister* lister_ = nullptr; // not owned
    bool keepResults_ = true;
    bool diskUsageRun_ = false; // the current run measures disk usage
    // How the current disk-usage run sizes files; written before its workers start.
    DiskUsageMeasure measure_;
    LinkedFiles linkedFiles_; // the current disk-usage run's, emptied at its start
    // The current search's pattern, compiled once and read by every worker.
    std::unique_ptr<FilePattern> pattern_;
    // What reports carry; written before the workers start, then only read.
    bool fileDetails_ = true;
    bool pathsOnly_ = false;
    std::atomic<bool> searching{false};
    std::atomic<bool> searchIdle{true};
    std::atomic<bool> expandOnFound{false};
    ManualResetEvent pauseEvent{"PauseEvent"};
    std::atomic<uint64_t> filesReported_{0};
    uint64_t runFirstFile_ = 0;              // filesReported_ when the current run started
    std::atomic<uint64_t> runBytes_{0};      // disk usage: the sizes reported in the current run
    std::atomic<bool> stopRequested_{false}; // Stop Finding was asked during the current run

    std::mutex workersLock_;           // guards workersLeft_ and threads_
    int workersLeft_ = 0;              // workers of the current run that have not finished
    std::vector<std::thread> threads_; // joined before the next search and at destruction

    // Guards status_, statusStamp_, foldersEntered_ and workerStatus_ (not what each element
    // holds).
    mutable std::mutex statusLock_;
    SearchStatus status_;
    int64_t statusStamp_ = 0;     // when status_ was written, as WorkerStatus::stamp counts
    uint64_t foldersEntered_ = 0; // by the workers of the runs before the current one
    // One for each worker of the current run, made before it starts: each worker counts the
    // folders it enters and says where it is in its own, so that workers entering folders side
    // by side never wait for each other nor write to memory the other reads. The status is the
    // one written last, this or status_.
    std::vector<std::unique_ptr<WorkerStatus>> workerStatus_;
    mutable std::mutex skippedLock_; // guards skipped_
    std::vector<SkippedPlace> skipped_;
    std::atomic<uint64_t> skippedCount_{0};
    std::mutex idleLock_; // with idle_, lets WaitUntilIdle sleep until the end of a search
    std::condition_variable idle_;
};

} // namespace quarrow
