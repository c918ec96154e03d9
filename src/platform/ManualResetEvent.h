#pragma once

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
    [[nodiscard]] bool IsSignalled() const {
        std::lock_guard guard(lock_);
        return signalled_;
    }
    void Wait() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return signalled_; });
    }
    [[nodiscard]] const std::string& Name() const { return name_; }

private:
    const std::string name_;
    mutable std::mutex lock_; // guards signalled_
    std::condition_variable changed_;
    bool signalled_;
};

} // namespace quarrow
