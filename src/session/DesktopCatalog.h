#pragma once

#include "catalog/Catalog.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class CatalogWatch;
class DesktopSession;

// The user's catalog as the desktop program keeps it: opened in the background when its file
// exists (or when the first place is added), its places read on workers as a disk-usage run
// reads them, and kept live by a CatalogWatch while the program runs. Everything that touches
// the file, reads a place or starts and ends the watches runs on a thread of its own, one job
// after the other, so the window never waits for it. User-interface thread only, but for that
// thread.
class DesktopCatalog : public QObject {
    Q_OBJECT
public:
    struct Settings {
        uint64_t maxBytes = Catalog::DefaultMaxBytes;
        std::chrono::seconds checkInterval{3600};
        int workers = 5; // that read a place
    };

    // What the Options page shows of an indexed place.
    struct PlaceRow {
        CatalogPlaceState state;
        bool live = false;
        std::string why; // not live
        enum class Work { None, Waiting, Reading } work = Work::None;
        uint64_t foldersRead = 0; // so far, while Reading
    };

    // What a run takes from the catalog: the catalog and a lister through it (both null when
    // there is no catalog), and the start nodes it answers, by path, with whether their place
    // is live and when their own listing was read.
    struct RunStart {
        bool live = false;
        int64_t readAt = 0;
    };
    struct RunSide {
        std::shared_ptr<Catalog> catalog;
        std::unique_ptr<CatalogLister> lister;
        std::map<std::string, RunStart> starts;
    };

    // How long a run's start waits for the catalog's answer: it comes in milliseconds unless
    // the file is on a slow or locked disk.
    static constexpr std::chrono::milliseconds DefaultAnswerWait{2000};

    DesktopCatalog(DesktopSession& session, std::string file, Settings settings);
    ~DesktopCatalog() override; // stops a reading under way and the watches
    DesktopCatalog(const DesktopCatalog&) = delete;
    DesktopCatalog& operator=(const DesktopCatalog&) = delete;

    // Opens the catalog in the background when its file exists; a program never makes one
    // before a place is added.
    void Start();
    // The open catalog; null until it is open, or when it cannot be used.
    [[nodiscard]] std::shared_ptr<Catalog> Get() const { return catalog_; }
    [[nodiscard]] const std::string& File() const { return file_; }

    // Adds the place at address (a local path or a network address such as //server/share),
    // making the catalog first when there is none, and reads it whole.
    void Add(const QString& address);
    void Remove(const std::string& place);
    // Reads the place again, whole.
    void Update(const std::string& place);
    // Add and Update list a network place first as the browse tree lists it: a server that
    // refuses the session's login is offered the keyring's, else the user is asked with the
    // program's prompt, and the login is kept as browsing keeps it; the place is then read and
    // watched with it. Declined, the place stays as it was and problem says why. Only the
    // user's actions ask: the watches never do.

    // Prepares a run's side for the start nodes at starts on a thread of the session and waits
    // for it up to AnswerWait(). None when the catalog did not answer by then, or a preparation
    // before still waits for it: the run walks.
    [[nodiscard]] std::optional<RunSide> PrepareRun(std::vector<std::string> starts);
    [[nodiscard]] std::chrono::milliseconds AnswerWait() const { return answerWait_; }
    void SetAnswerWait(std::chrono::milliseconds wait) { answerWait_ = wait; }
    // The bound takes effect as the catalog is opened again (at once when it changed), the
    // interval as the watches start again.
    void SetSettings(const Settings& settings);
    [[nodiscard]] const Settings& CurrentSettings() const { return settings_; }

    // The indexed places as last counted, with their watches and the work under way.
    [[nodiscard]] std::vector<PlaceRow> Rows() const;
    // Whether jobs wait or run.
    [[nodiscard]] bool Busy() const;

Q_SIGNALS:
    // The catalog opened, places were added, removed or read: the rows changed.
    void placesChanged();
    // Something the user should read: a catalog that cannot be used, a place that cannot be
    // added or read, the bound reached. In the program's language.
    void problem(const QString& text);
    // Folders of live places were read again after changes: their paths as bytes, since a
    // folder's name need not be UTF-8.
    void foldersChanged(const std::vector<std::string>& folders);

private:
    using Job = std::function<void()>;
    struct Preparation;

    // On the user-interface thread: lists the network place at place (asking for a login when
    // refused), then has it read.
    void ReadAfterLogin(const std::string& place);
    // Lists the first of loggingIn_, and the next when it is done.
    void ListForLogin();
    void PostRead(const std::string& place);

    void Post(Job job, std::string waitingPlace = {});
    void RunJobs();
    // On the jobs' thread.
    [[nodiscard]] std::shared_ptr<Catalog> OpenOnJobs(bool create);
    void AddOnJobs(const std::string& address);
    void ReadOnJobs(Catalog& catalog, const std::string& place);
    // Counts the places' files again; rewatch: their folders changed, the watches follow.
    void CountOnJobs(const std::shared_ptr<Catalog>& catalog, bool rewatch = true);
    // Watches places afresh, after the watches of before have ended.
    void WatchOnJobs(const std::shared_ptr<Catalog>& catalog, std::vector<std::string> places);
    // On the user-interface thread: has the places counted again after changes.
    void Recount();
    void Say(const std::string& message);

    DesktopSession& session_;
    const std::string file_;
    // The user-interface thread's; the jobs read settings_ and places_ under lock_.
    Settings settings_;
    std::shared_ptr<Catalog> catalog_;
    std::vector<CatalogPlaceState> places_;
    bool countWaiting_ = false; // a count after changes is among the jobs
    // Network places to list before they are read, the first one being listed.
    std::deque<std::string> loggingIn_;
    std::chrono::milliseconds answerWait_ = DefaultAnswerWait;
    std::shared_ptr<Preparation> preparing_; // the last run's side prepared

    mutable std::mutex lock_; // guards settings_, places_ and the members below
    // Made and ended by the jobs (ending waits for a round of reading); read under lock_, so
    // that the jobs' reference is the last.
    std::unique_ptr<CatalogWatch> watch_;
    std::condition_variable jobAdded_;
    std::deque<std::pair<Job, std::string>> jobs_; // with the place each will read, if any
    bool running_ = false;                         // a job is under way
    bool stopping_ = false;
    std::string reading_;                  // the place being read
    std::atomic<uint64_t> foldersRead_{0}; // of that place, so far
    // The catalog as the jobs opened it; only their thread touches it.
    std::shared_ptr<Catalog> jobsCatalog_;
    std::thread jobsThread_; // last: starts once the members above exist
};

} // namespace quarrow
