#pragma once

#include "catalog/CatalogFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace quarrow {

// A place the user asked to keep in the catalog (a folder, a drive, a share or a server), with
// when it was last read whole.
struct CatalogPlace {
    std::string path;         // as its node carries it, ending with '/'
    int64_t added = 0;        // seconds since 1970 (UTC)
    int64_t lastFullRead = 0; // 0: never read whole
};

// A program that keeps a place live, as it last said so: the desktop program or
// quarrow-cli index watch notes every place it watches, and again at every beat, so that a
// watch whose program ended without a word goes stale.
struct PlaceWatch {
    std::string path;
    int64_t pid = 0;   // the watching process
    int64_t beat = 0;  // when it last said so, in seconds since 1970
    bool live = false; // every change reaches the catalog
    std::string why;   // why not, when not
};

// The catalog's file: the indexed places and the folders read in them. One SQLite database in
// write-ahead mode, so that the desktop program and the command line can read it while one of
// them writes, and a program killed while writing leaves the last whole transaction behind.
//
// A file of another version, or one SQLite finds damaged, is never read on: opening it sets it
// aside (renamed beside itself) and starts an empty catalog, with a message saying so. A fault
// found later (a disk that fails while the program runs) makes every call fail from then on
// with Error() saying why; the next start sets the file aside.
//
// Not shared between threads: each thread that needs the catalog opens its own.
class CatalogStore {
public:
    // What a write did.
    enum class WriteOutcome {
        Written,
        Full,   // the file has reached its bound (maxBytes): nothing was written
        Failed, // Error() says why
    };

    struct OpenResult {
        std::unique_ptr<CatalogStore> store; // empty when the file could not be opened at all
        std::string message; // why not, or that a damaged file was set aside; empty when fine
    };

    // How far a file is checked as it opens.
    enum class Opening {
        Checked, // its version and its pages: a file of another version or damaged is set aside
        Trusted, // another connection of the program has checked it
    };

    // Opens or creates the catalog at file (its folder is created, for the user alone), bounded
    // to maxBytes on disk.
    static OpenResult Open(const std::string& file, uint64_t maxBytes,
                           Opening opening = Opening::Checked);

    ~CatalogStore();
    CatalogStore(const CatalogStore&) = delete;
    CatalogStore& operator=(const CatalogStore&) = delete;

    [[nodiscard]] std::vector<CatalogPlace> Places();
    // Adds place (again: keeps its history); false on a failure.
    bool AddPlace(std::string_view path, int64_t now);
    // Forgets place and every folder read in it that lies in no other place.
    bool RemovePlace(std::string_view path);
    bool MarkFullRead(std::string_view path, int64_t when);

    bool WriteWatch(const PlaceWatch& watch);
    // Forgets every watch of the process pid (it ends).
    bool EndWatches(int64_t pid);
    [[nodiscard]] std::vector<PlaceWatch> Watches();

    // Replaces the remembered listings of folders by theirs, in one transaction.
    WriteOutcome WriteFolders(const std::vector<CatalogFolder>& folders);
    // The same for folders packed already.
    WriteOutcome WritePacked(const std::vector<PackedFolderAt>& folders);
    // Forgets the folder at path and everything remembered below it (a folder that is gone).
    bool ForgetTree(std::string_view path);
    // Every remembered folder at path or below it, in order of their paths (a folder before the
    // folders in it). A damaged listing is left out, and Error() says so.
    [[nodiscard]] std::vector<CatalogFolder> ReadTree(std::string_view path);
    // The same with each folder's entries as they are packed (PackEntries), unread: for a
    // reader that keeps them packed. A damaged packing is found when they are unpacked.
    void ReadTreePacked(
        std::string_view path,
        const std::function<void(CatalogFolder&& folder, std::string_view entries)>& take);
    // The remembered folder at path, when there is one.
    [[nodiscard]] std::optional<CatalogFolder> ReadFolder(std::string_view path);

    // The file's size now, in bytes, and its bound.
    [[nodiscard]] uint64_t Bytes();
    [[nodiscard]] uint64_t MaxBytes() const { return maxBytes_; }
    // The last failure, empty when none.
    [[nodiscard]] const std::string& Error() const { return error_; }

    // Where the catalog lives for this user: $XDG_CACHE_HOME/quarrow/catalog.sqlite, or under
    // ~/.cache when that is not set (or not absolute).
    static std::string DefaultFile();

private:
    CatalogStore(sqlite3* db, const std::string& file, uint64_t maxBytes);

    bool Execute(const char* sql);
    bool Failed(int code, const char* what);

    sqlite3* db_;
    // The snapshot beside the file, which every commit of db_ removes.
    std::string snapshotFile_;
    uint64_t maxBytes_;
    std::string error_;
};

} // namespace quarrow
