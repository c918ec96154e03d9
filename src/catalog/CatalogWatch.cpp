/*
 * Watches the given places with a LocalWatcher for local paths and a ShareWatcher for paths
 * starting with "//", and runs a beat thread that writes each place's state to the catalog through
 * NoteWatch. StatesOf merges both watchers' reports into the order of places_. The beat thread
 * starts last in the constructor and is joined first in the destructor.
 */
#include "catalog/CatalogWatch.h"

#include "catalog/Catalog.h"

#include <ctime>
#include <unistd.h>

namespace quarrow {
namespace {

// A path counts as a network share when it starts with two slashes, the same test LocalWatcher
// uses to skip a place.
bool IsNetworkPath(const std::string& path) {
    return path.starts_with("//");
}

} // namespace

CatalogWatch::CatalogWatch(std::shared_ptr<Catalog> catalog, NetworkServices& network,
                           std::vector<std::string> places, std::chrono::seconds checkInterval,
                           std::function<void(const std::vector<std::string>&)> onChanged)
    : catalog_(std::move(catalog)), places_(std::move(places)),
      local_(std::make_unique<LocalWatcher>(*catalog_, network, places_, checkInterval, onChanged)),
      shares_(std::make_unique<ShareWatcher>(*catalog_, network, places_, checkInterval,
                                             std::move(onChanged))),
      beat_([this] { Beat(); }) {
}

CatalogWatch::~CatalogWatch() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before the watchers are reset, since Beat reads local_ and shares_ through StatesOf;
    // EndWatches runs only after that, so no beat notes a watch after the watches are ended.
    beat_.join();
    local_.reset();
    shares_.reset();
    catalog_->EndWatches(::getpid());
}

std::vector<LocalWatcher::PlaceState> CatalogWatch::States() const {
    return StatesOf(true, true);
}

std::vector<LocalWatcher::PlaceState> CatalogWatch::StatesOf(bool local, bool network) const {
    std::vector<LocalWatcher::PlaceState> watched = local_->States();
    for (LocalWatcher::PlaceState& state : shares_->States())
        watched.push_back(std::move(state));
    std::vector<LocalWatcher::PlaceState> states;
    for (const std::string& place : places_) {
        if (!(IsNetworkPath(place) ? network : local))
            continue;
        // A place no watcher reports yet keeps this placeholder; if both report the same path, the
        // later match, the share watcher's, wins.
        LocalWatcher::PlaceState state{place, false, "the watches are being set up"};
        for (const LocalWatcher::PlaceState& one : watched)
            if (one.path == place)
                state = one;
        states.push_back(std::move(state));
    }
    return states;
}

void CatalogWatch::Beat() {
    const int64_t pid = ::getpid();
    std::unique_lock guard(lock_);
    // A place is live once what changed while nothing watched has been read: until then its
    // watcher is asked often, and its places are not noted. Shares can take a while to answer,
    // so the local places do not wait for them.
    bool notedLocal = false;
    bool notedNetwork = false;
    auto noted = std::chrono::steady_clock::time_point{};
    // Ends: when the destructor sets stopping_.
    while (!stopping_) {
        const bool local = local_->Rounds() > 0;
        const bool network = shares_->Rounds() > 0;
        const auto now = std::chrono::steady_clock::now();
        // Notes only once some watcher has finished a round, and again after BeatInterval or when
        // a kind of watcher has just become ready.
        if ((local || network) &&
            (now - noted >= BeatInterval || local != notedLocal || network != notedNetwork)) {
            // The catalog is written without the lock held, so the destructor can set stopping_
            // meanwhile.
            guard.unlock();
            const int64_t time = std::time(nullptr);
            for (LocalWatcher::PlaceState& state : StatesOf(local, network))
                catalog_->NoteWatch(
                    PlaceWatch{std::move(state.path), pid, time, state.live, std::move(state.why)});
            guard.lock();
            noted = now;
            notedLocal = local;
            notedNetwork = network;
        }
        // Until both kinds are ready it checks every 100 ms to note the first round quickly; after
        // that it sleeps a full beat unless stopped.
        const auto wait = local && network ? std::chrono::milliseconds(BeatInterval)
                                           : std::chrono::milliseconds(100);
        wake_.wait_for(guard, wait, [this] { return stopping_; });
    }
}

} // namespace quarrow
