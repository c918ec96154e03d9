#include "catalog/CatalogChanges.h"

#include "catalog/Catalog.h"

#include <cerrno>
#include <ctime>
#include <signal.h>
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

    bool Row() { return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW; }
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

bool ReadCatalogSnapshot(const std::string& file, CatalogSnapshot& snapshot) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        // One read transaction: the stamp and the places belong to the same state.
        read = Execute(db, "BEGIN") && ReadStamp(db, snapshot.stamp);
        if (read) {
            Query places(db, "SELECT path FROM places ORDER BY path");
            while (places.Row())
                snapshot.places.push_back(places.Bytes(0));
            const int64_t now = std::time(nullptr);
            Query watches(db, "SELECT path, pid, beat FROM watches WHERE live != 0");
            while (watches.Row()) {
                const auto pid = static_cast<pid_t>(watches.Integer(1));
                const bool running = ::kill(pid, 0) == 0 || errno == EPERM;
                if (pid > 0 && running && watches.Integer(2) >= now - Catalog::StaleWatchSeconds)
                    snapshot.livePlaces.push_back(watches.Bytes(0));
            }
            Execute(db, "COMMIT");
        }
    }
    sqlite3_close_v2(db);
    return read;
}

} // namespace quarrow
