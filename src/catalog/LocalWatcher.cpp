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
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                             IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                             IN_ONLYDIR | IN_DONT_FOLLOW;
// Changes are gathered until none came for this long, or for at most kLongestGathering, so a
// burst (an unpacked archive) reads each folder once and nothing waits long.
constexpr int kQuietMilliseconds = 50;
constexpr auto kLongestGathering = std::chrono::milliseconds(500);

std::string WatchLimitText() {
    std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
    std::string value;
    limit >> value;
    return value.empty() ? "" : " (fs.inotify.max_user_watches is " + value + ")";
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

LocalWatcher::LocalWatcher(Catalog& catalog, NetworkServices& network,
                           std::vector<std::string> places, std::chrono::seconds checkInterval,
                           std::function<void(const std::vector<std::string>&)> onChanged)
    : catalog_(catalog), network_(network), places_(std::move(places)),
      checkInterval_(checkInterval), onChanged_(std::move(onChanged)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), thread_([this] { Run(); }) {
}

LocalWatcher::~LocalWatcher() {
    const uint64_t one = 1;
    if (::write(stop_, &one, sizeof one) < 0) {
        // Cannot happen with a valid eventfd; the thread then ends at its next check.
    }
    thread_.join();
    if (inotify_ >= 0)
        ::close(inotify_);
    if (stop_ >= 0)
        ::close(stop_);
}

std::vector<LocalWatcher::PlaceState> LocalWatcher::States() const {
    std::lock_guard guard(lock_);
    return states_;
}

uint64_t LocalWatcher::Rounds() const {
    std::lock_guard guard(lock_);
    return rounds_;
}

LocalWatcher::PlaceState* LocalWatcher::StateOf(const std::string& path) {
    for (PlaceState& state : states_)
        if (InTree(path, state.path))
            return &state;
    return nullptr;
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
    if (errno == ENOSPC && state.live) {
        state.live = false;
        state.why = "the system allows too few watches" + WatchLimitText();
    }
    // A folder that vanished or cannot be read: its parent's next reading tells.
}

void LocalWatcher::ForgetWatches(const std::string& top) {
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
        if (!kept || !StatPath(path, now, error) || !SameTime(now.modified, kept->details.modified))
            changed.push_back(path);
    }
    return changed;
}

void LocalWatcher::Reread(std::vector<std::string> folders) {
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::string> gone;
    std::vector<std::string> read;
    for (const std::string& folder : folders) {
        if (std::any_of(gone.begin(), gone.end(),
                        [&](const std::string& top) { return InTree(folder, top); }))
            continue;
        const CatalogChange change = catalog_.Refresh(folder, network_);
        read.push_back(folder);
        std::lock_guard guard(lock_);
        for (const std::string& removed : change.removed) {
            ForgetWatches(removed);
            gone.push_back(removed);
        }
        for (const std::string& added : change.added) {
            if (PlaceState* state = StateOf(added))
                WatchFolder(added, *state);
            read.push_back(added);
        }
    }
    {
        std::lock_guard guard(lock_);
        ++rounds_;
    }
    if (onChanged_ && !read.empty())
        onChanged_(read);
}

void LocalWatcher::Run() {
    {
        std::lock_guard guard(lock_);
        for (const std::string& place : places_) {
            if (place.starts_with("//"))
                continue; // the network is watched another way
            PlaceState state{place, inotify_ >= 0, inotify_ >= 0 ? "" : std::strerror(errno)};
            states_.push_back(state);
        }
        for (PlaceState& state : states_)
            if (state.live)
                for (const std::string& folder : catalog_.EnteredFolders(state.path))
                    WatchFolder(folder, state);
    }
    if (inotify_ < 0 || stop_ < 0)
        return;
    Reread(FoldersWithOtherTimes());
    auto nextCheck = std::chrono::steady_clock::now() + checkInterval_;

    std::set<std::string> changed;
    bool overflowed = false;
    std::chrono::steady_clock::time_point firstChange;
    alignas(inotify_event) char buffer[64 * 1024];
    // Ends: when the destructor writes to stop_.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        int timeout = -1;
        if (!changed.empty() || overflowed)
            timeout = kQuietMilliseconds;
        const auto untilCheck =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - now).count();
        if (timeout < 0 || untilCheck < timeout)
            timeout = static_cast<int>(std::max<int64_t>(0, untilCheck));
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            if (changed.empty() && !overflowed)
                firstChange = std::chrono::steady_clock::now();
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
                if ((event->mask & IN_IGNORED) != 0) {
                    watches_.erase(found->second);
                    paths_.erase(found);
                    continue;
                }
                // A folder that went away is told to its parent as well, which reads it again.
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) == 0)
                    changed.insert(found->second);
            }
            const bool gathering =
                std::chrono::steady_clock::now() - firstChange < kLongestGathering;
            if (gathering)
                continue; // until the changes pause
        }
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
        if (std::chrono::steady_clock::now() >= nextCheck) {
            Reread(FoldersWithOtherTimes());
            nextCheck = std::chrono::steady_clock::now() + checkInterval_;
        }
    }
}

} // namespace quarrow
