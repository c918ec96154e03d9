/*
 * Carries what every place watcher shares: an eventfd that ends the watching thread, the places'
 * states and the round count under one lock, and Reread, the round that reads folders again. Start
 * runs the owner's function on the thread, and Stop writes to the eventfd so that function's poll
 * wakes and returns before the join. The destructor calls Stop again, which does nothing once the
 * thread is joined, and only then closes the eventfd.
 */
#include "catalog/WatcherThread.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogPaths.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quarrow {

WatcherThread::WatcherThread(Catalog& catalog, NetworkServices& network, Changed onChanged)
    : catalog_(catalog), network_(network), onChanged_(std::move(onChanged)),
      stop_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
}

WatcherThread::~WatcherThread() {
    // Stopping comes before the close, so the thread is joined while it may still be polling
    // stop_.
    Stop();
    if (stop_ >= 0)
        ::close(stop_);
}

void WatcherThread::Start(std::function<void()> run) {
    thread_ = std::thread(std::move(run));
}

void WatcherThread::Stop() {
    if (!thread_.joinable())
        return;
    const uint64_t one = 1;
    if (::write(stop_, &one, sizeof one) < 0) {
        // Cannot happen with a valid eventfd; without one the thread never started watching.
    }
    thread_.join();
}

std::vector<WatcherThread::PlaceState> WatcherThread::States() const {
    std::lock_guard guard(lock_);
    return states_;
}

uint64_t WatcherThread::Rounds() const {
    std::lock_guard guard(lock_);
    return rounds_;
}

void WatcherThread::Reread(std::vector<std::string> folders,
                           const std::function<void(const CatalogChange&)>& taken) {
    // Sorting puts a folder ahead of everything below it, and duplicates are dropped so each
    // folder is read once.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::string> gone;
    std::vector<std::string> read;
    for (const std::string& folder : folders) {
        // For example, if refreshing "//s/a/" removes "//s/a/b/", then "//s/a/b/" and "//s/a/b/c/"
        // come later in the sorted list and are skipped here.
        if (std::any_of(gone.begin(), gone.end(),
                        [&](const std::string& top) { return InTree(folder, top); }))
            continue;
        const CatalogChange change = catalog_.Refresh(folder, network_);
        read.push_back(folder);
        if (taken)
            taken(change);
        gone.insert(gone.end(), change.removed.begin(), change.removed.end());
        // Folders the refresh added count as read too, so onChanged hears of them.
        read.insert(read.end(), change.added.begin(), change.added.end());
    }
    {
        std::lock_guard guard(lock_);
        // A round is counted even when nothing was read, such as a check that found no times
        // changed.
        ++rounds_;
    }
    if (onChanged_ && !read.empty())
        onChanged_(read);
}

} // namespace quarrow
