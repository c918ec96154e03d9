/*
 * Hands the start nodes of a search run, and the folders their walks give away, to a pool of
 * worker threads. Add copies each start node's chain before the run, Begin clears the stop flag,
 * and each worker then loops over Take, walks the task, and calls Finish with the task's index.
 * Walks reach their item through ShareOf as a WalkShare, asking WantsWork, calling Give with spare
 * folders and polling Stopped, which Stop and Pass set. One mutex guards the items and counters,
 * and one condition variable wakes the workers blocked in Take.
 */
#include "search/StartNodeQueue.h"

#include <iterator>

namespace quarrow {

// One start node: its chain, who walks below it, and the containers its walks gave away.
class StartNodeQueue::Item : public WalkShare {
public:
    explicit Item(StartNodeQueue& queue) : queue_(queue) {}

    [[nodiscard]] bool Stopped() const override { return passed || queue_.stopped_; }
    [[nodiscard]] bool WantsWork() const override { return queue_.WantsWork(); }
    void Give(std::vector<PendingFolder> folders) override {
        queue_.Give(*this, std::move(folders));
    }
    [[nodiscard]] ResourceNode* node() const { return chain.Target(); }

    NodeChain chain; // private copies of the selected node (the last) and every node above it
    StartNodeStatus status = StartNodeStatus::Unsearched;
    int32_t threadId = -1;
    int32_t workerIndex = -1;
    int32_t workers = 0;
    std::vector<PendingFolder> pending;
    std::atomic<bool> passed{false};

private:
    StartNodeQueue& queue_;
};

StartNodeQueue::StartNodeQueue() = default;
StartNodeQueue::~StartNodeQueue() = default;

void StartNodeQueue::Add(const ResourceNode& node) {
    std::vector<const ResourceNode*> nodes;
    // The chain is gathered from the selected node upward outside the lock; the reversed loop
    // appends copies top first, so the selected node ends up last, as the chain's target.
    for (const ResourceNode* above = &node; above != nullptr; above = above->parent)
        nodes.push_back(above);
    std::lock_guard guard(lock_);
    Item& item = *items_.emplace_back(std::make_unique<Item>(*this));
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        item.chain.Append(std::make_unique<ResourceNode>(**it));
}

void StartNodeQueue::Begin() {
    stopped_ = false;
}

std::optional<WalkTask> StartNodeQueue::Take(int32_t threadId, int32_t workerIndex) {
    std::unique_lock guard(lock_);
    // Ends: every wake-up either hands out work, or finds the run stopped or over; the last
    // task to finish and every stop wake all waiting workers.
    for (;;) {
        if (stopped_)
            return std::nullopt;
        // Start nodes go out in the order they were added, each once; workers take given-away
        // folders only after every start node has gone out.
        if (cursor_ < static_cast<int>(items_.size())) {
            const int index = cursor_++;
            Item& item = *items_[index];
            item.status = StartNodeStatus::Searching;
            item.threadId = threadId;
            item.workerIndex = workerIndex;
            ++item.workers;
            ++active_;
            return WalkTask{index, item.node(), {}};
        }
        // Folders come from the lowest-numbered item that has any, the most recently given first;
        // each one counts as a worker and an active task, so its item stays Searching until that
        // task finishes too.
        for (size_t index = 0; index < items_.size(); ++index) {
            Item& item = *items_[index];
            if (item.pending.empty())
                continue;
            WalkTask task{static_cast<int>(index), nullptr, std::move(item.pending.back())};
            item.pending.pop_back();
            --pendingCount_;
            ++item.workers;
            ++active_;
            return task;
        }
        // With no task under way no walk can give more work, so the run is over; otherwise wait
        // for a Give, a Stop or the last Finish.
        if (active_ == 0)
            return std::nullopt;
        ++waiting_;
        workAdded_.wait(guard);
        --waiting_;
    }
}

void StartNodeQueue::Finish(int index) {
    std::vector<PendingFolder> dropped; // freed outside the lock
    {
        std::lock_guard guard(lock_);
        Item& item = *items_[index];
        --active_;
        // The item is done only when its last worker finishes and no folder waits, or when it was
        // passed, in which case any leftover folders are dropped.
        if (--item.workers == 0 && (item.pending.empty() || item.passed)) {
            pendingCount_ -= static_cast<int>(item.pending.size());
            dropped.swap(item.pending);
            item.status = StartNodeStatus::Done;
        }
        if (active_ > 0)
            return;
    }
    workAdded_.notify_all(); // nothing is under way: waiting workers see the run is over
}

WalkShare& StartNodeQueue::ShareOf(int index) {
    std::lock_guard guard(lock_);
    return *items_[index];
}

void StartNodeQueue::Give(Item& item, std::vector<PendingFolder> folders) {
    {
        std::lock_guard guard(lock_);
        if (stopped_ || item.passed)
            return; // the folders are dropped with the stopped walk
        pendingCount_ += static_cast<int>(folders.size());
        for (PendingFolder& folder : folders)
            item.pending.push_back(std::move(folder));
    }
    workAdded_.notify_all();
}

void StartNodeQueue::Stop() {
    std::vector<PendingFolder> dropped;
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        for (const auto& item : items_) {
            std::move(item->pending.begin(), item->pending.end(), std::back_inserter(dropped));
            item->pending.clear();
        }
        pendingCount_ = 0;
    }
    workAdded_.notify_all();
}

bool StartNodeQueue::Pass(int index) {
    // Declared before the guard, so the dropped folders are destroyed after the lock is released.
    std::vector<PendingFolder> dropped;
    std::lock_guard guard(lock_);
    if (index < 0 || index >= static_cast<int>(items_.size()) ||
        items_[index]->status != StartNodeStatus::Searching)
        return false;
    Item& item = *items_[index];
    // Walks below the item see this through Stopped, and Give refuses their folders from now on.
    item.passed = true;
    pendingCount_ -= static_cast<int>(item.pending.size());
    dropped.swap(item.pending);
    return true;
}

StartNodeStatus StartNodeQueue::GetStatus(int index) const {
    std::lock_guard guard(lock_);
    if (index >= 0 && index < static_cast<int>(items_.size()))
        return items_[index]->status;
    return StartNodeStatus::Unsearched;
}

void StartNodeQueue::Clear() {
    std::lock_guard guard(lock_);
    // The counters are reset with the items, so the next run hands out start nodes from the first
    // one again.
    cursor_ = 0;
    active_ = 0;
    pendingCount_ = 0;
    items_.clear();
}

size_t StartNodeQueue::Size() const {
    std::lock_guard guard(lock_);
    return items_.size();
}

std::vector<StartNodeView> StartNodeQueue::Snapshot() const {
    std::lock_guard guard(lock_);
    std::vector<StartNodeView> views;
    views.reserve(items_.size());
    for (const auto& item : items_)
        views.push_back({item->node()->name, item->node()->path, item->status, item->threadId,
                         item->workerIndex, item->workers});
    return views;
}

} // namespace quarrow
