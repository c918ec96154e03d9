/*
 * Hands SMB helpers out to concurrent callers, one helper per call, and takes them back
 * afterwards. Each helper out with a caller has a Busy entry, with pid 0 while it is being
 * started; waiting helpers sit in idle_ from least to most recently used, all under lock_. New
 * helpers come from a launcher guarded by launcherLock_, never taken while lock_ is held. A reaper
 * thread stops helpers idle past idleLimit, and the launcher with the last of them.
 */
#include "platform/SmbHelperPool.h"

#include "platform/EngineLog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace quarrow {

SmbHelperPool::SmbHelperPool(Settings settings) : settings_(std::move(settings)) {
}

SmbHelperPool::~SmbHelperPool() {
    Shutdown();
    if (reaper_.joinable())
        reaper_.join();
}

std::unique_ptr<SmbHelper> SmbHelperPool::Acquire(int deadlineMilliseconds, std::string& reason) {
    {
        std::unique_lock guard(lock_);
        // Ends when a helper is idle or there is room for a new one: every helper given out
        // comes back (or is dropped) when its call ends, and each call is bounded.
        changed_.wait(guard,
                      [&] { return stopping_ || !idle_.empty() || busy_.size() < MaxHelpers; });
        if (stopping_) {
            reason = "the network is being shut down";
            return nullptr;
        }
        if (!idle_.empty()) {
            std::unique_ptr<SmbHelper> helper = std::move(idle_.back().helper);
            idle_.pop_back();
            busy_.push_back({helper->Pid(), helper->ProcessFd()});
            return helper;
        }
        // The placeholder counts toward MaxHelpers, so concurrent starts stay within the bound
        // while lock_ is released for the slow start.
        busy_.push_back({}); // holds the place of the helper being started
        if (!reaper_.joinable())
            reaper_ = std::thread([this] { Reap(); });
    }
    std::unique_ptr<SmbHelper> helper = StartHelper(deadlineMilliseconds, reason);
    std::unique_ptr<SmbHelper> dropped; // stopped outside the lock
    std::lock_guard guard(lock_);
    // Any placeholder will do: concurrent starts leave interchangeable pid-0 entries, and each
    // start fills or removes exactly one.
    const auto place =
        std::find_if(busy_.begin(), busy_.end(), [](const Busy& busy) { return busy.pid == 0; });
    // A helper finished after Shutdown began is not handed out; dropped is declared before guard,
    // so it is stopped after the lock is released.
    if (helper && stopping_) {
        reason = "the network is being shut down";
        dropped = std::move(helper);
    }
    if (helper)
        *place = {helper->Pid(), helper->ProcessFd()};
    else
        busy_.erase(place);
    return helper;
}

std::unique_ptr<SmbHelper> SmbHelperPool::StartHelper(int deadlineMilliseconds,
                                                      std::string& reason) {
    {
        std::lock_guard guard(launcherLock_);
        if (!launcherFailed_ && !launcher_) {
            launcher_ = SmbHelper::StartLauncher(settings_.program, settings_.configure, reason);
            launcherFailed_ = !launcher_;
        }
        if (launcher_) {
            // Example: a call with no deadline (-1) gives the launcher 10000 ms to answer; a call
            // with 3000 gives it 3000.
            const int deadline =
                deadlineMilliseconds >= 0 ? deadlineMilliseconds : LaunchDeadlineMilliseconds;
            std::unique_ptr<SmbHelper> helper = SmbHelper::Launch(*launcher_, deadline, reason);
            if (helper)
                return helper;
            // launcherFailed_ is never cleared, so every later helper is spawned directly.
            LogMessage(reason + "; network helpers are started afresh from now on");
            launcher_.reset();
            launcherFailed_ = true;
        }
    }
    reason.clear();
    return SmbHelper::Start(settings_.program, settings_.configure, reason);
}

void SmbHelperPool::GiveBack(std::unique_ptr<SmbHelper> helper, pid_t pid) {
    std::unique_ptr<SmbHelper> dropped;
    {
        std::lock_guard guard(lock_);
        busy_.erase(std::find_if(busy_.begin(), busy_.end(),
                                 [pid](const Busy& busy) { return busy.pid == pid; }));
        // A helper killed during the call, or any helper returned after Shutdown, is dropped;
        // either way the busy slot is free, so waiters are woken.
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
    std::unique_ptr<SmbHelper> helper = Acquire(deadlineMilliseconds, reason);
    if (!helper) {
        std::lock_guard guard(lock_);
        if (stopping_)
            return ECANCELED;
        LogMessage(reason);
        return ELIBACC;
    }
    {
        std::lock_guard guard(lock_);
        // Ids come from one counter under lock_, so concurrent calls carry different ids, which
        // Run checks against every frame.
        request.id = nextId_++;
    }
    const pid_t pid = helper->Pid(); // a helper that is stopped forgets it
    std::string problem;
    const int error = helper->Run(request, deadlineMilliseconds, entries, files, problem);
    if (!problem.empty() && error != ETIMEDOUT) // a server's silence is the caller's to report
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
    std::vector<pid_t> pids;
    for (const Busy& busy : busy_)
        pids.push_back(busy.pid);
    return pids;
}

void SmbHelperPool::Shutdown() {
    std::vector<Idle> idle;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        idle.swap(idle_);
        // Signals go through each busy helper's process descriptor, so a reused pid is never hit;
        // placeholders and helpers without a descriptor are skipped, and their calls' Run then
        // sees the socket close.
        for (const Busy& busy : busy_)
            if (busy.processFd >= 0)
                ::syscall(SYS_pidfd_send_signal, busy.processFd, SIGKILL, nullptr, 0);
    }
    changed_.notify_all();
    idle.clear(); // each idle helper ends as its socket closes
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
            // The launcher goes with the last helper: an idle program keeps no process.
            const bool none = idle_.empty() && busy_.empty();
            guard.unlock();
            expired.clear();
            if (none) {
                std::unique_ptr<SmbHelper> launcher;
                {
                    std::lock_guard launching(launcherLock_);
                    // The launcher is moved out under its own lock and stopped as launcher leaves
                    // this scope; the next start makes a new one unless launcherFailed_ is set.
                    launcher = std::move(launcher_);
                }
            }
            guard.lock();
            continue;
        }
        // Example: with idleLimit 20000 ms and the oldest helper idle since t, the reaper sleeps
        // until t + 20 s unless a returned helper or Shutdown wakes it first.
        if (idle_.empty())
            changed_.wait(guard);
        else
            changed_.wait_until(guard, idle_.front().since + settings_.idleLimit);
    }
}

} // namespace quarrow
