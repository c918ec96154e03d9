#pragma once

#include "catalog/WatcherThread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarrow {

class Catalog;
class NetworkServices;
class ShareWatch;

// Keeps the network folders of indexed places live (paths "//server/share/..."). Every share
// among them is watched whole, from its root down, by the server's change notifications
// (NetworkServices::WatchShare: a helper process per share), and a folder a change is reported
// in is read again (Catalog::Refresh) once the changes pause for a moment, as LocalWatcher does.
// A watch that cannot start or stops (the server cannot notify, changes were lost, the helper
// died, the connection broke) leaves the share's places not live, with why, and is started again
// after a wait that doubles with each failure, up to a bound; once it is back, every folder of
// those places is read again, for what changed meanwhile. At the start, and then at every check
// interval, each folder whose modification time, as its parent's listing gives it, differs from
// the one remembered is read again: Samba reports changes made on its own disk only in the
// watched folder itself, and a server may not notify at all.
class ShareWatcher {
public:
    using PlaceState = WatcherThread::PlaceState;

    // Watches the network places among places on a thread of its own. onChanged is called on
    // that thread with the folders read again, after each round of changes.
    ShareWatcher(Catalog& catalog, NetworkServices& network, std::vector<std::string> places,
                 std::chrono::seconds checkInterval,
                 std::function<void(const std::vector<std::string>&)> onChanged);
    ~ShareWatcher(); // stops and waits for its thread; the watching helpers end with it
    ShareWatcher(const ShareWatcher&) = delete;
    ShareWatcher& operator=(const ShareWatcher&) = delete;

    // Each place's state; empty until the watches are set up.
    [[nodiscard]] std::vector<PlaceState> States() const { return thread_.States(); }
    // Rounds of changes handled since the start (the first check counts as one; it comes once
    // every watch is in place or has failed).
    [[nodiscard]] uint64_t Rounds() const { return thread_.Rounds(); }
    // The process ids of the helpers watching now (for tests).
    [[nodiscard]] std::vector<pid_t> WatchPids() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Share {
        std::string root;           // "//server/share/"
        std::vector<size_t> places; // indexes into states_ of the places it holds
        std::unique_ptr<ShareWatch> watch;
        bool watching = false;     // the watch reported being in place
        bool everWatched = false;  // since the start
        bool waitingFirst = true;  // its first watch has neither come nor failed yet
        std::string why;           // when not watching
        Clock::time_point since;   // when the watch was started, or came
        Clock::time_point retryAt; // when no watch runs: when to start one again
        std::chrono::milliseconds backoff{0};
    };

    void Run();
    void StartWatch(Share& share, std::set<std::string>& changed);
    void WatchEnded(Share& share, const std::string& problem, std::set<std::string>& changed);
    void TakeChanges(const Share& share, const std::vector<std::string>& paths,
                     std::set<std::string>& changed) const;
    void UpdateStates();
    [[nodiscard]] std::vector<std::string> AllFolders(const Share& share) const;
    [[nodiscard]] std::vector<std::string> FoldersWithOtherTimes(const Share& share) const;

    Catalog& catalog_;
    NetworkServices& network_;
    const std::vector<std::string> places_;
    const std::chrono::seconds checkInterval_;
    // Only the watcher's thread touches these two.
    std::vector<Share> shares_;
    std::vector<bool> covered_; // by place: whether any share holds it
    std::vector<pid_t> pids_;   // guarded by the lock thread_ publishes the states under
    WatcherThread thread_;
};

} // namespace quarrow
