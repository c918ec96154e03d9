#pragma once

#include "catalog/CatalogChanges.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quarrow {

// Keeps the name table of a catalog made from the catalog's latest state, on a thread of its
// own, for a program that changes the catalog as it runs (a watch): the table follows a change
// within a poll and the time it takes to make it, so that a search after it reads a table made
// already instead of making one. Rebuilding takes at most half of the keeper's time while
// changes keep coming.
class NameTableKeeper {
public:
    static constexpr std::chrono::milliseconds Poll{250};

    explicit NameTableKeeper(std::string catalogFile);
    ~NameTableKeeper();
    NameTableKeeper(const NameTableKeeper&) = delete;
    NameTableKeeper& operator=(const NameTableKeeper&) = delete;

private:
    void Work();

    const std::string catalogFile_;
    std::mutex lock_; // guards ending_
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread worker_;
};

} // namespace quarrow
