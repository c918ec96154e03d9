#include "search/SearchEngine.h"

#include "platform/DirectoryListing.h"
#include "platform/FailureText.h"
#include "platform/NetworkServices.h"
#include "resources/QuarrowDoc.h"
#include "search/OverlappingStarts.h"
#include "search/SearchVisitors.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace quarrow {
namespace {

// Workers run a little below normal priority so that the window stays responsive.
constexpr int WorkerNiceness = 5;

// A worker's reports not yet handed on. Chains go on as a batch at every container the worker
// enters, so that what was found in the folders before reaches the tree before the next one is
// listed, and every ReportBatch files. Paths alone, which no window shows as they come, go on
// in pieces of PathBatchBytes (what a sink writes at once), at the next container entered once
// the first of them has waited HeldTime or when that container is on the network, whose listing
// may take long, and before the worker rests for a pause. Both go on at the end of each task.
// So a sink that writes paths is called about once per piece rather than once per folder:
// workers walking side by side through small folders would otherwise queue for it at nearly
// every folder.
constexpr size_t ReportBatch = 256;
constexpr size_t PathBatchBytes = 64 * 1024;
constexpr std::chrono::milliseconds HeldTime{20};

// Time stamps that order the status writes of every thread.
int64_t StatusStamp() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

struct SearchEngine::WorkerStatus {
    alignas(64) std::atomic<uint64_t> folders{0}; // apart from the other workers' in memory
    std::mutex lock;                              // guards folder and stamp
    std::string folder;                           // as SearchStatus::folder
    int64_t stamp = 0;                            // 0: the worker has entered no folder in this run
};

// Made by a worker for the walks it runs, and used on its thread only: what it gathers needs
// no lock until it is handed on to the engine, which takes the result tree's lock once a batch.
class SearchEngine::WorkerReporter : public WalkReporter {
public:
    WorkerReporter(SearchEngine& engine, WorkerStatus& status) : engine_(engine), status_(status) {
        lists_.reserve(ReportBatch);
    }
    ~WorkerReporter() override { HandOn(); }
    WorkerReporter(const WorkerReporter&) = delete;
    WorkerReporter& operator=(const WorkerReporter&) = delete;

    [[nodiscard]] bool WantsFileDetails() const override { return engine_.fileDetails_; }
    [[nodiscard]] bool WantsPathsOnly() const override { return engine_.pathsOnly_; }

    void Entering(const std::string& path) override {
        if (!lists_.empty() || (!paths_.Empty() && (path.starts_with("//") ||
                                                    Clock::now() - pathsHeldSince_ >= HeldTime)))
            HandOn();
        engine_.EnterFolder(status_, path);
    }
    // A paused run shows everything it found before it came to rest. A pause that begins
    // after the check takes effect at the next container.
    void WaitWhilePaused() override {
        if (engine_.pauseEvent.IsSignalled())
            return;
        HandOn();
        engine_.pauseEvent.Wait();
    }
    void Found(ResultPathList list) override {
        lists_.push_back(std::move(list));
        if (lists_.size() >= ReportBatch)
            engine_.HandOn(lists_);
    }
    void FoundPath(const std::string& folder, std::string_view name) override {
        if (paths_.Empty())
            pathsHeldSince_ = Clock::now();
        paths_.Add(folder, name);
        if (paths_.Bytes() >= PathBatchBytes)
            engine_.HandOn(paths_);
    }
    void Skipped(const std::string& path, int error) override {
        engine_.AddSkippedPlace(path, error);
    }

    // Hands on everything gathered; a worker calls it at the end of each task.
    void HandOn() {
        engine_.HandOn(lists_);
        engine_.HandOn(paths_);
    }

private:
    using Clock = std::chrono::steady_clock;

