#include "catalog/ShareWatcher.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogFolder.h"
#include "catalog/CatalogPaths.h"
#include "platform/NetworkServices.h"
#include "platform/ShareWatch.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr auto kQuiet = WatcherThread::Quiet;
constexpr auto kLongestGathering = WatcherThread::LongestGathering;
// A watch that stops is started again after a wait: none when it had held for kSteadyWatch
// (a reconnect, lost changes), else from kFirstRetry, doubling up to kLongestRetry.
constexpr auto kSteadyWatch = std::chrono::seconds(60);
constexpr auto kFirstRetry = std::chrono::milliseconds(1000);
constexpr auto kLongestRetry = std::chrono::milliseconds(300 * 1000);
// Bounds the read of one message once its first byte is there.
constexpr int kMessageMilliseconds = 5000;

// "//server/share/" of a path at or below a share; empty for "//server/" and what is not a
// network path.
std::string ShareRootOf(const std::string& path) {
    if (!path.starts_with("//"))
        return {};
    const size_t server = path.find('/', 2);
    if (server == std::string::npos || server == 2)
        return {};
    const size_t share = path.find('/', server + 1);
    if (share == std::string::npos || share == server + 1)
        return {};
    return path.substr(0, share + 1);
}

// The folder holding a folder ("//s/share/a/b/" gives "//s/share/a/").
std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/', folder.size() - 2);
    return folder.substr(0, slash + 1);
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

ShareWatcher::ShareWatcher(Catalog& catalog, NetworkServices& network,
                           std::vector<std::string> places, std::chrono::seconds checkInterval,
                           std::function<void(const std::vector<std::string>&)> onChanged)
    : catalog_(catalog), network_(network), places_(std::move(places)),
      checkInterval_(checkInterval), thread_(catalog, network, std::move(onChanged)) {
    thread_.Start([this] { Run(); });
}

ShareWatcher::~ShareWatcher() {
    thread_.Stop();
}

std::vector<pid_t> ShareWatcher::WatchPids() const {
    return thread_.Published([this](const std::vector<PlaceState>&) { return pids_; });
}

void ShareWatcher::UpdateStates() {
    thread_.Publish([this](std::vector<PlaceState>& states) {
        for (size_t place = 0; place < states.size(); ++place) {
            states[place].live = covered_[place];
            states[place].why = covered_[place] ? "" : "none of its shares has been read yet";
        }
        pids_.clear();
        for (const Share& share : shares_) {
            if (share.watch && share.watch->Pid() > 0)
                pids_.push_back(share.watch->Pid());
            if (share.watching)
                continue;
            for (const size_t place : share.places)
                if (states[place].live) {
                    states[place].live = false;
                    states[place].why = share.why;
                }
        }
    });
}

void ShareWatcher::StartWatch(Share& share, std::set<std::string>& changed) {
    std::string problem;
    share.watch = network_.WatchShare(share.root, problem);
    share.watching = false;
    share.since = Clock::now();
    if (!share.watch) {
        WatchEnded(share, problem, changed);
        return;
    }
    share.why = "the watch of " + share.root + " is starting";
    UpdateStates();
}

void ShareWatcher::WatchEnded(Share& share, const std::string& problem,
                              std::set<std::string>& changed) {
    const auto now = Clock::now();
    const bool held = share.watching && now - share.since >= kSteadyWatch;
    if (share.watching) {
        // What changed since the last change reported may be lost: it is read again now, and
        // once more when the watch is back, for what changes meanwhile.
        for (std::string& folder : AllFolders(share))
            changed.insert(std::move(folder));
    } else if (!share.waitingFirst) {
        // No notifications from this server for now: the folders' times tell what changed.
        for (std::string& folder : FoldersWithOtherTimes(share))
            changed.insert(std::move(folder));
    }
    share.watch.reset();
    share.watching = false;
    share.waitingFirst = false;
    share.backoff = held ? std::chrono::milliseconds(0)
                         : std::clamp(2 * share.backoff, std::chrono::milliseconds(kFirstRetry),
                                      std::chrono::milliseconds(kLongestRetry));
    share.retryAt = now + share.backoff;
    share.why =
        "no change notifications from " + share.root + " (" + problem + "); watching again in " +
        std::to_string(std::chrono::ceil<std::chrono::seconds>(share.backoff).count()) + " s";
    UpdateStates();
}

