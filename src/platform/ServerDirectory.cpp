#include "platform/ServerDirectory.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace quarrow {
bool SameServerName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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
        if (same->workgroup.empty())
            same->workgroup = server.workgroup;
        for (std::string& address : server.addresses)
            if (std::find(same->addresses.begin(), same->addresses.end(), address) ==
                same->addresses.end())
                same->addresses.push_back(std::move(address));
        if (same->source.find(server.source) == std::string::npos)
            same->source += ", " + server.source;
    }
    return merged;
}

ServerDirectory::ServerDirectory(std::vector<DiscoverySource> sources)
    : sources_(std::move(sources)) {
}

std::vector<DiscoveredServer> ServerDirectory::Servers() {
    std::unique_lock guard(lock_);
    // Ends: a run under way ends within its sources' bounds and wakes every waiter.
    ran_.wait(guard, [this] { return !running_; });
    if (known_)
        return servers_;
    running_ = true;
    guard.unlock();

    std::vector<std::vector<DiscoveredServer>> found(sources_.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sources_.size(); ++i)
        threads.emplace_back([this, &found, i] { found[i] = sources_[i](); });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<DiscoveredServer> all;
    for (std::vector<DiscoveredServer>& some : found)
        std::move(some.begin(), some.end(), std::back_inserter(all));

    guard.lock();
    servers_ = MergeServers(std::move(all));
    known_ = true;
    running_ = false;
    ran_.notify_all();
    return servers_;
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
    known_ = false;
}

} // namespace quarrow