    SearchEngine& engine_;
    WorkerStatus& status_;
    std::vector<ResultPathList> lists_; // found, not yet handed on
    PathBatch paths_;                   // the same, for a run that wants paths only
    Clock::time_point pathsHeldSince_;  // when the first path paths_ holds was found
};

SearchEngine::SearchEngine(CQuarrowDoc& document) : document_(document) {
}

SearchEngine::~SearchEngine() {
    OnStopFinding();
    WaitUntilIdle();
    std::lock_guard guard(workersLock_);
    for (std::thread& thread : threads_)
        thread.join();
}

SearchStatus SearchEngine::Status() const {
    std::lock_guard guard(statusLock_);
    SearchStatus status = status_;
    int64_t stamp = statusStamp_;
    for (const auto& worker : workerStatus_) {
        std::lock_guard workerGuard(worker->lock);
        if (worker->stamp > stamp) {
            stamp = worker->stamp;
            status.phase = SearchPhase::Walking;
            status.folder = worker->folder;
        }
    }
    return status;
}

std::string SearchEngine::StatusText() const {
    return EnglishText(Status());
}

std::string SearchEngine::EnglishText(const SearchStatus& status) {
    switch (status.phase) {
    case SearchPhase::Ready:
        return "Ready";
    case SearchPhase::Preparing:
        return "Prepare data to search";
    case SearchPhase::Starting:
        return "Search starting";
    case SearchPhase::Walking:
        return status.folder;
    case SearchPhase::Complete:
        return "Search complete";
    }
    return {};
}

void SearchEngine::SetStatus(SearchPhase phase, std::string folder) {
    {
        std::lock_guard guard(statusLock_);
        status_.phase = phase;
        status_.folder = std::move(folder);
        statusStamp_ = StatusStamp();
    }
    if (onStatusChanged)
        onStatusChanged();
}

void SearchEngine::JoinFinishedThreads() {
    std::vector<std::thread> finished;
    {
        std::lock_guard guard(workersLock_);
        finished.swap(threads_);
    }
    for (std::thread& thread : finished)
        thread.join();
}

bool SearchEngine::OnFindFrom(const SearchRequest& request,
                              const std::vector<const ResourceNode*>& selection,
                              std::string& error) {
    if (!searchIdle) {
        error = "a search is already running";
        return false;
    }
    JoinFinishedThreads(); // no worker of the last run still reads its pattern
    // Compiled once here, so that the user learns why a pattern cannot be used before any
    // worker starts, and shared by all of them.
    auto pattern = std::make_unique<FilePattern>();
    if (!pattern->CompilePattern(request.pattern, request.regularExpression, request.matchCase,
                                 error))
        return false;
    pattern_ = std::move(pattern);
    diskUsageRun_ = false;
    SetStatus(SearchPhase::Preparing);
    StartRun(selection, request.expandOnFound, request.workers);
    return true;
}

bool SearchEngine::OnDiskUsage(const ResourceNode& node, int workers, DiskUsageSize size) {
    if (!searchIdle)
        return false;
    JoinFinishedThreads(); // no worker of the last run still reads the measure
    diskUsageRun_ = true;
    linkedFiles_.Clear();
    measure_ = DiskUsageMeasure{size, &linkedFiles_};
    // A local file measured by itself comes with the size its chain was made with, never
    // listed: it counts its allocated space here.
    if (size == DiskUsageSize::Allocated && node.kind == NodeKind::File &&
        node.path.starts_with('/') && !node.path.starts_with("//")) {
        ResourceNode file = node;
        DirectoryEntry entry;
        int error = 0;
        if (StatPath(node.path, entry, error))
            file.size = entry.allocated;
        StartRun({&file}, false, workers); // the queue keeps its own copy
        return true;
    }
    StartRun({&node}, false, workers);
    return true;
}

void SearchEngine::StartRun(const std::vector<const ResourceNode*>& selection, bool expand,
                            int workerCount) {
    for (const ResourceNode* node : WithoutOverlaps(selection))
        queue_.Add(*node);
    results_.BeginRun();
    expandOnFound = expand;
    fileDetails_ = keepResults_ || (sink_ != nullptr && sink_->WantsFileDetails());
    pathsOnly_ = !keepResults_ && sink_ != nullptr && sink_->WantsPathsOnly();
    // A search that ended while paused left the event reset; a new one starts running.
    pauseEvent.Signal();
    runFirstFile_ = filesReported_;
    runBytes_ = 0;
    stopRequested_ = false;
    searching = true;
    searchIdle = false;
    {
        std::lock_guard guard(skippedLock_);
        skipped_.clear();
        skippedCount_ = 0;
    }
    queue_.Begin();
    {
        std::lock_guard guard(statusLock_);
        for (const auto& worker : workerStatus_)
            foldersEntered_ += worker->folders;
        workerStatus_.clear();
        for (int i = 0; i < std::max(workerCount, 1); ++i)
            workerStatus_.push_back(std::make_unique<WorkerStatus>());
    }
    if (!diskUsageRun_)
        SetStatus(SearchPhase::Starting);

    if (workerCount <= 0) {
        {
            std::lock_guard guard(workersLock_);
            workersLeft_ = 1;
        }
        WorkerProc(0);
        return;
    }
    int started = 0;
    {
        // Held while starting, so that no worker can finish before every worker that starts
        // is counted: exactly one finishing worker then sees none left.
        std::lock_guard guard(workersLock_);
        for (int i = 0; i < workerCount; ++i) {
            try {
                threads_.emplace_back([this, i] {
                    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                                getpriority(PRIO_PROCESS, 0) + WorkerNiceness);
                    WorkerProc(i);
                });
            } catch (const std::system_error&) {
                break; // the search runs with fewer workers
            }
            ++started;
        }
        workersLeft_ = started;
    }
    if (started == 0)
        EndSearch(); // no worker will ever finish, so the search ends here
}

