#include "session/DesktopCatalog.h"

#include "catalog/CatalogLister.h"
#include "catalog/CatalogPaths.h"
#include "catalog/CatalogWatch.h"
#include "platform/FailureText.h"
#include "resources/NodeChain.h"
#include "search/SearchEngine.h"
#include "session/DesktopSession.h"
#include "session/FailureMessage.h"
#include "session/QtText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quarrow {

// A run's side as a thread of the session prepares it; shared with that thread, which may end
// after the run has stopped waiting for it.
struct DesktopCatalog::Preparation {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false; // side holds the answer
    RunSide side;
};

DesktopCatalog::DesktopCatalog(DesktopSession& session, std::string file, Settings settings)
    : session_(session), file_(std::move(file)), settings_(settings),
      jobsThread_([this] { RunJobs(); }) {
}

DesktopCatalog::~DesktopCatalog() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true; // a reading under way stops at its next look
        jobs_.clear();
    }
    jobAdded_.notify_all();
    jobsThread_.join();
    watch_.reset(); // its watchers post here no more
}

void DesktopCatalog::Start() {
    Post([this] {
        if (const std::shared_ptr<Catalog> catalog = OpenOnJobs(false))
            CountOnJobs(catalog);
    });
}

void DesktopCatalog::Add(const QString& address) {
    Post([this, address = address.toStdString()] { AddOnJobs(address); });
}

void DesktopCatalog::Remove(const std::string& place) {
    Post([this, place] {
        const std::shared_ptr<Catalog> catalog = OpenOnJobs(false);
        if (!catalog)
            return;
        std::string error;
        if (!catalog->RemovePlace(place, error))
            Say(place + ": " + error);
        CountOnJobs(catalog);
    });
}

void DesktopCatalog::Update(const std::string& place) {
    if (!ServerOfPath(place).empty())
        ReadAfterLogin(place);
    else
        PostRead(place);
}

void DesktopCatalog::ReadAfterLogin(const std::string& place) {
    if (std::find(loggingIn_.begin(), loggingIn_.end(), place) != loggingIn_.end())
        return; // listed already, or waiting to be
    loggingIn_.push_back(place);
    if (loggingIn_.size() == 1)
        ListForLogin();
    Q_EMIT placesChanged();
}

void DesktopCatalog::ListForLogin() {
    // One place at a time: a second share of a server asks for no login of its own while the
    // first one's is being typed, and lists with it once the server has taken it.
    while (!loggingIn_.empty()) {
        const std::string place = loggingIn_.front();
        NodeChain chain;
        std::string reason;
        if (!ChainForAddress(*session_.Document(), place, chain, reason)) {
            Say(reason);
            loggingIn_.pop_front();
            continue;
        }
        // The browse tree's way to a listing: the session tries the keyring's login and asks
        // the user as often as the server refuses, and keeps what the server took.
        session_.ListInBackground(
            session_.Document(), *chain.Target(), ListFiles | ListDirectories, this,
            [] { return true; },
            [this, place](const ListingOutcome& outcome) {
                loggingIn_.pop_front();
                const int error = outcome.listing.error;
                if (error == EACCES || error == EPERM) {
                    // Declined: a reading now would only find the place refused.
                    Say(outcome.listing.reason.empty() ? place + ": " + std::strerror(error)
                                                       : outcome.listing.reason);
                    Q_EMIT placesChanged();
                } else {
                    PostRead(place);
                }
                ListForLogin();
            });
        return;
    }
}

void DesktopCatalog::PostRead(const std::string& place) {
    Post(
        [this, place] {
            const std::shared_ptr<Catalog> catalog = OpenOnJobs(false);
            if (!catalog)
                return;
            ReadOnJobs(*catalog, place);
            CountOnJobs(catalog);
        },
        place);
}

void DesktopCatalog::SetSettings(const Settings& settings) {
    const Settings before = settings_;
    {
        std::lock_guard guard(lock_); // the jobs read it
        settings_ = settings;
    }
    if (settings.maxBytes != before.maxBytes)
        Post([this] {
            // The bound is the writer's: a catalog opened again with the new one replaces the
            // old, which the runs under way keep until they end.
            if (!jobsCatalog_)
                return;
            jobsCatalog_.reset();
            if (const std::shared_ptr<Catalog> catalog = OpenOnJobs(false))
                CountOnJobs(catalog);
        });
    else if (settings.checkInterval != before.checkInterval)
        Post([this] {
            if (jobsCatalog_)
                CountOnJobs(jobsCatalog_);
        });
}

