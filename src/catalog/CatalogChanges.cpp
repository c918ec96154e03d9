#include "catalog/CatalogChanges.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogSnapshotFile.h"

#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>

namespace quarrow {
namespace {

// One row: the file's identity (random, made with the row) and its count of changes. Every
// change to a place or a folder bumps the count in the same transaction.
constexpr const char* kChangeCount = R"(
CREATE TABLE IF NOT EXISTS changes(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    identity BLOB NOT NULL,
    count INTEGER NOT NULL
);
INSERT OR IGNORE INTO changes VALUES(1, randomblob(16), 0);
CREATE TRIGGER IF NOT EXISTS folder_added AFTER INSERT ON folders
    BEGIN UPDATE changes SET count = count + 1; END;
CREATE TRIGGER IF NOT EXISTS folder_changed AFTER UPDATE ON folders
    BEGIN UPDATE changes SET count = count + 1; END;
CREATE TRIGGER IF NOT EXISTS folder_gone AFTER DELETE ON folders
    BEGIN UPDATE changes SET count = count + 1; END;
CREATE TRIGGER IF NOT EXISTS place_added AFTER INSERT ON places
    BEGIN UPDATE changes SET count = count + 1; END;
CREATE TRIGGER IF NOT EXISTS place_gone AFTER DELETE ON places
    BEGIN UPDATE changes SET count = count + 1; END;
)";

// The last trigger made: a file that has it has all of them.
constexpr const char* kHasChangeCount =
    "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'place_gone'";

class Query {
public:
    Query(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~Query() { sqlite3_finalize(statement_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Row() {
        code_ = statement_ == nullptr ? SQLITE_ERROR : sqlite3_step(statement_);
        return code_ == SQLITE_ROW;
    }
    // Every row was read (Row() said no more for want of rows, not for a failure).
    [[nodiscard]] bool Done() const { return code_ == SQLITE_DONE; }
    [[nodiscard]] int64_t Integer(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    [[nodiscard]] std::string Bytes(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int code_ = SQLITE_OK;
};

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

bool EnsureChangeCount(sqlite3* db, std::string& error) {
    {
        Query has(db, kHasChangeCount);
        if (has.Row() && has.Integer(0) == 1)
            return true;
    }
    if (Execute(db, "BEGIN IMMEDIATE") && Execute(db, kChangeCount) && Execute(db, "COMMIT"))
        return true;
    error = std::string("counting the catalog's changes: ") + sqlite3_errmsg(db);
    if (sqlite3_get_autocommit(db) == 0)
        Execute(db, "ROLLBACK");
    return false;
}

bool ReadStamp(sqlite3* db, CatalogStamp& stamp) {
    Query select(db, "SELECT identity, count FROM changes WHERE id = 1");
    if (!select.Row())
        return false;
    stamp.identity = select.Bytes(0);
    stamp.changes = select.Integer(1);
    return !stamp.identity.empty();
}

namespace {

// Reads the rows of a snapshot from the catalog at file. When the write lock can be had at
// once, they are read under it and left beside the file for the next reader; else they are
// read as any reader reads (a writer at work would remove the snapshot anyway).
bool ReadRows(const std::string& file, SnapshotRows& rows) {
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return false;
        }
    }
    sqlite3_busy_timeout(db, 0);
    const bool locked = Execute(db, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db, 10000);
    // One read transaction: the stamp and the places belong to the same state.
    if ((locked || Execute(db, "BEGIN")) && ReadStamp(db, rows.stamp)) {
        Query places(db, "SELECT path FROM places ORDER BY path");
        while (places.Row())
            rows.places.push_back(places.Bytes(0));
        Query watches(db, "SELECT path, pid, beat, live FROM watches");
        while (watches.Row())
            rows.watches.push_back(PlaceWatch{watches.Bytes(0), watches.Integer(1),
                                              watches.Integer(2), watches.Integer(3) != 0, ""});
        read = places.Done() && watches.Done();
        // The status the snapshot is made for is the file's as the lock holds it.
        struct stat status {};
        if (read && locked && ::stat(file.c_str(), &status) == 0)
            WriteSnapshotFile(file, status, rows);
    }
    Execute(db, "ROLLBACK");
    sqlite3_close_v2(db);
    return read;
}

} // namespace

bool ReadCatalogSnapshot(const std::string& file, CatalogSnapshot& snapshot) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    SnapshotRows rows;
    if (!ReadSnapshotFile(file, status, rows) && !ReadRows(file, rows))
        return false;
    snapshot.stamp = std::move(rows.stamp);
    snapshot.places = std::move(rows.places);
    const int64_t now = std::time(nullptr);
    for (PlaceWatch& watch : rows.watches)
        if (Catalog::LiveAt(watch, now))
            snapshot.livePlaces.push_back(std::move(watch.path));
    return true;
}

} // namespace quarrow