void SearchEngine::WorkerProc(int32_t index) {
    const int32_t systemId = static_cast<int32_t>(gettid());
    std::unique_ptr<WalkVisitor> visitor;
    if (diskUsageRun_)
        visitor = std::make_unique<DiskUsageVisitor>(measure_);
    else
        visitor = std::make_unique<NameMatchVisitor>(*pattern_);
    {
        WorkerReporter reporter(*this, *workerStatus_[index]);
        // Ends: every task is handed out once, and Take returns nothing once the run is
        // stopped or no work is left.
        while (std::optional<WalkTask> task = queue_.Take(systemId, index)) {
            Walk walk(document_, *visitor, reporter, queue_.ShareOf(task->index), lister_);
            if (task->start != nullptr)
                walk.Run(std::make_unique<ResourceNode>(*task->start));
            else
                walk.Run(std::move(task->folder));
            reporter.HandOn();
            queue_.Finish(task->index);
        }
    }
    OnWorkerFinished();
}

void SearchEngine::OnWorkerFinished() {
    bool last = false;
    {
        std::lock_guard guard(workersLock_);
        last = --workersLeft_ == 0;
    }
    if (last)
        EndSearch();
}

void SearchEngine::EndSearch() {
    queue_.Clear();
    // Disk usage leaves the last folder it entered in the status bar.
    if (!diskUsageRun_)
        SetStatus(SearchPhase::Complete);
    // A search that ends while paused must not leave a later run waiting for the event.
    pauseEvent.Signal();
    {
        std::lock_guard guard(idleLock_);
        searchIdle = true;
        searching = false;
    }
    idle_.notify_all();
    if (onSearchFinished)
        onSearchFinished();
}

RunSummary SearchEngine::LastRun() const {
    RunSummary summary;
    summary.diskUsage = diskUsageRun_;
    summary.stopped = stopRequested_;
    summary.files = filesReported_ - runFirstFile_;
    summary.bytes = runBytes_;
    summary.skipped = skippedCount_;
    return summary;
}

void SearchEngine::OnStopFinding() {
    if (!searchIdle)
        stopRequested_ = true;
    queue_.Stop();
    pauseEvent.Signal();
}

void SearchEngine::OnPauseFinding() {
    if (pauseEvent.IsSignalled())
        pauseEvent.Reset();
    else
        pauseEvent.Signal();
}

void SearchEngine::PassThisNode(int itemIndex) {
    queue_.Pass(itemIndex);
}

void SearchEngine::WaitUntilIdle() {
    std::unique_lock guard(idleLock_);
    idle_.wait(guard, [this] { return searchIdle.load(); });
}

bool SearchEngine::WaitUntilIdleFor(int milliseconds) {
    std::unique_lock guard(idleLock_);
    return idle_.wait_for(guard, std::chrono::milliseconds(milliseconds),
                          [this] { return searchIdle.load(); });
}

uint64_t SearchEngine::FoldersEntered() const {
    std::lock_guard guard(statusLock_);
    uint64_t folders = foldersEntered_;
    for (const auto& worker : workerStatus_)
        folders += worker->folders;
    return folders;
}

void SearchEngine::EnterFolder(WorkerStatus& worker, const std::string& path) {
    // Only this worker writes its count.
    worker.folders.store(worker.folders.load(std::memory_order_relaxed) + 1,
                         std::memory_order_relaxed);
    // No status line shows more than the end of a path this long; copying a deep chain's whole
    // path at every folder would cost time that grows with the square of its depth.
    constexpr size_t MaxShown = 4096;
    std::string_view shown = path;
    if (path.size() > MaxShown) {
        size_t from = path.size() - MaxShown;
        while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xc0) == 0x80)
            ++from; // a character's first byte
        shown = shown.substr(from);
    }
    {
        // Copied into the text already there: a folder entered allocates nothing here.
        std::lock_guard guard(worker.lock);
        worker.folder.assign(shown.size() < path.size() ? "..." : "");
        worker.folder.append(shown);
        worker.stamp = StatusStamp();
    }
    if (onStatusChanged)
        onStatusChanged();
}

void SearchEngine::AddSkippedPlace(const std::string& path, int error) {
    SkippedPlace place;
    place.path = path;
    place.why = ReasonOf(error, path, document_.Network().TimeoutSeconds());
    place.reason = FailureText(place.why);
    {
        std::lock_guard guard(skippedLock_);
        if (skipped_.size() < MaxSkippedPlaces)
            skipped_.push_back(place);
        ++skippedCount_;
    }
    if (onSkipped)
        onSkipped(place);
}

std::vector<SkippedPlace> SearchEngine::SkippedPlaces() const {
    std::lock_guard guard(skippedLock_);
    return skipped_;
}

void SearchEngine::HandOn(std::vector<ResultPathList>& lists) {
    if (lists.empty())
        return;
    filesReported_ += lists.size();
    if (diskUsageRun_) {
        uint64_t bytes = 0;
        for (const ResultPathList& list : lists)
            bytes += list.Front().size;
        runBytes_ += bytes;
    }
    if (keepResults_)
        results_.AddSearchResults(lists, expandOnFound);
    if (sink_ != nullptr)
        sink_->AddSearchResults(lists, expandOnFound);
    lists.clear();
}

void SearchEngine::HandOn(PathBatch& paths) {
    if (paths.Empty())
        return;
    filesReported_ += paths.Size();
    sink_->AddPaths(paths); // only a run whose sink asked for paths gathers them
    paths.Clear();
}

} // namespace quarrow