std::vector<DesktopCatalog::PlaceRow> DesktopCatalog::Rows() const {
    std::lock_guard guard(lock_);
    const std::vector<LocalWatcher::PlaceState> watched =
        watch_ ? watch_->States() : std::vector<LocalWatcher::PlaceState>();
    std::vector<PlaceRow> rows;
    for (const CatalogPlaceState& state : places_) {
        PlaceRow row;
        row.state = state;
        row.why = "not watched";
        for (const LocalWatcher::PlaceState& watch : watched)
            if (watch.path == state.place.path) {
                row.live = watch.live;
                row.why = watch.why;
            }
        if (reading_ == state.place.path) {
            row.work = PlaceRow::Work::Reading;
            row.foldersRead = foldersRead_;
        } else if (std::find(loggingIn_.begin(), loggingIn_.end(), state.place.path) !=
                       loggingIn_.end() ||
                   std::any_of(jobs_.begin(), jobs_.end(),
                               [&](const auto& job) { return job.second == state.place.path; })) {
            row.work = PlaceRow::Work::Waiting;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool DesktopCatalog::Busy() const {
    std::lock_guard guard(lock_);
    return running_ || !jobs_.empty() || !loggingIn_.empty();
}

std::optional<DesktopCatalog::RunSide> DesktopCatalog::PrepareRun(std::vector<std::string> starts) {
    const std::shared_ptr<Catalog> catalog = catalog_;
    if (!catalog)
        return RunSide{};
    if (preparing_) {
        std::lock_guard guard(preparing_->lock);
        if (!preparing_->done)
            return std::nullopt; // the catalog has not answered the run before yet
    }
    auto preparation = std::make_shared<Preparation>();
    preparing_ = preparation;
    session_.Run([preparation, catalog, &network = session_.Network(), starts = std::move(starts)] {
        // Every indexed place answers, live or not: the window keeps its local places live
        // itself, a share is meant to show at once, and the thread manager says how fresh each
        // answer is (Update reads a place again).
        RunSide side;
        side.catalog = catalog;
        side.lister = catalog->Lister(network, Catalog::Answers::Always);
        // Live as the lister takes it: kept so by this window or by another program.
        const std::vector<std::string> live = catalog->LivePlaces();
        for (const std::string& start : starts) {
            const auto kept = catalog->Find(start);
            if (!kept || !catalog->Covers(start))
                continue;
            RunStart answer{false, kept->readAt};
            for (const std::string& place : live)
                answer.live = answer.live || InTree(start, place);
            side.starts.emplace(start, answer);
        }
        std::lock_guard guard(preparation->lock);
        preparation->side = std::move(side);
        preparation->done = true;
        preparation->ready.notify_all();
    });
    std::unique_lock guard(preparation->lock);
    if (!preparation->ready.wait_for(guard, answerWait_, [&] { return preparation->done; }))
        return std::nullopt;
    return std::move(preparation->side);
}

void DesktopCatalog::Post(Job job, std::string waitingPlace) {
    {
        std::lock_guard guard(lock_);
        jobs_.emplace_back(std::move(job), std::move(waitingPlace));
    }
    jobAdded_.notify_all();
}

void DesktopCatalog::RunJobs() {
    std::unique_lock guard(lock_);
    // Ends: when the destructor sets stopping_.
    for (;;) {
        jobAdded_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        Job job = std::move(jobs_.front().first);
        jobs_.pop_front();
        running_ = true;
        guard.unlock();
        job();
        guard.lock();
        running_ = false;
    }
}

std::shared_ptr<Catalog> DesktopCatalog::OpenOnJobs(bool create) {
    if (jobsCatalog_)
        return jobsCatalog_;
    struct stat status {};
    if (!create && ::stat(file_.c_str(), &status) != 0)
        return nullptr;
    uint64_t maxBytes = 0;
    {
        std::lock_guard guard(lock_);
        maxBytes = settings_.maxBytes;
    }
    std::string message;
    std::shared_ptr<Catalog> catalog = Catalog::Open(file_, maxBytes, message);
    if (!message.empty())
        Say(message);
    if (!catalog)
        return nullptr;
    jobsCatalog_ = catalog;
    QMetaObject::invokeMethod(
        this, [this, catalog] { catalog_ = catalog; }, Qt::QueuedConnection);
    return catalog;
}

void DesktopCatalog::AddOnJobs(const std::string& address) {
    NodeChain chain;
    std::string reason;
    if (!ChainForAddress(*session_.Document(), address, chain, reason)) {
        Say(reason);
        return;
    }
    const ResourceNode& node = *chain.Target();
    if (!ListsAsFolder(node.kind) && node.kind != NodeKind::Server) {
        Say(address + ": only folders, drives, shares and servers can be indexed");
        return;
    }
    const std::shared_ptr<Catalog> catalog = OpenOnJobs(true);
    if (!catalog)
        return;
    std::string error;
    if (!catalog->AddPlace(node.path, error)) {
        Say(node.path + ": " + error);
        return;
    }
    if (!ServerOfPath(node.path).empty()) {
        // Listed first on the user-interface thread, which may ask for a login; shown waiting
        // from the moment it is listed.
        QMetaObject::invokeMethod(
            this, [this, place = node.path] { ReadAfterLogin(place); }, Qt::QueuedConnection);
        CountOnJobs(catalog);
        return;
    }
    {
        std::lock_guard guard(lock_);
        reading_ = node.path; // shown as read from the moment it is listed
        foldersRead_ = 0;
    }
    CountOnJobs(catalog);
    ReadOnJobs(*catalog, node.path);
    CountOnJobs(catalog);
}

void DesktopCatalog::ReadOnJobs(Catalog& catalog, const std::string& place) {
    NodeChain chain;
    std::string reason;
    if (!ChainForAddress(*session_.Document(), place, chain, reason)) {
        Say(reason);
        return;
    }
    int workers = 1;
    {
        std::lock_guard guard(lock_);
        workers = std::max(1, settings_.workers);
        reading_ = place;
        foldersRead_ = 0;
    }
    const std::unique_ptr<CatalogLister> lister =
        catalog.Lister(session_.Network(), Catalog::Answers::Never);
    bool stopped = false;
    {
        // Only the catalog keeps what is read: no result tree.
        SearchEngine engine(*session_.Document());
        engine.SetResultSink(nullptr, false);
        engine.SetFolderLister(lister.get());
        if (engine.OnDiskUsage(*chain.Target(), workers)) {
            // Ends: the run ends on its own, or is stopped as the program closes.
            while (!engine.WaitUntilIdleFor(100)) {
                foldersRead_ = lister->FoldersRead();
                std::lock_guard guard(lock_);
                if (stopping_ && !stopped) {
                    engine.OnStopFinding();
                    stopped = true;
                }
            }
        } else {
            Say(place + ": the place could not be read");
            stopped = true;
        }
    }
    catalog.Flush();
    if (!stopped)
        catalog.MarkFullRead(place);
    if (const std::string problem = catalog.Problem(); !problem.empty())
        Say(problem);
    std::lock_guard guard(lock_);
    reading_.clear();
}

void DesktopCatalog::CountOnJobs(const std::shared_ptr<Catalog>& catalog, bool rewatch) {
    std::vector<CatalogPlaceState> places = catalog->Places();
    if (rewatch) {
        std::vector<std::string> paths;
        for (const CatalogPlaceState& place : places)
            paths.push_back(place.place.path);
        WatchOnJobs(catalog, std::move(paths));
    }
    QMetaObject::invokeMethod(
        this,
        [this, catalog, places = std::move(places)]() mutable {
            {
                std::lock_guard guard(lock_);
                places_ = std::move(places);
            }
            catalog_ = catalog;
            Q_EMIT placesChanged();
        },
        Qt::QueuedConnection);
}

void DesktopCatalog::WatchOnJobs(const std::shared_ptr<Catalog>& catalog,
                                 std::vector<std::string> places) {
    std::unique_ptr<CatalogWatch> before;
    std::chrono::seconds interval{};
    {
        std::lock_guard guard(lock_);
        before = std::move(watch_);
        interval = settings_.checkInterval;
    }
    before.reset(); // its watches end before the new ones are noted
    if (places.empty())
        return;
    auto watch =
        std::make_unique<CatalogWatch>(catalog, session_.Network(), std::move(places), interval,
                                       [this](const std::vector<std::string>& folders) {
                                           QMetaObject::invokeMethod(
                                               this,
                                               [this, folders] {
                                                   Recount();
                                                   Q_EMIT foldersChanged(folders);
                                               },
                                               Qt::QueuedConnection);
                                       });
    std::lock_guard guard(lock_);
    watch_ = std::move(watch);
}

void DesktopCatalog::Recount() {
    // A burst of changes is counted once: a count waiting takes in every change before it.
    if (countWaiting_)
        return;
    countWaiting_ = true;
    Post([this] {
        QMetaObject::invokeMethod(
            this, [this] { countWaiting_ = false; }, Qt::QueuedConnection);
        if (jobsCatalog_)
            CountOnJobs(jobsCatalog_, false);
    });
}

void DesktopCatalog::Say(const std::string& message) {
    QMetaObject::invokeMethod(
        this, [this, shown = ShownMessage(message)] { Q_EMIT problem(shown); },
        Qt::QueuedConnection);
}

} // namespace quarrow
