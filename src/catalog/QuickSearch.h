#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class NameTable;
struct CatalogStamp;

// A file a quick search found, with what a list of results shows of it.
struct QuickHit {
    std::string folder; // its folder's path, ending with '/'
    std::string name;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970
    uint32_t attributes = 0;
};

// What one pattern found in the catalog's name table.
struct QuickAnswer {
    uint64_t request = 0;            // the Search call it answers
    std::string error;               // why the pattern cannot be used; empty when it can
    std::vector<QuickHit> hits;      // the first ones found, in the order a walk reports them
    uint64_t found = 0;              // all of them
    std::vector<std::string> places; // the indexed places searched
};

// Searches the names of every indexed place as a user types: each Search replaces the one
// before it, which is stopped where it is and never answered. The names are scanned on a
// thread of the searcher's own, so a caller never waits for them; answers go to the function
// given, on that thread. The table is made again (on that thread too) when the catalog has
// changed since it was made.
class QuickSearch {
public:
    using Answered = std::function<void(QuickAnswer)>;
    // How often an idle searcher looks whether the catalog changed.
    static constexpr std::chrono::milliseconds IdleCheck{500};

    // catalogFile: the catalog's file (CatalogStore::DefaultFile() for the user's). limit:
    // the most hits an answer carries.
    QuickSearch(std::string catalogFile, size_t limit, Answered answered);
    ~QuickSearch();
    QuickSearch(const QuickSearch&) = delete;
    QuickSearch& operator=(const QuickSearch&) = delete;

    // Starts searching for pattern; returns the number its answer will carry.
    uint64_t Search(std::string pattern, bool regularExpression, bool matchCase);
    // Stops the search under way and forgets the one waiting: no answer comes for them.
    void Cancel();

private:
    struct Request {
        uint64_t number = 0;
        std::string pattern;
        bool regularExpression = false;
        bool matchCase = false;
    };
    void Work();
    QuickAnswer Answer(const Request& request);
    // Makes table_ the table of the catalog's state stamp, made again when needed; false with
    // why when there is none.
    bool CurrentTable(const CatalogStamp& stamp, std::string& why);

    const std::string catalogFile_;
    const size_t limit_;
    const Answered answered_;
    std::mutex lock_; // guards waiting_, next_ and ending_
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    uint64_t next_ = 0;
    bool ending_ = false;
    std::atomic<bool> cancel_{false};
    std::shared_ptr<NameTable> table_; // the worker's alone
    std::thread worker_;
};

} // namespace quarrow
