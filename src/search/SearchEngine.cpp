#include "search/SearchEngine.h"

#include "platform/FailureText.h"
#include "platform/NetworkServices.h"
#include "resources/QuarrowDoc.h"
#include "search/OverlappingStarts.h"
#include "search/SearchVisitors.h"

#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace quarrow {
namespace {

// Workers run a little below normal priority so that the window stays responsive.
constexpr int WorkerNiceness = 5;

// A worker's reports not yet handed on. They go on as a batch at every container the worker
// enters, at the end of each task, and every ReportBatch files, so that the result tree's lock
// and the sink's are taken about once per folder rather than once per file.
constexpr size_t ReportBatch = 256;

} // namespace

struct SearchEngine::WorkerReports {
    std::vector<ResultPathList> lists;
    PathBatch paths;
};

thread_local SearchEngine::WorkerReports* SearchEngine::workerReports = nullptr;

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
    return status_;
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
    if (!pattern->Compile(ExpressionForPattern(request.pattern, request.regularExpression),
                          request.matchCase, error))
        return false;
    pattern_ = std::move(pattern);
    diskUsageRun_ = false;
    SetStatus(SearchPhase::Preparing);
    StartRun(selection, request.expandOnFound, request.workers);
    return true;
}

bool SearchEngine::OnDiskUsage(const ResourceNode& node, int workers) {
    if (!searchIdle)
        return false;
    JoinFinishedThreads();
    diskUsageRun_ = true;
    StartRun({&node}, false, workers);
    return true;
}

void SearchEngine::StartRun(const std::vector<const ResourceNode*>& selection, bool expand,
                            int workerCount) {
    for (const ResourceNode* node : WithoutOverlaps(selection))
        queue_.Add(*node);
    results_.BeginRun();
    expandOnFound = expand;
    output_ = WalkOutput{&SearchEngine::AddSearchResult, &SearchEngine::ShowSearchStatus,
                         &SearchEngine::AddSkippedPlace, this,
                         keepResults_ || (sink_ != nullptr && sink_->WantsFileDetails())};
    if (!keepResults_ && sink_ != nullptr && sink_->WantsPathsOnly())
        output_.foundPath = &SearchEngine::AddFoundPath;
    // A search that ended while paused left the event reset; a new one starts running.
    pauseEvent.Signal();
    searching = true;
    searchIdle = false;
    {
        std::lock_guard guard(skippedLock_);
        skipped_.clear();
        skippedCount_ = 0;
    }
    queue_.Begin();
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
        visitor = std::make_unique<DiskUsageVisitor>();
    else
        visitor = std::make_unique<NameMatchVisitor>(*pattern_);
    WorkerReports reports;
    reports.lists.reserve(ReportBatch);
    workerReports = &reports;
    // Ends: every task is handed out once, and Take returns nothing once the run is stopped
    // or no work is left.
    while (std::optional<WalkTask> task = queue_.Take(systemId, index)) {
        Walk walk(document_, *visitor, output_, queue_.ShareOf(task->index));
        if (task->start != nullptr)
            walk.Run(std::make_unique<ResourceNode>(*task->start));
        else
            walk.Run(std::move(task->folder));
        HandOn(reports);
        queue_.Finish(task->index);
    }
    workerReports = nullptr;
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

void SearchEngine::OnStopFinding() {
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

void SearchEngine::ShowSearchStatus(const std::string& path, void* owner) {
    auto* engine = static_cast<SearchEngine*>(owner);
    if (workerReports != nullptr)
        engine->HandOn(*workerReports);
    engine->pauseEvent.Wait(); // a paused worker waits here, holding no lock
    ++engine->foldersEntered_;
    engine->SetStatus(SearchPhase::Walking, path);
}

void SearchEngine::AddSkippedPlace(const std::string& path, int error, void* owner) {
    auto* engine = static_cast<SearchEngine*>(owner);
    SkippedPlace place;
    place.path = path;
    place.why = ReasonOf(error, path, engine->document_.Network().TimeoutSeconds());
    place.reason = FailureText(place.why);
    {
        std::lock_guard guard(engine->skippedLock_);
        if (engine->skipped_.size() < MaxSkippedPlaces)
            engine->skipped_.push_back(place);
        ++engine->skippedCount_;
    }
    if (engine->onSkipped)
        engine->onSkipped(place);
}

std::vector<SkippedPlace> SearchEngine::SkippedPlaces() const {
    std::lock_guard guard(skippedLock_);
    return skipped_;
}

void SearchEngine::AddSearchResult(ResultPathList list, void* owner) {
    auto* engine = static_cast<SearchEngine*>(owner);
    if (workerReports != nullptr) {
        workerReports->lists.push_back(std::move(list));
        if (workerReports->lists.size() >= ReportBatch)
            engine->HandOn(*workerReports);
        return;
    }
    ++engine->filesReported_;
    if (engine->keepResults_)
        engine->results_.AddSearchResult(list, engine->expandOnFound);
    if (engine->sink_ != nullptr)
        engine->sink_->AddSearchResult(std::move(list), engine->expandOnFound);
}

void SearchEngine::AddFoundPath(const std::string& folder, const std::string& name, void* owner) {
    auto* engine = static_cast<SearchEngine*>(owner);
    WorkerReports single;
    WorkerReports& reports = workerReports != nullptr ? *workerReports : single;
    reports.paths.Add(folder, name);
    if (&reports == &single || reports.paths.Size() >= ReportBatch)
        engine->HandOn(reports);
}

void SearchEngine::HandOn(WorkerReports& reports) {
    if (!reports.lists.empty()) {
        filesReported_ += reports.lists.size();
        if (keepResults_)
            results_.AddSearchResults(reports.lists, expandOnFound);
        if (sink_ != nullptr)
            sink_->AddSearchResults(reports.lists, expandOnFound);
        reports.lists.clear();
    }
    if (!reports.paths.Empty()) {
        filesReported_ += reports.paths.Size();
        sink_->AddPaths(reports.paths); // only a sink that asked for paths gets them
        reports.paths.Clear();
    }
}

} // namespace quarrow
