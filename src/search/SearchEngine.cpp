#include "search/SearchEngine.h"

#include "platform/FailureText.h"
#include "platform/NetworkServices.h"
#include "resources/QuarrowDoc.h"
#include "search/OverlappingStarts.h"

#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace quarrow {
namespace {

// Workers run a little below normal priority so that the window stays responsive.
constexpr int WorkerNiceness = 5;

} // namespace

SearchEngine::SearchEngine(CQuarrowDoc& document) : document_(document) {
}

SearchEngine::~SearchEngine() {
    OnStopFinding();
    WaitUntilIdle();
    std::lock_guard guard(workersLock_);
    for (std::thread& thread : threads_)
        thread.join();
}

std::string SearchEngine::StatusText() const {
    std::lock_guard guard(statusLock_);
    return statusText_;
}

void SearchEngine::SetStatus(std::string text) {
    {
        std::lock_guard guard(statusLock_);
        statusText_ = std::move(text);
    }
    if (onStatusChanged)
        onStatusChanged();
}

void SearchEngine::SetContinue(bool value) {
    std::lock_guard guard(queue_.frameLock());
    searchContinue = value;
}

std::unique_ptr<SearchContext> SearchEngine::NewWorkerContext(const SearchRequest& request,
                                                              int index) {
    auto context = std::make_unique<SearchContext>();
    context->Attach(&document_, &SearchEngine::AddSearchResult, this,
                    &SearchEngine::ShowSearchStatus);
    context->skipCallback = &SearchEngine::AddSkippedPlace;
    context->regularExpression = request.regularExpression;
    context->matchCase = request.matchCase;
    context->queue = &queue_;
    context->threadIndex = index;
    context->fileDetails = keepResults_ || (sink_ != nullptr && sink_->WantsFileDetails());
    return context;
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
    // The pattern is checked once here, so that the user learns why it cannot be used
    // before any worker starts.
    FilePattern check;
    if (!check.Compile(ExpressionForPattern(request.pattern, request.regularExpression),
                       request.matchCase, error))
        return false;
    return StartRun(request, selection, false, threadCount);
}

bool SearchEngine::OnDiskUsage(const ResourceNode& node) {
    if (!searchIdle)
        return false;
    return StartRun(SearchRequest{}, {&node}, true, threadCount > 0 ? 1 : 0);
}

bool SearchEngine::StartRun(const SearchRequest& request,
                            const std::vector<const ResourceNode*>& selection, bool diskUsage,
                            int workerCount) {
    JoinFinishedThreads();
    diskUsageRun_ = diskUsage;
    if (!diskUsage)
        SetStatus("Prepare data to search");
    for (const ResourceNode* node : WithoutOverlaps(selection))
        queue_.Add(*node);
    results_.BeginRun();
    queue_.patternText = request.pattern;
    expandOnFound = request.expandOnFound;
    // A search that ended while paused left the event reset; a new one starts running.
    pauseEvent.Signal();
    searching = true;
    searchIdle = false;
    {
        std::lock_guard guard(skippedLock_);
        skipped_.clear();
        skippedCount_ = 0;
    }
    SetContinue(true);
    if (!diskUsage)
        SetStatus("Search starting");

    if (workerCount <= 0) {
        std::unique_ptr<SearchContext> context = NewWorkerContext(request, 0);
        context->diskUsage = diskUsage;
        SearchContext* worker = context.get();
        {
            std::lock_guard guard(workersLock_);
            workers_[0] = std::move(context);
        }
        SearchThreadProc(worker);
        return true;
    }

    size_t started = 0;
    {
        // Held while starting, so that no worker can finish before every worker that starts
        // is registered: exactly one finishing worker then sees the map empty.
        std::lock_guard guard(workersLock_);
        for (int i = 0; i < workerCount; ++i) {
            std::unique_ptr<SearchContext> context = NewWorkerContext(request, i);
            context->diskUsage = diskUsage;
            SearchContext* worker = context.get();
            try {
                threads_.emplace_back([this, worker] {
                    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                                getpriority(PRIO_PROCESS, 0) + WorkerNiceness);
                    SearchThreadProc(worker);
                });
            } catch (const std::system_error&) {
                continue; // the search runs with fewer workers
            }
            workers_[i] = std::move(context);
            ++started;
        }
    }
    if (started == 0)
        EndSearch(); // no worker will ever finish, so the search ends here
    return true;
}

void SearchEngine::SearchThreadProc(SearchContext* context) {
    const int32_t systemId = static_cast<int32_t>(gettid());
    // Ends: every pass takes a new item, and the queue hands out each item once.
    for (;;) {
        const auto [node, index] = queue_.TakeNext();
        if (node == nullptr || !queue_.ShouldContinue())
            break;
        queue_.SetTaker(index, systemId, context->threadIndex);
        queue_.SetStatus(index, StartNodeStatus::Searching);
        if (context->diskUsage)
            context->RunDiskUsage(new ResourceNode(*node));
        else
            context->RunSearch(queue_.patternText, new ResourceNode(*node));
        queue_.SetStatus(index, StartNodeStatus::Done);
    }
    context->Stop();
    OnWorkerFinished(context->threadIndex);
}

void SearchEngine::OnWorkerFinished(int32_t key) {
    std::unique_ptr<SearchContext> finished;
    bool last = false;
    {
        std::lock_guard guard(workersLock_);
        if (const auto found = workers_.find(key); found != workers_.end()) {
            finished = std::move(found->second);
            workers_.erase(found);
        }
        last = workers_.empty();
    }
    if (last)
        EndSearch();
}

void SearchEngine::EndSearch() {
    queue_.Clear();
    // Disk usage leaves the last folder it entered in the status bar.
    if (!diskUsageRun_)
        SetStatus("Search complete");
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
    SetContinue(false);
    {
        std::lock_guard guard(workersLock_);
        for (auto& [key, context] : workers_)
            context->Stop();
    }
    pauseEvent.Signal();
}

void SearchEngine::OnPauseFinding() {
    if (pauseEvent.IsSignalled())
        pauseEvent.Reset();
    else
        pauseEvent.Signal();
}

void SearchEngine::PassThisNode(int itemIndex) {
    const int32_t worker = queue_.SearchingWorker(itemIndex);
    if (worker < 0)
        return;
    std::lock_guard guard(workersLock_);
    if (const auto found = workers_.find(worker); found != workers_.end())
        found->second->Stop();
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
    engine->pauseEvent.Wait(); // a paused worker waits here, holding no lock
    ++engine->foldersEntered_;
    engine->SetStatus(path);
}

void SearchEngine::AddSkippedPlace(const std::string& path, int error, void* owner) {
    auto* engine = static_cast<SearchEngine*>(owner);
    SkippedPlace place{path,
                       FailureText(error, path, engine->document_.Network().TimeoutSeconds())};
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
    ++engine->filesReported_;
    if (engine->keepResults_)
        engine->results_.AddSearchResult(list, engine->expandOnFound);
    if (engine->sink_ != nullptr)
        engine->sink_->AddSearchResult(std::move(list), engine->expandOnFound);
}

} // namespace quarrow
