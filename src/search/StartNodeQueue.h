#pragma once

#include "resources/NodeChain.h"
#include "search/Walk.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

enum class StartNodeStatus : int32_t { Unsearched = 0, Searching = 1, Done = 2 };

// What the thread manager shows of one start node.
struct StartNodeView {
    std::string name;
    std::string path;
    StartNodeStatus status;
    int32_t threadId;    // system id of the worker that took it first, -1 before
    int32_t workerIndex; // index of that worker among the search's workers, -1 before
    int32_t workers;     // workers walking below it now
};

// One piece of work for a worker: a start node, or a container below a start node that
// another worker's walk gave away.
struct WalkTask {
    int index = -1;                      // the start node's item
    const ResourceNode* start = nullptr; // not owned: the start node the queue keeps, or null
    PendingFolder folder;                // when start is null
};

// The start nodes of the current run and the work below them, handed to the workers. Filled by
// the user-interface thread before the workers start; drained by the workers; emptied when the
// run ends. A worker takes the next start node while one waits; when none does, it takes a
// container that the walk of a running start node gave away, so that every worker helps with
// one large start node. The queue also owns the run's stop flag.
class StartNodeQueue {
public:
    StartNodeQueue();
    ~StartNodeQueue();
    StartNodeQueue(const StartNodeQueue&) = delete;
    StartNodeQueue& operator=(const StartNodeQueue&) = delete;

    // Appends a copy of node and of every node above it, so that a search never reads nodes
    // that a view may delete meanwhile.
    void Add(const ResourceNode& node);
    // Lets the workers take work: clears the stop flag of an earlier run.
    void Begin();
    // Blocks until there is work for the worker; empty when the run is over: stopped, or
    // nothing waits and no walk is under way that could still give some away.
    std::optional<WalkTask> Take(int32_t threadId, int32_t workerIndex);
    // The worker has ended the task it took.
    void Finish(int index);
    // What the walks of one start node share: its stop flag and where they give work away.
    [[nodiscard]] WalkShare& ShareOf(int index);

    // Ends the run: nothing more is handed out and every walk stops at its next node.
    void Stop();
    [[nodiscard]] bool Stopped() const { return stopped_; }
    // Ends the walks below one start node that is being searched; their workers go on with
    // other work. False when it is not being searched.
    bool Pass(int index);

    // Workers waiting for work now.
    [[nodiscard]] int IdleWorkers() const { return waiting_; }
    [[nodiscard]] StartNodeStatus GetStatus(int index) const;
    void Clear();
    [[nodiscard]] size_t Size() const;
    [[nodiscard]] std::vector<StartNodeView> Snapshot() const;

private:
    class Item;

    void Give(Item& item, std::vector<PendingFolder> folders);
    [[nodiscard]] bool WantsWork() const { return waiting_ > pendingCount_; }

    std::vector<std::unique_ptr<Item>> items_; // items never move while workers hold them
    int cursor_ = 0;                           // the next start node to hand out
    int active_ = 0;                           // tasks under way
    mutable std::mutex lock_; // guards items_ (but their stop flags), cursor_ and active_
    std::condition_variable workAdded_;
    std::atomic<bool> stopped_{false};
    std::atomic<int> waiting_{0};      // workers blocked in Take
    std::atomic<int> pendingCount_{0}; // containers given away and not yet taken
};

} // namespace quarrow
