#pragma once

#include "platform/SmbHelper.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

// The SMB helper processes of one network object: as many as callers need at once (a search's
// workers plus the views), each started when no idle one is left, handed back after its call,
// stopped after idling for idleLimit, and all stopped when the pool goes. Call may run on any
// number of threads at once; each call has a helper to itself, so calls never wait for each
// other (up to MaxHelpers at once; callers beyond that wait for a helper to come back).
// Helpers are copies made by a launcher process (see HelperProtocol.h), started with the first
// helper and stopped when the last is, which spares each helper the loading of the library;
// once the launcher fails, helpers are started afresh.
class SmbHelperPool {
public:
    struct Settings {
        std::string program; // the helper program to start
        helper::Configure configure;
        std::chrono::milliseconds idleLimit{20000};
    };
    static constexpr size_t MaxHelpers = 64;
    // How long a launcher may take to make a helper for a call without a deadline (a call's
    // own deadline bounds it otherwise); it answers at once unless it is stuck.
    static constexpr int LaunchDeadlineMilliseconds = 10000;

    explicit SmbHelperPool(Settings settings);
    ~SmbHelperPool(); // no call may be under way
    SmbHelperPool(const SmbHelperPool&) = delete;
    SmbHelperPool& operator=(const SmbHelperPool&) = delete;

    // Runs request on a helper of its own (see SmbHelper::Run). A helper that broke down is
    // replaced for the next call; what went wrong goes to the engine's log. ELIBACC when no
    // helper can be started.
    int Call(helper::Request request, int deadlineMilliseconds,
             std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files);

    // Ends every call under way at once (its helper is killed; the call fails with
    // ECONNABORTED) and fails every later one with ECANCELED: for a program that is closing
    // while a server keeps it waiting. Any thread.
    void Shutdown();

    // The helpers now running, idle or busy; and the process ids of the busy ones (for tests).
    [[nodiscard]] size_t Running() const;
    [[nodiscard]] std::vector<pid_t> BusyPids() const;

private:
    struct Idle {
        std::unique_ptr<SmbHelper> helper;
        std::chrono::steady_clock::time_point since;
    };
    std::unique_ptr<SmbHelper> Acquire(int deadlineMilliseconds, std::string& reason);
    // A new helper from the launcher (started here when there is none), else started afresh.
    std::unique_ptr<SmbHelper> StartHelper(int deadlineMilliseconds, std::string& reason);
    void GiveBack(std::unique_ptr<SmbHelper> helper, pid_t pid);
    // Runs on reaper_: stops helpers idle for longer than the limit. Ends when stopping_ is set.
    void Reap();

    const Settings settings_;

    mutable std::mutex lock_;         // guards everything below
    std::condition_variable changed_; // a helper came back, or the pool is stopping
    struct Busy {
        pid_t pid = 0;      // 0 while the helper is being started
        int processFd = -1; // owned by the helper, which stays alive while it is listed here
    };
    std::vector<Idle> idle_; // most recently used last
    std::vector<Busy> busy_; // helpers out with a caller
    uint32_t nextId_ = 1;
    bool stopping_ = false;
    std::thread reaper_; // started with the first helper

    std::mutex launcherLock_;             // guards the launcher; taken without lock_ held
    std::unique_ptr<SmbHelper> launcher_; // started with the first helper, stopped with the last
    bool launcherFailed_ = false;         // it failed once: helpers are started afresh
};

} // namespace quarrow
