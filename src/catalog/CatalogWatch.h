#pragma once

#include "catalog/LocalWatcher.h"
#include "catalog/ShareWatcher.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class Catalog;
class NetworkServices;

// Keeps indexed places live while a program runs (the desktop program, quarrow-cli index
// watch): the local ones through a LocalWatcher, the shares through a ShareWatcher, and says so
// in the catalog every few seconds (Catalog::NoteWatch), so that every program knows which
// places it may answer from; its watches end with it. Thread-safe; a window makes and destroys
// it off the user-interface thread, since stopping a watcher waits for the round of reading it
// is in.
class CatalogWatch {
public:
    // How often the watches are noted again, well within Catalog::StaleWatchSeconds.
    static constexpr std::chrono::seconds BeatInterval{10};

    // Starts watching places; each folder whose times changed is read again at every
    // checkInterval. onChanged is called on a watcher's thread with the folders read again
    // after each round of changes.
    CatalogWatch(std::shared_ptr<Catalog> catalog, NetworkServices& network,
                 std::vector<std::string> places, std::chrono::seconds checkInterval,
                 std::function<void(const std::vector<std::string>&)> onChanged);
    ~CatalogWatch(); // stops the watchers and ends the watches noted in the catalog
    CatalogWatch(const CatalogWatch&) = delete;
    CatalogWatch& operator=(const CatalogWatch&) = delete;

    // Whether each place is live, and why not, in the order given.
    [[nodiscard]] std::vector<LocalWatcher::PlaceState> States() const;

private:
    // Notes the watches at every beat until stopped; runs on beat_.
    void Beat();
    // The states of the local places, of the network ones, or of both, in the order given.
    [[nodiscard]] std::vector<LocalWatcher::PlaceState> StatesOf(bool local, bool network) const;

    const std::shared_ptr<Catalog> catalog_;
    const std::vector<std::string> places_;
    std::unique_ptr<LocalWatcher> local_;
    std::unique_ptr<ShareWatcher> shares_;
    std::mutex lock_; // guards stopping_
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread beat_; // last: starts once the members above exist
};

} // namespace quarrow
