#pragma once

#include "platform/DiscoveredServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quarrow {

// One way of finding servers that announce themselves (WS-Discovery, DNS-SD); it must end
// within its own bound whatever the network does, sooner when cancelled, and returns everything
// it found, having handed on each server as it learnt of it.
using DiscoverySource = std::function<std::vector<DiscoveredServer>(const DiscoveryProgress&)>;

// The servers that announced themselves during this session, from every source at once:
// one per name (ignoring case) with all its addresses, the first workgroup a source gave.
// A run asks every source on threads of its own in the background, so the slowest bounds it;
// its result is kept until Refresh, and what a run learns joins the list as it arrives.
// Thread-safe; the destructor cancels a run under way and waits for it.
class ServerDirectory {
public:
    // firstAnswer bounds how long FirstServers waits for a run: announcements that arrive later
    // are told through the change listener. The default waits for the whole run.
    explicit ServerDirectory(std::vector<DiscoverySource> sources,
                             std::chrono::milliseconds firstAnswer = std::chrono::hours(1));
    ~ServerDirectory();
    ServerDirectory(const ServerDirectory&) = delete;
    ServerDirectory& operator=(const ServerDirectory&) = delete;

    // Begins a run in the background unless one is under way or its result is still current.
    void Start();
    // The servers found by a whole run, starting one when none is current and waiting for it.
    std::vector<DiscoveredServer> Servers();
    // The servers known once the run ends or firstAnswer after it began, whichever is first:
    // what the network views list.
    std::vector<DiscoveredServer> FirstServers();
    // The address a server of that name was discovered at; with probe, after a whole run (one
    // is started when none is current), else only from what is known.
    std::optional<std::string> AddressOf(const std::string& name, bool probe);
    // The next question discovers again. Until that run ends, the servers of the last one stay
    // listed (the ones that no longer answer go when it ends).
    void Refresh();
    // Called, on a discovering thread, whenever the servers known change while a run is under
    // way or as it ends; never after it is replaced or the directory is gone. Null: none.
    void SetChangeListener(std::function<void()> listener);

private:
    // Starts a run unless one is under way or current; returns the thread of the last run,
    // for the caller to join outside the lock.
    std::thread StartLocked();
    std::vector<DiscoveredServer> AwaitRun(bool whole);
    void Run();
    void Learn(const DiscoveredServer& server);
    void TellListener();

    const std::vector<DiscoverySource> sources_;
    const std::chrono::milliseconds firstAnswer_;
    std::atomic<bool> cancel_{false};

    std::mutex lock_; // guards the members below
    std::condition_variable runEnded_;
    bool current_ = false; // a run ended since the last Refresh
    bool running_ = false;
    std::chrono::steady_clock::time_point runStarted_;
    std::vector<DiscoveredServer> lastRun_; // what the last whole run found
    std::vector<DiscoveredServer> learnt_;  // what the run under way has handed on so far
    std::vector<DiscoveredServer> servers_; // both merged: what is known now
    std::thread runner_;
    uint64_t changes_ = 0; // servers_ changed this many times

    std::mutex listenerLock_; // held while the listener runs and while it is replaced
    std::function<void()> listener_;
    uint64_t toldChanges_ = 0; // guarded by listenerLock_
};

// Whether two server (or workgroup) names are the same, ignoring ASCII letter case as the
// servers do.
bool SameServerName(std::string_view a, std::string_view b);

// Servers merged by name, ignoring case: the first record's name, the first workgroup any
// record gives, every address once in the order met, the sources joined.
std::vector<DiscoveredServer> MergeServers(std::vector<DiscoveredServer> servers);

} // namespace quarrow
