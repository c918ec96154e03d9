/*
 * Keeps the catalog in one SQLite file and answers every question about it with statements it
 * prepares, runs and finalises within each call. Open may first check the file and rename a
 * damaged one or one of another version out of the way, then creates the tables once in
 * write-ahead mode; the constructor hooks every commit so that it removes the snapshot file beside
 * the catalog. Every failure goes through Failed, which records error_ and rolls back any open
 * transaction, so a method that writes several rows either commits all of them or none. Folders
 * are found by path ranges from TreeRanges; because paths are stored as blobs, the ranges are
 * compared byte by byte.
 */
#include "catalog/CatalogStore.h"

#include "catalog/CatalogChanges.h"
#include "catalog/CatalogPaths.h"
#include "catalog/CatalogSnapshotFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

namespace quarrow {

namespace {

// The layout of the file this version writes; a file marked otherwise is set aside.
constexpr int kSchemaVersion = 1;

// The page size of a new file (one already made keeps its own). A folder's listing takes
// hundreds of bytes to kilobytes: pages this large hold most of them whole, and a catalog of
// half a million entries is written and read in a quarter of the calls that small pages take.
// It must be set before the file is put in write-ahead mode.
constexpr const char* kPageSize = "PRAGMA page_size = 16384";

// How long a call waits while the other program holds the write lock.
constexpr int kBusyMilliseconds = 10000;

// Every path column is a BLOB, so comparisons and ORDER BY work on bytes, which the half-open
// ranges used below rely on. IF NOT EXISTS lets the whole text run again on a file that already
// has some of the tables.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS places(
    path BLOB PRIMARY KEY,
    added INTEGER NOT NULL,
    full_read INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS folders(
    id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,
    read_at INTEGER NOT NULL,
    other_device INTEGER NOT NULL,
    details BLOB NOT NULL,
    entries BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS watches(
    path BLOB PRIMARY KEY,
    pid INTEGER NOT NULL,
    beat INTEGER NOT NULL,
    live INTEGER NOT NULL,
    why TEXT NOT NULL
) WITHOUT ROWID;
)";

// One prepared statement, finalised when it goes.
class Statement {
public:
    // When preparing fails, statement_ stays null and Ready says so; callers must check Ready
    // before binding or stepping.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    // Finalising a null statement does nothing, so a statement that failed to prepare needs no
    // special case here.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] bool Ready() const { return statement_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, so a temporary or a view that dies before
    // Step is acceptable here.
    void Bind(int index, std::string_view bytes) {
        sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    // The same for bytes that stay as they are until the statement is reset.
    void BindLasting(int index, std::string_view bytes) {
        // SQLITE_STATIC makes SQLite keep only the pointer: the bytes must live until Reset (or
        // another Bind) replaces the binding.
        sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    int Step() { return sqlite3_step(statement_); }
    // Clearing the bindings after the reset drops any pointer bound by BindLasting, so nothing
    // points into bytes the caller may free next.
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    [[nodiscard]] int64_t Integer(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    // The view points into SQLite's copy of the current row and lasts only until the next Step,
    // Reset or finalise; a caller that keeps it must copy it. A NULL or empty blob gives an empty
    // view.
    [[nodiscard]] std::string_view Bytes(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return data == nullptr ? std::string_view()
                               : std::string_view(static_cast<const char*>(data), size);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Turns the triggers of a connection off while it lives: statements prepared meanwhile run
// without them.
class TriggersOff {
public:
    // The setting applies to statements prepared while this object lives. The destructor turns
    // triggers on again, whatever they were before.
    explicit TriggersOff(sqlite3* db) : db_(db) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* db_;
};

// Creates the folders of path's parent, for the user alone.
void MakeParentFolders(const std::string& path) {
    // Starts after index 0 so that the leading '/' does not yield an empty name. For
    // /h/u/.cache/quarrow/catalog.sqlite it makes /h, /h/u, /h/u/.cache and /h/u/.cache/quarrow,
    // never the file itself. It ignores folders that exist already, and 0700 applies only to the
    // folders it creates.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// Why the file at path cannot be used as this version's catalog; empty when it can (or when
// there is no file yet).
std::string ReasonToSetAside(const std::string& path) {
    struct stat status {};
    // Any stat failure, a missing file included, counts as usable: Open then creates the file.
    if (::stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file";
    sqlite3* db = nullptr;
    std::string reason;
    // Opened without SQLITE_OPEN_CREATE so that checking never makes a file. On failure db may
    // still hold a handle carrying the message, which the close below releases.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
    } else {
        sqlite3_busy_timeout(db, kBusyMilliseconds);
        Statement version(db, "PRAGMA user_version");
        // A file with user_version 0 and no tables is one just created and never filled; it
        // passes, and Open builds it.
        Statement tables(db, "SELECT count(*) FROM sqlite_master");
        // quick_check(1) reports at most one problem; its first row reads "ok" when there is none.
        Statement check(db, "PRAGMA quick_check(1)");
        // The version is judged before the check is stepped, so a file of another version is set
        // aside without reading all its pages.
        if (!version.Ready() || version.Step() != SQLITE_ROW || !tables.Ready() ||
            tables.Step() != SQLITE_ROW) {
            reason = sqlite3_errmsg(db);
        } else if (const int64_t found = version.Integer(0);
                   found != kSchemaVersion && !(found == 0 && tables.Integer(0) == 0)) {
            // For example, user_version 2 is set aside; 0 with three tables is set aside; 0 with
            // no tables passes.
            reason = "it was written by another version";
        } else if (!check.Ready() || check.Step() != SQLITE_ROW) {
            reason = sqlite3_errmsg(db);
        } else if (const std::string_view verdict = check.Bytes(0); verdict != "ok") {
            reason = "it is damaged (" + std::string(verdict) + ")";
        }
    }
    sqlite3_close_v2(db);
    return reason;
}

// Renames the file (and the journal files beside it) out of the way; the name it now has.
std::string SetAside(const std::string& path) {
    // The new name is the path plus ".set-aside-" and the UTC time, formatted as year, month, day,
    // hour, minute and second.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    ::gmtime_r(&now, &fields);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &fields);
    const std::string aside = path + ".set-aside-" + stamp;
    // The log files move first and their failures are ignored, since they may not exist. A -wal
    // left under the old name would be taken up as the log of the new file created there.
    for (const char* suffix : {"-wal", "-shm"})
        ::rename((path + suffix).c_str(), (aside + suffix).c_str());
    // Only the main file's rename decides the result; errno still holds its failure for the
    // message Open builds.
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return {};
    return aside;
}

} // namespace

CatalogStore::OpenResult CatalogStore::Open(const std::string& file, uint64_t maxBytes,
                                            Opening opening) {
    OpenResult result;
    MakeParentFolders(file);
    // Trusted skips the check entirely, and so does a file that does not yet exist.
    if (const std::string reason = opening == Opening::Checked ? ReasonToSetAside(file) : "";
        !reason.empty()) {
        const std::string aside = SetAside(file);
        if (aside.empty()) {
            result.message = "The catalog " + file + " cannot be used: " + reason +
                             ", and it could not be set aside: " + std::strerror(errno);
            return result;
        }
        // The open goes on after this message, so the caller receives both a new store and the
        // notice.
        result.message = "The catalog " + file + " was set aside as " + aside + " (" + reason +
                         "); a new one is built.";
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE here, unlike in the check, builds a new file where none is or where one
    // was just set aside.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        result.message = "The catalog " + file + " cannot be opened: " + sqlite3_errmsg(db);
        // Even a failed open may return a handle, which must be closed.
        sqlite3_close_v2(db);
        return result;
    }
    ::chmod(file.c_str(), 0600);
    // While the other program holds the write lock, calls wait up to ten seconds before they fail
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // From here store owns db: each early return destroys store, and with it closes the
    // connection. That close also rolls back a creation transaction that failed half way.
    std::unique_ptr<CatalogStore> store(new CatalogStore(db, file, maxBytes));
    // A new file gets its tables in one transaction; a file of this version is only read, so
    // that opening it writes (and waits for the disk) not at all.
    bool current = false;
    {
        // Kept in its own scope so the statement is finalised and its read transaction ends before
        // the page size and journal mode change, which need no transaction open.
        Statement version(db, "PRAGMA user_version");
        current =
            version.Ready() && version.Step() == SQLITE_ROW && version.Integer(0) == kSchemaVersion;
    }
    const std::string version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    // synchronous is set on every open because it belongs to the connection. The journal mode is
    // kept in the file, so a current file is already in write-ahead mode. Page size goes before
    // WAL, as the note at kPageSize requires. BEGIN IMMEDIATE makes two programs creating the file
    // at once take turns.
    if (!store->Execute("PRAGMA synchronous = NORMAL") ||
        (!current && (!store->Execute(kPageSize) || !store->Execute("PRAGMA journal_mode = WAL") ||
                      !store->Execute("BEGIN IMMEDIATE") || !store->Execute(kSchema) ||
                      !store->Execute(version.c_str()) || !store->Execute("COMMIT")))) {
        result.message = "The catalog " + file + " cannot be opened: " + store->error_;
        return result;
    }
    // The name table beside the file tells by the count whether it is up to date.
    if (!EnsureChangeCount(db, store->error_)) {
        result.message = "The catalog " + file + " cannot be opened: " + store->error_;
        return result;
    }
    result.store = std::move(store);
    return result;
}

CatalogStore::CatalogStore(sqlite3* db, const std::string& file, uint64_t maxBytes)
    : db_(db), snapshotFile_(SnapshotFileFor(file)), maxBytes_(maxBytes) {
    // Hooked before any statement runs, so even the transaction that creates the tables removes a
    // stale snapshot.
    DropSnapshotOnCommit(db_, snapshotFile_);
}

CatalogStore::~CatalogStore() {
    // db_ closes in the body, before the members are destroyed, so snapshotFile_ outlives the
    // connection as DropSnapshotOnCommit requires.
    sqlite3_close_v2(db_);
}

bool CatalogStore::Execute(const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs each statement in sql in turn (kSchema holds three) and stops at the first
    // that fails.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite's message is preferred when present; it is SQLite's allocation and must be freed with
    // sqlite3_free.
    error_ = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

// Always false, so callers can write return Failed(...). An example message: "adding an indexed
// place: database is locked (database is locked)".
bool CatalogStore::Failed(int code, const char* what) {
    error_ = std::string(what) + ": " + sqlite3_errstr(code) + " (" + sqlite3_errmsg(db_) + ")";
    // Rolls back only when a transaction is open, so a failure inside RemovePlace or WritePacked
    // leaves none half done.
    if (sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::vector<CatalogPlace> CatalogStore::Places() {
    std::vector<CatalogPlace> places;
    Statement select(db_, "SELECT path, added, full_read FROM places ORDER BY path");
    if (!select.Ready()) {
        Failed(sqlite3_errcode(db_), "reading the indexed places");
        return places;
    }
    int code = SQLITE_ROW;
    while ((code = select.Step()) == SQLITE_ROW)
        places.push_back(
            CatalogPlace{std::string(select.Bytes(0)), select.Integer(1), select.Integer(2)});
    // On a failed step the rows read so far are returned and error_ says why; RemovePlace checks
    // error_ for exactly this.
    if (code != SQLITE_DONE)
        Failed(code, "reading the indexed places");
    return places;
}

bool CatalogStore::AddPlace(std::string_view path, int64_t now) {
    // On a duplicate the row is left alone, keeping its added time and full_read.
    Statement insert(db_, "INSERT INTO places(path, added) VALUES(?1, ?2) "
                          "ON CONFLICT(path) DO NOTHING");
    if (!insert.Ready())
        return Failed(sqlite3_errcode(db_), "adding an indexed place");
    insert.Bind(1, path);
    insert.Bind(2, now);
    if (const int code = insert.Step(); code != SQLITE_DONE)
        return Failed(code, "adding an indexed place");
    return true;
}

bool CatalogStore::MarkFullRead(std::string_view path, int64_t when) {
    // A path that is not a place updates no row and still returns true.
    Statement update(db_, "UPDATE places SET full_read = ?2 WHERE path = ?1");
    if (!update.Ready())
        return Failed(sqlite3_errcode(db_), "marking a place read");
    update.Bind(1, path);
    update.Bind(2, when);
    if (const int code = update.Step(); code != SQLITE_DONE)
        return Failed(code, "marking a place read");
    return true;
}

bool CatalogStore::RemovePlace(std::string_view path) {
    const std::vector<CatalogPlace> places = Places();
    if (!error_.empty())
        return false;
    // What another place still holds stays: all of it when a place holds this one, else what
    // lies in the places nested in it.
    std::vector<std::string_view> kept;
    // Collects every other place that holds path or lies within it; kept views point into places,
    // which lives until the return.
    for (const CatalogPlace& other : places)
        if (other.path != path && (InTree(path, other.path) || InTree(other.path, path)))
            kept.push_back(other.path);
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    // All three statements are prepared after BEGIN IMMEDIATE, so each step runs inside the one
    // transaction.
    Statement forget(db_, "DELETE FROM places WHERE path = ?1");
    Statement select(db_, "SELECT path FROM folders WHERE path >= ?1 AND path < ?2");
    Statement clear(db_, "DELETE FROM folders WHERE path = ?1");
    if (!forget.Ready() || !select.Ready() || !clear.Ready())
        return Failed(sqlite3_errcode(db_), "removing an indexed place");
    forget.Bind(1, path);
    if (const int code = forget.Step(); code != SQLITE_DONE)
        return Failed(code, "removing an indexed place");
    // Paths to delete are gathered first and copied, because each view dies at the next Step, and
    // deleting is kept apart from the select that walks the same table.
    std::vector<std::string> gone;
    for (const auto& [first, end] : TreeRanges(path)) {
        select.Bind(1, std::string_view(first));
        select.Bind(2, std::string_view(end));
        int code = SQLITE_ROW;
        while ((code = select.Step()) == SQLITE_ROW) {
            const std::string_view folder = select.Bytes(0);
            // As the comment above says: a kept place that holds path keeps every folder.
            // Otherwise a folder stays when it lies in a nested place. Removing /a/ while /a/b/ is
            // a place drops /a/ and /a/x/ but keeps /a/b/ and /a/b/y/.
            if (std::none_of(kept.begin(), kept.end(), [&](std::string_view nested) {
                    return InTree(folder, nested) || InTree(path, nested);
                }))
                gone.emplace_back(folder);
        }
        if (code != SQLITE_DONE)
            return Failed(code, "removing an indexed place");
        // Reset before the next range's Bind, since a statement that has returned rows cannot take
        // new bindings until it is reset.
        select.Reset();
    }
    for (const std::string& folder : gone) {
        clear.Bind(1, std::string_view(folder));
        if (const int code = clear.Step(); code != SQLITE_DONE)
            return Failed(code, "removing an indexed place");
        clear.Reset();
    }
    // When COMMIT fails, Failed replaces Execute's message with SQLite's code and text and rolls
    // back.
    return Execute("COMMIT") || Failed(sqlite3_errcode(db_), "removing an indexed place");
}

bool CatalogStore::WriteWatch(const PlaceWatch& watch) {
    // An existing watch for the path is overwritten field by field, so the latest beat from any
    // process wins.
    Statement write(db_, "INSERT INTO watches(path, pid, beat, live, why) VALUES(?1, ?2, ?3, ?4, "
                         "?5) ON CONFLICT(path) DO UPDATE SET pid = ?2, beat = ?3, live = ?4, "
                         "why = ?5");
    if (!write.Ready())
        return Failed(sqlite3_errcode(db_), "noting a watch");
    write.Bind(1, watch.path);
    write.Bind(2, watch.pid);
    write.Bind(3, watch.beat);
    write.Bind(4, int64_t{watch.live ? 1 : 0});
    write.Bind(5, watch.why);
    if (const int code = write.Step(); code != SQLITE_DONE)
        return Failed(code, "noting a watch");
    return true;
}

bool CatalogStore::EndWatches(int64_t pid) {
    // A pid with no watches deletes nothing and succeeds.
    Statement clear(db_, "DELETE FROM watches WHERE pid = ?1");
    if (!clear.Ready())
        return Failed(sqlite3_errcode(db_), "ending the watches");
    clear.Bind(1, pid);
    if (const int code = clear.Step(); code != SQLITE_DONE)
        return Failed(code, "ending the watches");
    return true;
}

std::vector<PlaceWatch> CatalogStore::Watches() {
    std::vector<PlaceWatch> watches;
    Statement select(db_, "SELECT path, pid, beat, live, why FROM watches ORDER BY path");
    if (!select.Ready()) {
        Failed(sqlite3_errcode(db_), "reading the watches");
        return watches;
    }
    int code = SQLITE_ROW;
    while ((code = select.Step()) == SQLITE_ROW)
        watches.push_back(PlaceWatch{std::string(select.Bytes(0)), select.Integer(1),
                                     select.Integer(2), select.Integer(3) != 0,
                                     std::string(select.Bytes(4))});
    if (code != SQLITE_DONE)
        Failed(code, "reading the watches");
    return watches;
}

uint64_t CatalogStore::Bytes() {
    Statement pages(db_, "PRAGMA page_count");
    Statement pageSize(db_, "PRAGMA page_size");
    if (!pages.Ready() || !pageSize.Ready() || pages.Step() != SQLITE_ROW ||
        pageSize.Step() != SQLITE_ROW)
        return 0;
    return static_cast<uint64_t>(pages.Integer(0)) * static_cast<uint64_t>(pageSize.Integer(0));
}

CatalogStore::WriteOutcome CatalogStore::WriteFolders(const std::vector<CatalogFolder>& folders) {
    std::vector<PackedFolderAt> packed;
    // Entries are packed once here; details are packed row by row in WritePacked.
    packed.reserve(folders.size());
    for (const CatalogFolder& folder : folders) {
        auto kept = std::make_shared<PackedFolder>();
        kept->readAt = folder.readAt;
        kept->otherDevice = folder.otherDevice;
        kept->details = folder.details;
        kept->entries = PackEntries(folder.entries);
        packed.push_back(PackedFolderAt{folder.path, std::move(kept)});
    }
    return WritePacked(packed);
}

CatalogStore::WriteOutcome CatalogStore::WritePacked(const std::vector<PackedFolderAt>& folders) {
    // An empty batch opens no transaction, so it neither commits nor removes the snapshot.
    if (folders.empty())
        return WriteOutcome::Written;
    // The bound is tested once, before the batch: a batch that starts below maxBytes is written
    // whole even when it carries the file past the bound.
    if (Bytes() >= maxBytes_)
        return WriteOutcome::Full;
    if (!Execute("BEGIN IMMEDIATE"))
        return WriteOutcome::Failed;
    // The file's triggers count every folder written; run for each row they make SQLite keep a
    // copy of every page the row changes (a statement within a transaction that writes more
    // than one table must be undoable alone), gigabytes for a large place. The rows are written
    // without them, and the count moves by as much in the same transaction.
    const TriggersOff triggersOff(db_);
    // triggersOff is declared before both statements, so they are destroyed first and only then
    // are triggers turned on again.
    Statement write(db_, "INSERT INTO folders(path, read_at, other_device, details, entries) "
                         "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(path) DO UPDATE SET "
                         "read_at = ?2, other_device = ?3, details = ?4, entries = ?5");
    Statement count(db_, "UPDATE changes SET count = count + ?1");
    if (!write.Ready() || !count.Ready()) {
        Failed(sqlite3_errcode(db_), "writing the catalog");
        return WriteOutcome::Failed;
    }
    for (const auto& [path, folder] : folders) {
        const std::string details = PackDetails(folder->details);
        // Bound without a copy: the texts outlive the step that reads them.
        write.BindLasting(1, path);
        write.Bind(2, folder->readAt);
        write.Bind(3, int64_t{folder->otherDevice ? 1 : 0});
        // details is declared inside the loop and lives past the Reset at the end of the
        // iteration, which clears the binding before the string goes.
        write.BindLasting(4, details);
        write.BindLasting(5, folder->entries);
        if (const int code = write.Step(); code != SQLITE_DONE) {
            Failed(code, "writing the catalog");
            return WriteOutcome::Failed;
        }
        write.Reset();
    }
    // The count moves by every row written, new or replaced: three folders add three.
    count.Bind(1, static_cast<int64_t>(folders.size()));
    if (const int code = count.Step(); code != SQLITE_DONE) {
        Failed(code, "writing the catalog");
        return WriteOutcome::Failed;
    }
    // A commit whose hook cannot remove the snapshot fails here as well; Failed then rolls back
    // whatever remains open.
    if (!Execute("COMMIT")) {
        Failed(sqlite3_errcode(db_), "writing the catalog");
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

bool CatalogStore::ForgetTree(std::string_view path) {
    // No transaction is opened, so each range deletes as its own statement; after a failure,
    // ranges already done stay deleted.
    Statement clear(db_, "DELETE FROM folders WHERE path >= ?1 AND path < ?2");
    if (!clear.Ready())
        return Failed(sqlite3_errcode(db_), "forgetting a folder");
    for (const auto& [first, end] : TreeRanges(path)) {
        clear.Bind(1, std::string_view(first));
        clear.Bind(2, std::string_view(end));
        if (const int code = clear.Step(); code != SQLITE_DONE)
            return Failed(code, "forgetting a folder");
        clear.Reset();
    }
    return true;
}

namespace {

// Ends with a space so that a WHERE clause can be appended.
constexpr const char* kFolderColumns = "SELECT path, read_at, other_device, details, entries "
                                       "FROM folders ";

// The folder in the current row of select; false when its entries are damaged.
bool FolderOfRow(const Statement& select, CatalogFolder& folder) {
    // The path and times are filled before the unpacking is checked, so on false folder is left
    // partly filled.
    folder.path = select.Bytes(0);
    folder.readAt = select.Integer(1);
    folder.otherDevice = select.Integer(2) != 0;
    std::optional<DirectoryEntry> details = UnpackDetails(select.Bytes(3));
    std::optional<std::vector<DirectoryEntry>> entries = UnpackEntries(select.Bytes(4));
    if (!details || !entries)
        return false;
    folder.details = std::move(*details);
    folder.entries = std::move(*entries);
    return true;
}

} // namespace

std::vector<CatalogFolder> CatalogStore::ReadTree(std::string_view path) {
    std::vector<CatalogFolder> folders;
    size_t damaged = 0;
    ReadTreePacked(path, [&](CatalogFolder&& folder, std::string_view entries) {
        std::optional<std::vector<DirectoryEntry>> unpacked = UnpackEntries(entries);
        if (!unpacked) {
            ++damaged;
            return;
        }
        folder.entries = std::move(*unpacked);
        folders.push_back(std::move(folder));
    });
    // Reports the count, for example "2 folder listings in the catalog are damaged", only when no
    // earlier failure has set error_, which it would otherwise hide.
    if (damaged != 0 && error_.empty())
        error_ = std::to_string(damaged) + " folder listings in the catalog are damaged";
    return folders;
}

void CatalogStore::ReadTreePacked(
    std::string_view path,
    const std::function<void(CatalogFolder&& folder, std::string_view entries)>& take) {
    const std::string sql =
        std::string(kFolderColumns) + "WHERE path >= ?1 AND path < ?2 ORDER BY path";
    Statement select(db_, sql.c_str());
    if (!select.Ready()) {
        Failed(sqlite3_errcode(db_), "reading the catalog");
        return;
    }
    for (const auto& [first, end] : TreeRanges(path)) {
        select.Bind(1, std::string_view(first));
        select.Bind(2, std::string_view(end));
        int code = SQLITE_ROW;
        while ((code = select.Step()) == SQLITE_ROW) {
            CatalogFolder folder;
            folder.path = select.Bytes(0);
            folder.readAt = select.Integer(1);
            folder.otherDevice = select.Integer(2) != 0;
            // Details that fail to unpack are left at their defaults and not reported here, unlike
            // in FolderOfRow.
            if (std::optional<DirectoryEntry> details = UnpackDetails(select.Bytes(3)))
                folder.details = std::move(*details);
            // The entries view is valid only during take, since the next Step replaces the row; a
            // taker that keeps it must copy it.
            take(std::move(folder), select.Bytes(4));
        }
        if (code != SQLITE_DONE) {
            Failed(code, "reading the catalog");
            return;
        }
        select.Reset();
    }
}

std::optional<CatalogFolder> CatalogStore::ReadFolder(std::string_view path) {
    const std::string sql = std::string(kFolderColumns) + "WHERE path = ?1";
    Statement select(db_, sql.c_str());
    if (!select.Ready()) {
        Failed(sqlite3_errcode(db_), "reading the catalog");
        return std::nullopt;
    }
    select.Bind(1, path);
    const int code = select.Step();
    // A folder that is absent gives nullopt and leaves error_ as it was.
    if (code == SQLITE_DONE)
        return std::nullopt;
    CatalogFolder folder;
    if (code != SQLITE_ROW) {
        Failed(code, "reading the catalog");
        return std::nullopt;
    }
    if (!FolderOfRow(select, folder)) {
        error_ = "the catalog's listing of " + std::string(path) + " is damaged";
        return std::nullopt;
    }
    return folder;
}

std::string CatalogStore::DefaultFile() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    // XDG_CACHE_HOME counts only when it is absolute. Without HOME the folder is "/.cache", giving
    // /.cache/quarrow/catalog.sqlite.
    if (cache != nullptr && cache[0] == '/') {
        folder = cache;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.cache";
    }
    return folder + "/quarrow/catalog.sqlite";
}

} // namespace quarrow
