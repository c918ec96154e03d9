/*
 * Keeps a merged list of self-announcing servers found by background discovery runs. StartLocked
 * puts Run on a thread; Run asks each source on a thread of its own, and each server a source
 * hands on goes through Learn, which merges it with the last run's result into servers_. When
 * every source has returned, Run replaces lastRun_ and servers_ with the whole result, marks it
 * current and wakes AwaitRun's waiters. Each change raises changes_, and TellListener calls the
 * listener once per count. Refresh clears current_, so the next request starts a new run.
 */
#include "platform/ServerDirectory.h"

#include "platform/EngineLog.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <thread>

namespace quarrow {
bool SameServerName(std::string_view a, std::string_view b) {
    // The lengths must match first; each byte is cast to unsigned char before std::tolower, whose
    // argument may not be a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Records keep the order in which their names first appear, and a record with an empty name is
// dropped.
std::vector<DiscoveredServer> MergeServers(std::vector<DiscoveredServer> servers) {
    std::vector<DiscoveredServer> merged;
    for (DiscoveredServer& server : servers) {
        if (server.name.empty())
            continue;
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& known) {
            return SameServerName(known.name, server.name);
        });
        if (same == merged.end()) {
            merged.push_back(std::move(server));
            continue;
        }
        // Only an empty workgroup is filled, so the first non-empty one wins: workgroups "", then
        // W1, then W2 for one name give W1.
        if (same->workgroup.empty())
            same->workgroup = server.workgroup;
        for (std::string& address : server.addresses)
            if (std::find(same->addresses.begin(), same->addresses.end(), address) ==
                same->addresses.end())
                same->addresses.push_back(std::move(address));
        // A source is joined only when its text does not already occur in the joined string:
        // sources a, b, a give "a, b".
        if (same->source.find(server.source) == std::string::npos)
            same->source += ", " + server.source;
    }
    return merged;
}

ServerDirectory::ServerDirectory(std::vector<DiscoverySource> sources,
                                 std::chrono::milliseconds firstAnswer)
    : sources_(std::move(sources)), firstAnswer_(firstAnswer) {
}

ServerDirectory::~ServerDirectory() {
    // Set before the lock is taken, so a running source sees it at once through progress.
    cancel_ = true;
    std::thread runner;
    {
        std::lock_guard guard(lock_);
        // Moved out under the lock and joined outside it, because Run takes lock_ as it ends.
        runner = std::move(runner_);
    }
    // Ends: every source returns within about 100 ms of being cancelled.
    if (runner.joinable())
        runner.join();
}

std::thread ServerDirectory::StartLocked() {
    if (running_ || current_)
        return {};
    // The thread of the last run has handed everything on and is about to end: whoever
    // started this one waits for it, outside the lock.
    std::thread finished = std::move(runner_);
    running_ = true;
    runStarted_ = std::chrono::steady_clock::now();
    learnt_.clear();
    try {
        runner_ = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        running_ = false;
        // The run is marked current, so later calls return the present list instead of trying
        // again.
        current_ = true; // asking again at every listing would only fail again
        LogMessage(std::string("Servers that announce themselves are not asked: no thread: ") +
                   error.what());
    }
    return finished;
}

void ServerDirectory::Start() {
    std::thread finished;
    {
        std::lock_guard guard(lock_);
        finished = StartLocked();
    }
    if (finished.joinable())
        finished.join();
}

std::vector<DiscoveredServer> ServerDirectory::AwaitRun(bool whole) {
    std::unique_lock guard(lock_);
    if (std::thread finished = StartLocked(); finished.joinable()) {
        guard.unlock();
        finished.join();
        guard.lock();
    }
    // Ends: a run ends within its sources' bounds and wakes every waiter.
    if (whole)
        runEnded_.wait(guard, [this] { return !running_; });
    else
        runEnded_.wait_until(guard, runStarted_ + firstAnswer_, [this] { return !running_; });
    return servers_;
}

std::vector<DiscoveredServer> ServerDirectory::Servers() {
    return AwaitRun(true);
}

std::vector<DiscoveredServer> ServerDirectory::FirstServers() {
    return AwaitRun(false);
}

void ServerDirectory::Run() {
    // progress and found are shared by the source threads; the threads are joined before Run
    // returns, so both outlive them.
    const DiscoveryProgress progress{[this](const DiscoveredServer& server) { Learn(server); },
                                     &cancel_};
    std::vector<std::vector<DiscoveredServer>> found(sources_.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sources_.size(); ++i) {
        try {
            threads.emplace_back(
                [this, &found, &progress, i] { found[i] = sources_[i](progress); });
        } catch (const std::system_error&) {
            found[i] = sources_[i](progress); // no thread for it: asked here, one after another
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<DiscoveredServer> all;
    for (std::vector<DiscoveredServer>& some : found)
        std::move(some.begin(), some.end(), std::back_inserter(all));

    {
        std::lock_guard guard(lock_);
        // The whole result replaces the learnt view, so a server that did not answer this run
        // drops out; changes_ rises only when the list differs.
        lastRun_ = MergeServers(std::move(all));
        learnt_.clear();
        if (servers_ != lastRun_) {
            servers_ = lastRun_;
            ++changes_;
        }
        running_ = false;
        current_ = true;
        runEnded_.notify_all();
    }
    TellListener();
}

void ServerDirectory::Learn(const DiscoveredServer& server) {
    {
        std::lock_guard guard(lock_);
        learnt_.push_back(server);
        // learnt_ is merged again at each arrival and put first in known, so its workgroups win
        // over lastRun_'s.
        learnt_ = MergeServers(std::move(learnt_));
        // The last run's servers stay listed until this one ends.
        std::vector<DiscoveredServer> known = learnt_;
        known.insert(known.end(), lastRun_.begin(), lastRun_.end());
        known = MergeServers(std::move(known));
        if (known == servers_)
            return;
        servers_ = std::move(known);
        ++changes_;
    }
    TellListener();
}

void ServerDirectory::TellListener() {
    std::lock_guard guard(listenerLock_);
    uint64_t changes = 0;
    {
        std::lock_guard state(lock_);
        changes = changes_;
    }
    // Two threads that reach this with the same count call the listener only once.
    if (changes == toldChanges_)
        return; // another thread told of this change already
    toldChanges_ = changes;
    if (listener_)
        listener_();
}

void ServerDirectory::SetChangeListener(std::function<void()> listener) {
    std::lock_guard guard(listenerLock_);
    listener_ = std::move(listener);
}

std::optional<std::string> ServerDirectory::AddressOf(const std::string& name, bool probe) {
    std::vector<DiscoveredServer> servers;
    if (probe) {
        servers = Servers();
    } else {
        std::lock_guard guard(lock_);
        servers = servers_;
    }
    for (const DiscoveredServer& server : servers)
        if (SameServerName(server.name, name) && !server.addresses.empty())
            return server.addresses.front();
    return std::nullopt;
}

void ServerDirectory::Refresh() {
    std::lock_guard guard(lock_);
    // A run under way is as fresh as a new one would be.
    if (!running_)
        current_ = false;
}

} // namespace quarrow
