#include "search/StartNodeQueue.h"

#include "search/SearchEngine.h"

namespace quarrow {

void StartNodeQueue::Add(const ResourceNode& node) {
    std::vector<const ResourceNode*> nodes;
    for (const ResourceNode* above = &node; above != nullptr; above = above->parent)
        nodes.push_back(above);
    StartNodeItem item;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        item.chain.Append(new ResourceNode(**it));
    std::lock_guard guard(itemLock_);
    items_.push_back(std::move(item));
}

std::pair<ResourceNode*, int> StartNodeQueue::TakeNext() {
    std::lock_guard guard(itemLock_);
    if (cursor_ >= static_cast<int>(items_.size()))
        return {nullptr, -1};
    const int index = cursor_++;
    return {items_[index].node(), index};
}

void StartNodeQueue::SetStatus(int index, StartNodeStatus status) {
    std::lock_guard guard(itemLock_);
    if (index >= 0 && index < static_cast<int>(items_.size()))
        items_[index].status = status;
}

StartNodeStatus StartNodeQueue::GetStatus(int index) const {
    std::lock_guard guard(itemLock_);
    if (index >= 0 && index < static_cast<int>(items_.size()))
        return items_[index].status;
    return StartNodeStatus::Unsearched;
}

void StartNodeQueue::SetTaker(int index, int32_t threadId, int32_t threadIndex) {
    std::lock_guard guard(itemLock_);
    if (index >= 0 && index < static_cast<int>(items_.size())) {
        items_[index].threadId = threadId;
        items_[index].threadIndex = threadIndex;
    }
}

int32_t StartNodeQueue::SearchingWorker(int index) const {
    std::lock_guard guard(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size()) ||
        items_[index].status != StartNodeStatus::Searching)
        return -1;
    return items_[index].threadIndex;
}

bool StartNodeQueue::ShouldContinue() const {
    std::lock_guard guard(frameLock_);
    return frame_->searchContinue;
}

void StartNodeQueue::Clear() {
    std::lock_guard guard(itemLock_);
    cursor_ = 0;
    items_.clear();
}

size_t StartNodeQueue::Size() const {
    std::lock_guard guard(itemLock_);
    return items_.size();
}

std::vector<StartNodeView> StartNodeQueue::Snapshot() const {
    std::lock_guard guard(itemLock_);
    std::vector<StartNodeView> views;
    views.reserve(items_.size());
    for (const StartNodeItem& item : items_)
        views.push_back(
            {item.node()->name, item.node()->path, item.status, item.threadId, item.threadIndex});
    return views;
}

} // namespace quarrow
