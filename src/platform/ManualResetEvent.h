#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quarrow {

// An event that stays signalled until reset: Wait returns at once while it is signalled and
// blocks while it is reset. Any thread may signal, reset or wait.
class ManualResetEvent {
public:
    explicit ManualResetEvent(std::string name, bool signalled = true)
        : name_(std::move(name)), signalled_(signalled) {}

    void Signal() {
        {
            std::lock_guard guard(lock_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard guard(lock_);
        signalled_ = false;
    }
    [[nodiscard]] bool IsSignalled() const { return signalled_; }
    // Signalled, it returns without taking the lock: workers call it at every folder.
    void Wait() {
        if (signalled_)
            return;
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return signalled_.load(); });
    }
    [[nodiscard]] const std::string& Name() const { return name_; }

private:
    const std::string name_;
    mutable std::mutex lock_; // changes of signalled_ are made under it
    std::condition_variable changed_;
    std::atomic<bool> signalled_;
};

} // namespace quarrow
