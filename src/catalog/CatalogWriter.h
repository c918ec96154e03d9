#pragma once

#include "catalog/CatalogFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class CatalogStore;

// Writes the listings the walks read into the catalog's file, on a thread of its own, so that
// no walk waits for the disk. Listings are gathered into large transactions: one per folder
// would rewrite the same pages of the file over and over, and take the writer as long as the
// walk. A listing waits at most a fraction of a second before it is written.
class CatalogWriter {
public:
    CatalogWriter(std::string file, uint64_t maxBytes);
    ~CatalogWriter(); // writes what is queued, then ends
    CatalogWriter(const CatalogWriter&) = delete;
    CatalogWriter& operator=(const CatalogWriter&) = delete;

    // The folder at path, packed as the memory keeps it (shared, not copied).
    void Add(std::string path, std::shared_ptr<const PackedFolder> folder);
    // Forgets the folder at path and everything below it, in order with the folders added.
    void Forget(std::string path);
    // Returns once everything added before the call is written (or could not be).
    void Flush();
    // Why listings were not written (the bound reached, a failing disk); empty when all were.
    [[nodiscard]] std::string Problem() const;

private:
    // A folder to write; one with forget set stands for ForgetTree of its path.
    struct Change {
        bool forget = false;
        PackedFolderAt folder;
    };
    void Queue(Change change, size_t bytes);
    void Run();
    std::string Write(CatalogStore& store, std::vector<Change>& batch);

    const std::string file_;
    const uint64_t maxBytes_;
    mutable std::mutex lock_; // guards everything below
    std::condition_variable changed_;
    std::vector<Change> queued_;
    size_t queuedBytes_ = 0;                              // of the packed entries queued
    std::chrono::steady_clock::time_point firstQueuedAt_; // of the changes queued
    uint64_t added_ = 0;                                  // folders added since the start
    uint64_t handled_ = 0;                                // of those, written or given up
    uint64_t wanted_ = 0;                                 // how many of them Flush waits for
    bool ending_ = false;
    std::string problem_;
    std::thread thread_; // last: starts once the members above exist
};

} // namespace quarrow
