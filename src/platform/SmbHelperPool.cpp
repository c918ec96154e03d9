#include "platform/SmbHelperPool.h"

#include "platform/EngineLog.h"

#include <algorithm>
#include <cerrno>

namespace quarrow {

SmbHelperPool::SmbHelperPool(Settings settings) : settings_(std::move(settings)) {
}

SmbHelperPool::~SmbHelperPool() {
    std::vector<Idle> helpers;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        helpers.swap(idle_);
    }
    changed_.notify_all();
    if (reaper_.joinable())
        reaper_.join();
    helpers.clear(); // each helper ends as its socket closes
}

std::unique_ptr<SmbHelper> SmbHelperPool::Acquire(std::string& reason) {
    {
        std::unique_lock guard(lock_);
        // Ends when a helper is idle or there is room for a new one: every helper given out
        // comes back (or is dropped) when its call ends, and each call is bounded.
        changed_.wait(guard, [&] { return !idle_.empty() || busy_.size() < MaxHelpers; });
        if (!idle_.empty()) {
            std::unique_ptr<SmbHelper> helper = std::move(idle_.back().helper);
            idle_.pop_back();
            busy_.push_back(helper->Pid());
            return helper;
        }
        busy_.push_back(0); // holds the place of the helper being started
        if (!reaper_.joinable())
            reaper_ = std::thread([this] { Reap(); });
    }
    std::unique_ptr<SmbHelper> helper =
        SmbHelper::Start(settings_.program, settings_.configure, reason);
    std::lock_guard guard(lock_);
    const auto place = std::find(busy_.begin(), busy_.end(), 0);
    if (helper)
        *place = helper->Pid();
    else
        busy_.erase(place);
    return helper;
}

void SmbHelperPool::GiveBack(std::unique_ptr<SmbHelper> helper, pid_t pid) {
    std::unique_ptr<SmbHelper> dropped;
    {
        std::lock_guard guard(lock_);
        busy_.erase(std::find(busy_.begin(), busy_.end(), pid));
        if (helper->Usable() && !stopping_)
            idle_.push_back({std::move(helper), std::chrono::steady_clock::now()});
        else
            dropped = std::move(helper); // stopped outside the lock
    }
    changed_.notify_all();
}

int SmbHelperPool::Call(helper::Request request, int deadlineMilliseconds,
                        std::vector<helper::BrowseEntry>& entries,
                        std::vector<DirectoryEntry>& files) {
    std::string reason;
    std::unique_ptr<SmbHelper> helper = Acquire(reason);
    if (!helper) {
        LogMessage(reason);
        return ELIBACC;
    }
    {
        std::lock_guard guard(lock_);
        request.id = nextId_++;
    }
    const pid_t pid = helper->Pid(); // a helper that is stopped forgets it
    std::string problem;
    const int error = helper->Run(request, deadlineMilliseconds, entries, files, problem);
    if (!problem.empty() && error != ETIMEDOUT) // a timeout is the caller's to report
        LogMessage(problem);
    GiveBack(std::move(helper), pid);
    return error;
}

size_t SmbHelperPool::Running() const {
    std::lock_guard guard(lock_);
    return idle_.size() + busy_.size();
}

std::vector<pid_t> SmbHelperPool::BusyPids() const {
    std::lock_guard guard(lock_);
    return busy_;
}

void SmbHelperPool::Reap() {
    std::unique_lock guard(lock_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<Idle> expired;
        // The least recently used come first.
        while (!idle_.empty() && now - idle_.front().since >= settings_.idleLimit) {
            expired.push_back(std::move(idle_.front()));
            idle_.erase(idle_.begin());
        }
        if (!expired.empty()) {
            guard.unlock();
            expired.clear();
            guard.lock();
            continue;
        }
        if (idle_.empty())
            changed_.wait(guard);
        else
            changed_.wait_until(guard, idle_.front().since + settings_.idleLimit);
    }
}

} // namespace quarrow
