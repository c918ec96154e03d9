#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class Catalog;
class NetworkServices;
struct CatalogChange;

// What every watcher of indexed places has: the thread it watches on, the event that ends that
// thread, the places' states and the count of rounds it publishes, and the round itself, in
// which the folders changes were reported in are read again. LocalWatcher and ShareWatcher
// each hold one and differ in how they learn of changes.
class WatcherThread {
public:
    struct PlaceState {
        std::string path;
        bool live = false;
        std::string why; // when not live
    };
    using Changed = std::function<void(const std::vector<std::string>&)>;

    // Changes are gathered until none came for Quiet, or for at most LongestGathering, so a
    // burst (an unpacked archive) reads each folder once and nothing waits long.
    static constexpr auto Quiet = std::chrono::milliseconds(50);
    static constexpr auto LongestGathering = std::chrono::milliseconds(500);

    // onChanged is called on the thread with the folders read again, after each round.
    WatcherThread(Catalog& catalog, NetworkServices& network, Changed onChanged);
    ~WatcherThread(); // stops the thread if its owner did not
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

    // Runs run on the thread; its owner calls this once, when all run uses exists.
    void Start(std::function<void()> run);
    // Wakes the thread through the stop event and waits for run to return; its owner calls
    // this before anything run uses goes away. Calling it again does nothing.
    void Stop();
    // The event run polls for: readable once Stop is called. -1 when none could be made, and
    // then run watches nothing.
    [[nodiscard]] int StopEvent() const { return stop_; }

    // Each place's state; empty until the watches are set up.
    [[nodiscard]] std::vector<PlaceState> States() const;
    // Rounds of changes handled since the start.
    [[nodiscard]] uint64_t Rounds() const;

    // Calls change with the places' states, under the lock that guards them (and whatever else
    // the owner publishes through it); States() and Published() wait until it returns.
    template <typename Change> auto Publish(Change&& change) {
        std::lock_guard guard(lock_);
        return change(states_);
    }
    template <typename Read> auto Published(Read&& read) const {
        std::lock_guard guard(lock_);
        return read(states_);
    }

    // One round, on the thread: reads each of folders again once, skipping those below a
    // folder found gone, and calls taken with what each reading changed (folders added and
    // removed), then onChanged with every folder read.
    void Reread(std::vector<std::string> folders,
                const std::function<void(const CatalogChange&)>& taken = nullptr);

private:
    Catalog& catalog_;
    NetworkServices& network_;
    const Changed onChanged_;
    int stop_ = -1;           // an eventfd Stop writes to
    mutable std::mutex lock_; // guards states_ and rounds_
    std::vector<PlaceState> states_;
    uint64_t rounds_ = 0;
    std::thread thread_;
};

} // namespace quarrow
