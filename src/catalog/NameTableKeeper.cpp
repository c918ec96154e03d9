/*
 * A thread of its own compares the catalog's stamp, read through one read-only connection it keeps
 * open, with the stamp of the last table made, and makes the table again when they differ. It
 * starts from the stamp of the table already on disk, if one opens. The destructor sets ending_
 * under the lock and wakes the thread, which then closes its connection.
 */
#include "catalog/NameTableKeeper.h"

#include "catalog/NameTable.h"
#include "catalog/NameTableBuilder.h"

#include <sqlite3.h>

namespace quarrow {
namespace {

// The catalog's stamp now, through a connection kept open for it (opened when needed).
bool StampNow(const std::string& file, sqlite3*& db, CatalogStamp& stamp) {
    if (db == nullptr &&
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle; closing and clearing it makes the next poll try
        // opening again.
        sqlite3_close_v2(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, 1000);
    return ReadStamp(db, stamp);
}

} // namespace

NameTableKeeper::NameTableKeeper(std::string catalogFile)
    : catalogFile_(std::move(catalogFile)), worker_([this] { Work(); }) {
}

NameTableKeeper::~NameTableKeeper() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void NameTableKeeper::Work() {
    sqlite3* db = nullptr;
    CatalogStamp made;
    {
        std::string why;
        if (const auto table = NameTable::Open(NameTable::FileFor(catalogFile_), why))
            made = table->Stamp();
    }
    auto pause = Poll;
    std::unique_lock guard(lock_);
    // Ends: when the keeper goes.
    while (!wake_.wait_for(guard, pause, [this] { return ending_; })) {
        // The lock is held only while waiting, so the destructor can set ending_ during a build.
        guard.unlock();
        pause = Poll;
        CatalogStamp now;
        if (StampNow(catalogFile_, db, now) && now != made) {
            const auto start = std::chrono::steady_clock::now();
            std::string error;
            CatalogStamp built;
            // made moves only on success, so a failed build is tried again at the next poll.
            if (BuildNameTable(catalogFile_, built, error))
                made = built;
            // The next wait lasts at least as long as the build did, so building takes at most
            // half the time.
            pause = std::max(Poll, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start));
        }
        guard.lock();
    }
    sqlite3_close_v2(db);
}

} // namespace quarrow
