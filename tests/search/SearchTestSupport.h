#pragma once

// Helpers shared by the search tests: a document over this machine, start nodes for local
// paths, a thread-safe collection of reported paths and bounded waits.

#include "platform/LocalSystem.h"
#include "resources/NodeChain.h"
#include "resources/QuarrowDoc.h"
#include "support/Waits.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarrow::test {

// The document the walks of a test list through: this machine's drives, no network.
struct LocalDocument {
    LocalSystem local;
    CQuarrowDoc document{local};
};

// The chain of nodes for a local path, as the command line builds it; throws when the path
// names nothing.
inline NodeChain ChainFor(CQuarrowDoc& document, const std::string& path) {
    NodeChain chain;
    std::string reason;
    if (!ChainForAddress(document, path, chain, reason))
        throw std::runtime_error("no start node for " + path + ": " + reason);
    return chain;
}

// The paths of the reported nodes, from any thread.
class FoundPaths {
public:
    void Add(const std::string& path) {
        std::lock_guard guard(lock_);
        paths_.push_back(path);
    }
    [[nodiscard]] std::vector<std::string> InOrder() const {
        std::lock_guard guard(lock_);
        return paths_;
    }
    [[nodiscard]] std::vector<std::string> Sorted() const {
        std::vector<std::string> paths = InOrder();
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    [[nodiscard]] size_t Count() const {
        std::lock_guard guard(lock_);
        return paths_.size();
    }
    void Clear() {
        std::lock_guard guard(lock_);
        paths_.clear();
    }

private:
    mutable std::mutex lock_; // guards paths_
    std::vector<std::string> paths_;
};

// A one-shot event that a test waits for with a limit, so that a hang fails instead of
// hanging.
class Latch {
public:
    void Open() {
        {
            std::lock_guard guard(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, [this] { return open_; });
    }
    [[nodiscard]] bool IsOpen() const {
        std::lock_guard guard(lock_);
        return open_;
    }

private:
    mutable std::mutex lock_; // guards open_
    std::condition_variable changed_;
    bool open_ = false;
};

inline constexpr std::chrono::seconds WaitLimit = PollLimit;

} // namespace quarrow::test
