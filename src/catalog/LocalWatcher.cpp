/*
 * Runs a single inotify loop on the WatcherThread. At start it publishes a state for each local
 * place, watches every folder the catalog holds as entered under a live place, and rereads folders
 * whose modification time differs from the catalog's. Events are gathered into a set of changed
 * folder paths until a quiet pause or the longest gathering time, then passed to Reread, whose
 * callback drops watches under removed trees and adds them for added folders. paths_ and watches_
 * mirror each other by descriptor and by path.
 */
#include "catalog/LocalWatcher.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogPaths.h"
#include "platform/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace quarrow {
namespace {

// IN_ONLYDIR makes the watch fail for anything but a folder, and IN_DONT_FOLLOW keeps symbolic
// links from being followed.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                             IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                             IN_ONLYDIR | IN_DONT_FOLLOW;
// The poll timeout while changes are pending, so a pause this long ends a gathering.
constexpr int kQuietMilliseconds = WatcherThread::Quiet.count();

// Adds the system's watch limit to the message only when the proc file yields a value.
std::string WatchLimitText() {
    std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
    std::string value;
    limit >> value;
    return value.empty() ? "" : " (fs.inotify.max_user_watches is " + value + ")";
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The state of the place that holds path; null when none does.
WatcherThread::PlaceState* StateOf(std::vector<WatcherThread::PlaceState>& states,
                                   const std::string& path) {
    // The first place whose tree holds path wins, in the order of the states.
    for (WatcherThread::PlaceState& state : states)
        if (InTree(path, state.path))
            return &state;
    return nullptr;
}

} // namespace

LocalWatcher::LocalWatcher(Catalog& catalog, NetworkServices& network,
                           std::vector<std::string> places, std::chrono::seconds checkInterval,
                           std::function<void(const std::vector<std::string>&)> onChanged)
    : catalog_(catalog), places_(std::move(places)), checkInterval_(checkInterval),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), inotifyError_(inotify_ < 0 ? errno : 0),
      thread_(catalog, network, std::move(onChanged)) {
    thread_.Start([this] { Run(); });
}

LocalWatcher::~LocalWatcher() {
    thread_.Stop();
    if (inotify_ >= 0)
        ::close(inotify_);
}

void LocalWatcher::WatchFolder(const std::string& path, PlaceState& state) {
    // The catalog's own folder changes with every listing written: watching it would read it
    // again for ever.
    const std::string& file = catalog_.File();
    const bool holdsCatalog =
        file.starts_with(path) && file.find('/', path.size()) == std::string::npos;
    if (watches_.contains(path) || holdsCatalog)
        return;
    const int wd = ::inotify_add_watch(inotify_, path.c_str(), kEvents);
    if (wd >= 0) {
        paths_[wd] = path;
        watches_[path] = wd;
        return;
    }
    // Only the first ENOSPC marks the place not live, so the reason is set once; other failures
    // leave the state unchanged.
    if (errno == ENOSPC && state.live) {
        state.live = false;
        state.why = "the system allows too few watches" + WatchLimitText();
    }
    // A folder that vanished or cannot be read: its parent's next reading tells.
}

void LocalWatcher::ForgetWatches(const std::string& top) {
    // Each range of the path-sorted watches_ covers top and the folders below it; every watch in
    // it leaves the kernel and both maps.
    for (const auto& [first, past] : TreeRanges(top)) {
        auto it = watches_.lower_bound(first);
        while (it != watches_.end() && it->first < past) {
            ::inotify_rm_watch(inotify_, it->second);
            paths_.erase(it->second);
            it = watches_.erase(it);
        }
    }
}

std::vector<std::string> LocalWatcher::FoldersWithOtherTimes() const {
    std::vector<std::string> changed;
    for (const auto& [path, wd] : watches_) {
        const auto kept = catalog_.Find(path);
        DirectoryEntry now;
        int error = 0;
        // Reread when the catalog lacks the folder, it can no longer be stat'ed, or its
        // modification time differs to the nanosecond.
        if (!kept || !StatPath(path, now, error) || !SameTime(now.modified, kept->details.modified))
            changed.push_back(path);
    }
    return changed;
}

