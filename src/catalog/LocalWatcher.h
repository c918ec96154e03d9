#pragma once

#include "catalog/WatcherThread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quarrow {

class Catalog;
class NetworkServices;

// Keeps the local folders of indexed places live. Every folder the catalog holds there gets an
// inotify watch; a folder a change is reported in is read again (Catalog::Refresh) once the
// changes pause for a moment, and the folders that added or removed gain or lose their
// watches. A lost event (the kernel's queue overflowed) reads every watched folder again. At
// the start, and then at every check interval, each folder whose modification time differs
// from the one remembered is read again too: that catches what happened while nothing watched.
class LocalWatcher {
public:
    using PlaceState = WatcherThread::PlaceState;

    // Watches the local places among places on a thread of its own. onChanged is called on
    // that thread with the folders read again, after each round of changes.
    LocalWatcher(Catalog& catalog, NetworkServices& network, std::vector<std::string> places,
                 std::chrono::seconds checkInterval,
                 std::function<void(const std::vector<std::string>&)> onChanged);
    ~LocalWatcher(); // stops and waits for its thread
    LocalWatcher(const LocalWatcher&) = delete;
    LocalWatcher& operator=(const LocalWatcher&) = delete;

    // Each place's state; empty until the watches are set up.
    [[nodiscard]] std::vector<PlaceState> States() const { return thread_.States(); }
    // Rounds of changes handled since the start (the first check counts as one).
    [[nodiscard]] uint64_t Rounds() const { return thread_.Rounds(); }

private:
    void Run();
    void WatchFolder(const std::string& path, PlaceState& state);
    void ForgetWatches(const std::string& top);
    void Reread(std::vector<std::string> folders);
    [[nodiscard]] std::vector<std::string> FoldersWithOtherTimes() const;

    Catalog& catalog_;
    const std::vector<std::string> places_;
    const std::chrono::seconds checkInterval_;
    int inotify_ = -1;
    int inotifyError_ = 0; // why inotify_ could not be made (errno is the making thread's own)
    // Only the watcher's thread touches these two.
    std::map<int, std::string> paths_;   // by watch descriptor
    std::map<std::string, int> watches_; // by path
    WatcherThread thread_;               // publishes the places' states
};

} // namespace quarrow