void ShareWatcher::TakeChanges(const Share& share, const std::vector<std::string>& paths,
                               std::set<std::string>& changed) const {
    for (const std::string& path : paths) {
        // The folder the changed entry is in, else the nearest one above it that the catalog
        // has (a change deep in a folder not read yet reads that folder whole).
        std::string folder = share.root + path.substr(0, path.rfind('/') + 1);
        while (folder.size() > share.root.size() && !catalog_.Find(folder))
            folder = ParentOf(folder);
        if (!catalog_.Find(folder))
            continue;
        for (const size_t place : share.places)
            if (InTree(folder, places_[place])) {
                changed.insert(folder);
                break;
            }
    }
}

std::vector<std::string> ShareWatcher::AllFolders(const Share& share) const {
    std::vector<std::string> folders;
    for (const size_t place : share.places)
        for (std::string& folder : catalog_.EnteredFolders(places_[place]))
            if (InTree(folder, share.root))
                folders.push_back(std::move(folder));
    return folders;
}

std::vector<std::string> ShareWatcher::FoldersWithOtherTimes(const Share& share) const {
    std::vector<std::string> changed;
    // A place's top has no remembered listing that holds its time (a share's root has none at
    // all): it is read again, one folder.
    for (const size_t place : share.places)
        if (InTree(places_[place], share.root))
            changed.push_back(places_[place]);
    // Every other folder's time is in its parent's listing: each folder with sub-folders is
    // listed, and its sub-folders' times compared with those of the listing remembered.
    for (const std::string& folder : AllFolders(share)) {
        const auto kept = catalog_.Find(folder);
        if (!kept)
            continue;
        const std::optional<std::vector<DirectoryEntry>> remembered = UnpackEntries(kept->entries);
        std::map<std::string, timespec> before;
        for (const DirectoryEntry& entry : remembered.value_or(std::vector<DirectoryEntry>{}))
            if ((entry.attributes & AttrDirectory) != 0)
                before.emplace(entry.name, entry.modified);
        if (before.empty())
            continue;
        std::vector<DirectoryEntry> entries;
        int error = 0;
        if (!network_.ReadFolder(folder, entries, error)) {
            if (error != ENOENT && error != ENOTDIR)
                break; // the server cannot be reached: the next check tries again
            changed.push_back(folder);
            continue;
        }
        size_t same = 0;
        bool differs = false;
        for (const DirectoryEntry& entry : entries) {
            if ((entry.attributes & AttrDirectory) == 0)
                continue;
            const auto it = before.find(entry.name);
            if (it != before.end() && SameTime(it->second, entry.modified)) {
                ++same;
                continue;
            }
            differs = true;
            if (it != before.end())
                changed.push_back(folder + entry.name + "/");
        }
        // The folder itself too: it forgets sub-folders gone, reads new ones, and keeps the
        // times now listed, so that the next check finds them the same.
        if (differs || same < before.size())
            changed.push_back(folder);
    }
    return changed;
}

