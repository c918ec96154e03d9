#pragma once

#include "resources/NodeChain.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

class SearchEngine;

enum class StartNodeStatus : int32_t { Unsearched = 0, Searching = 1, Done = 2 };

// One start node of a search and who searches it.
struct StartNodeItem {
    NodeChain chain; // private copies of the selected node (the last) and every node above it
    StartNodeStatus status = StartNodeStatus::Unsearched;
    int32_t threadId = -1;    // system id of the worker that took it
    int32_t threadIndex = -1; // index of that worker among the search's workers
    [[nodiscard]] ResourceNode* node() const { return chain.Target(); }
};

// What the thread manager shows of one item.
struct StartNodeView {
    std::string name;
    std::string path;
    StartNodeStatus status;
    int32_t threadId;
    int32_t threadIndex;
};

// The start nodes of the current search, handed to the workers one at a time. Filled by the
// user-interface thread before the workers start; drained by the workers; emptied by the last
// worker to finish. itemLock guards items and cursor; frameLock guards the engine's continue
// flag.
class StartNodeQueue {
public:
    explicit StartNodeQueue(SearchEngine* frame) : frame_(frame) {}
    virtual ~StartNodeQueue() = default;
    StartNodeQueue(const StartNodeQueue&) = delete;
    StartNodeQueue& operator=(const StartNodeQueue&) = delete;

    // Appends a copy of node and of every node above it, so that a search never reads nodes
    // that a view may delete meanwhile.
    void Add(const ResourceNode& node);
    // The next item's node (still owned by the queue) and its index; null and -1 when all
    // items have been handed out.
    std::pair<ResourceNode*, int> TakeNext();
    void SetStatus(int index, StartNodeStatus status);
    [[nodiscard]] StartNodeStatus GetStatus(int index) const;
    // Records the worker that took an item.
    void SetTaker(int index, int32_t threadId, int32_t threadIndex);
    // The worker index of the item, -1 when it is not being searched.
    [[nodiscard]] int32_t SearchingWorker(int index) const;
    [[nodiscard]] bool ShouldContinue() const;
    void Clear();
    [[nodiscard]] size_t Size() const;
    [[nodiscard]] std::vector<StartNodeView> Snapshot() const;

    std::string patternText; // as typed; written before the workers start, then only read

    std::mutex& frameLock() const { return frameLock_; }

private:
    SearchEngine* frame_; // not owned: the engine owns the queue
    std::vector<StartNodeItem> items_;
    int cursor_ = 0;
    mutable std::mutex itemLock_;  // guards items_ and cursor_
    mutable std::mutex frameLock_; // guards the engine's searchContinue
};

} // namespace quarrow
