/*
 * Keeps the catalog told which of its places this process watches: a LocalWatcher watches the
 * places, and a heartbeat thread notes each place's state in the catalog under this process's id
 * and the current time. States merges the watcher's answers into the full list of places. Beat
 * writes them out every BeatInterval once the watcher has done a round. The destructor stops the
 * heartbeat before dropping the watcher and ending this process's watches in the catalog.
 */
#include "session/CatalogWatch.h"

#include "catalog/Catalog.h"

#include <ctime>
#include <unistd.h>

namespace quarrow {
namespace {

bool IsNetworkPath(const std::string& path) {
    return path.starts_with("//");
}

} // namespace

CatalogWatch::CatalogWatch(std::shared_ptr<Catalog> catalog, NetworkServices& network,
                           std::vector<std::string> places, std::chrono::seconds checkInterval,
                           std::function<void(const std::vector<std::string>&)> onChanged)
    : catalog_(std::move(catalog)), places_(std::move(places)),
      local_(std::make_unique<LocalWatcher>(*catalog_, network, places_, checkInterval,
                                            std::move(onChanged))),
      beat_([this] { Beat(); }) {
}

CatalogWatch::~CatalogWatch() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before local_ is reset, since Beat reads local_ until it returns.
    beat_.join();
    local_.reset();
    catalog_->EndWatches(::getpid());
}

std::vector<LocalWatcher::PlaceState> CatalogWatch::States() const {
    const std::vector<LocalWatcher::PlaceState> local = local_->States();
    std::vector<LocalWatcher::PlaceState> states;
    for (const std::string& place : places_) {
        LocalWatcher::PlaceState state{place, false,
                                       IsNetworkPath(place) ? "network places are not watched yet"
                                                            : "the watches are being set up"};
        // A place the watcher reports more than once takes its last match; a place it does not
        // report keeps the default state set above.
        for (const LocalWatcher::PlaceState& watched : local)
            if (watched.path == place)
                state = watched;
        states.push_back(std::move(state));
    }
    return states;
}

void CatalogWatch::Beat() {
    const int64_t pid = ::getpid();
    std::unique_lock guard(lock_);
    // A place is live once what changed while nothing watched has been read: until then the
    // watcher is asked often, and nothing is noted.
    // Ends: when the destructor sets stopping_.
    while (!stopping_) {
        if (local_->Rounds() == 0) {
            wake_.wait_for(guard, std::chrono::milliseconds(100));
            continue;
        }
        // Unlocked while the catalog is written, so the destructor can set stopping_ meanwhile
        // instead of waiting on these writes.
        guard.unlock();
        const int64_t now = std::time(nullptr);
        for (LocalWatcher::PlaceState& state : States())
            catalog_->NoteWatch(
                PlaceWatch{std::move(state.path), pid, now, state.live, std::move(state.why)});
        guard.lock();
        wake_.wait_for(guard, BeatInterval, [this] { return stopping_; });
    }
}

} // namespace quarrow