void ShareWatcher::Run() {
    thread_.Publish([this](std::vector<PlaceState>& states) {
        std::map<std::string, size_t> byRoot;
        for (const std::string& place : places_) {
            if (!place.starts_with("//"))
                continue; // local places are watched another way
            const size_t index = states.size();
            states.push_back({place, false, "the watch is starting"});
            covered_.push_back(false);
            // A place that is a whole server covers every share of it the catalog holds.
            std::set<std::string> roots;
            if (const std::string root = ShareRootOf(place); !root.empty())
                roots.insert(root);
            for (const std::string& folder : catalog_.EnteredFolders(place))
                if (const std::string root = ShareRootOf(folder); !root.empty())
                    roots.insert(root);
            for (const std::string& root : roots) {
                auto [at, added] = byRoot.try_emplace(root, shares_.size());
                if (added) {
                    shares_.emplace_back();
                    shares_.back().root = root;
                    shares_.back().why = "the watch of " + root + " is starting";
                }
                shares_[at->second].places.push_back(index);
                covered_[index] = true;
            }
        }
    });
    UpdateStates();
    const int stop = thread_.StopEvent();
    if (stop < 0)
        return;
    std::set<std::string> changed;
    for (Share& share : shares_)
        StartWatch(share, changed);
    // The start of a watch is bounded as a call to the server is.
    const auto startLimit = std::chrono::milliseconds(2000 * network_.TimeoutSeconds() + 1000);

    bool checked = false;
    Clock::time_point nextCheck;
    Clock::time_point firstChange;
    Clock::time_point lastChange;
    std::vector<pollfd> fds;
    std::vector<Share*> polled;
    // Ends: when the destructor stops thread_, which makes its stop event readable.
    for (;;) {
        auto now = Clock::now();
        // The first check, once every share's first watch came or failed.
        if (!checked && std::none_of(shares_.begin(), shares_.end(),
                                     [](const Share& share) { return share.waitingFirst; })) {
            std::vector<std::string> folders;
            for (const Share& share : shares_)
                for (std::string& folder : FoldersWithOtherTimes(share))
                    folders.push_back(std::move(folder));
            thread_.Reread(std::move(folders));
            checked = true;
            now = Clock::now();
            nextCheck = now + checkInterval_;
        }
        Clock::time_point wake = checked ? nextCheck : Clock::time_point::max();
        if (!changed.empty())
            wake = std::min({wake, lastChange + kQuiet, firstChange + kLongestGathering});
        fds.assign(1, {stop, POLLIN, 0});
        polled.clear();
        for (Share& share : shares_) {
            if (share.watch) {
                fds.push_back({share.watch->Fd(), POLLIN, 0});
                polled.push_back(&share);
                if (!share.watching)
                    wake = std::min(wake, share.since + startLimit);
            } else {
                wake = std::min(wake, share.retryAt);
            }
        }
        int timeout = -1;
        if (wake != Clock::time_point::max())
            timeout = static_cast<int>(std::clamp<int64_t>(
                std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0, 60000));
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if ((fds[0].revents & POLLIN) != 0)
            return;
        now = Clock::now();
        const bool wasQuiet = changed.empty();
        bool heard = false; // a change, or a watch that ended or came back
        for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            if (fds[i + 1].revents == 0)
                continue;
            Share& share = *polled[i];
            std::vector<helper::Change> changes;
            int error = 0;
            std::string problem;
            switch (share.watch->Read(kMessageMilliseconds, changes, error, problem)) {
            case ShareWatch::Event::Watching:
                // Back after a failure: what changed while nobody watched is read again.
                if (share.everWatched)
                    for (std::string& folder : AllFolders(share))
                        changed.insert(std::move(folder));
                share.watching = true;
                share.everWatched = true;
                share.waitingFirst = false;
                share.since = now;
                share.why.clear();
                UpdateStates();
                break;
            case ShareWatch::Event::Changes: {
                std::vector<std::string> paths;
                for (const helper::Change& change : changes)
                    paths.push_back(change.path);
                TakeChanges(share, paths, changed);
                break;
            }
            case ShareWatch::Event::Ended:
                WatchEnded(share, problem, changed);
                break;
            }
            heard = true;
        }
        for (Share& share : shares_) {
            if (share.watch && !share.watching && now - share.since >= startLimit) {
                WatchEnded(share, "the server did not answer in time", changed);
                heard = true;
            } else if (!share.watch && now >= share.retryAt) {
                StartWatch(share, changed);
            }
        }
        if (heard && !changed.empty()) {
            if (wasQuiet)
                firstChange = now;
            lastChange = now;
        }
        if (!changed.empty() &&
            (now - lastChange >= kQuiet || now - firstChange >= kLongestGathering)) {
            thread_.Reread(std::vector<std::string>(changed.begin(), changed.end()));
            changed.clear();
        }
        if (checked && Clock::now() >= nextCheck) {
            std::vector<std::string> folders;
            for (const Share& share : shares_)
                for (std::string& folder : FoldersWithOtherTimes(share))
                    folders.push_back(std::move(folder));
            thread_.Reread(std::move(folders));
            nextCheck = Clock::now() + checkInterval_;
        }
    }
}

} // namespace quarrow