void LocalWatcher::Reread(std::vector<std::string> folders) {
    // The folders gone lose their watches, those added gain them.
    thread_.Reread(std::move(folders), [this](const CatalogChange& change) {
        thread_.Publish([&](std::vector<PlaceState>& states) {
            for (const std::string& removed : change.removed)
                ForgetWatches(removed);
            for (const std::string& added : change.added)
                if (PlaceState* state = StateOf(states, added))
                    WatchFolder(added, *state);
        });
    });
}

void LocalWatcher::Run() {
    thread_.Publish([&](std::vector<PlaceState>& states) {
        for (const std::string& place : places_) {
            if (place.starts_with("//"))
                continue; // the network is watched another way
            // A place starts live only when inotify was set up; otherwise its reason is the text
            // of the saved errno.
            PlaceState state{place, inotify_ >= 0,
                             inotify_ >= 0 ? "" : std::strerror(inotifyError_)};
            states.push_back(state);
        }
        for (PlaceState& state : states)
            if (state.live)
                for (const std::string& folder : catalog_.EnteredFolders(state.path))
                    WatchFolder(folder, state);
    });
    const int stop = thread_.StopEvent();
    // Without an inotify descriptor or a stop event there is nothing to poll, so the thread
    // returns after publishing.
    if (inotify_ < 0 || stop < 0)
        return;
    Reread(FoldersWithOtherTimes());
    auto nextCheck = std::chrono::steady_clock::now() + checkInterval_;

    std::set<std::string> changed;
    bool overflowed = false;
    std::chrono::steady_clock::time_point firstChange;
    alignas(inotify_event) char buffer[64 * 1024];
    // Ends: when the destructor stops thread_, which makes its stop event readable.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Infinite when nothing is pending, the quiet time while changes are, but never past the
        // next check: an overdue check gives 0.
        int timeout = -1;
        if (!changed.empty() || overflowed)
            timeout = kQuietMilliseconds;
        const auto untilCheck =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - now).count();
        if (timeout < 0 || untilCheck < timeout)
            timeout = static_cast<int>(std::max<int64_t>(0, untilCheck));
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        // A readable stop event ends the loop even with changes still pending.
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            // firstChange marks the start of a gathering, set only when nothing is pending yet.
            if (changed.empty() && !overflowed)
                firstChange = std::chrono::steady_clock::now();
            // Each record is a fixed header followed by len name bytes, so at advances by both; a
            // failed read leaves length non-positive and skips the loop.
            for (ssize_t at = 0; length > 0 && at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    overflowed = true;
                    continue;
                }
                const auto found = paths_.find(event->wd);
                if (found == paths_.end())
                    continue;
                // IN_IGNORED means the kernel dropped the watch, so both maps forget it.
                if ((event->mask & IN_IGNORED) != 0) {
                    watches_.erase(found->second);
                    paths_.erase(found);
                    continue;
                }
                // A folder that went away is told to its parent as well, which reads it again.
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) == 0)
                    changed.insert(found->second);
            }
            // While events keep arriving within LongestGathering of firstChange, nothing is
            // reread; a poll timeout with no events falls through.
            const bool gathering =
                std::chrono::steady_clock::now() - firstChange < WatcherThread::LongestGathering;
            if (gathering)
                continue; // until the changes pause
        }
        // After an overflow every watched folder is reread, which covers the ones in changed as
        // well.
        if (overflowed) {
            std::vector<std::string> all;
            for (const auto& [path, wd] : watches_)
                all.push_back(path);
            Reread(std::move(all));
            overflowed = false;
            changed.clear();
        } else if (!changed.empty()) {
            Reread(std::vector<std::string>(changed.begin(), changed.end()));
            changed.clear();
        }
        // The periodic check runs after the event rereads, and the next one is timed from when it
        // finished.
        if (std::chrono::steady_clock::now() >= nextCheck) {
            Reread(FoldersWithOtherTimes());
            nextCheck = std::chrono::steady_clock::now() + checkInterval_;
        }
    }
}

} // namespace quarrow
