#pragma once

#include "catalog/CatalogChanges.h"
#include "catalog/CatalogStore.h"

#include <string>
#include <sys/stat.h>
#include <vector>

struct sqlite3;

namespace quarrow {

// The catalog's stamp, places and watches as a small file beside the catalog's own
// (catalog.sqlite-snapshot), so that a run that only looks names up learns them without
// opening SQLite (which reads and parses the schema and rebuilds the shared index of the
// write-ahead log in every new process).
//
// The file is never trusted further than these rules keep it true:
// - Every connection that writes the catalog removes the file in its commit hook, which runs
//   while the connection holds the write lock and before the commit can be seen. A file that
//   is there therefore tells the state of the last commit, and a writer killed after the hook
//   leaves no file at all.
// - A reader that finds no usable file reads the catalog itself and writes the file again only
//   while holding the catalog's write lock across both, so that no commit (and no hook) can
//   come between what it read and the file it leaves.
// - A file names the boot it was written in (a crash may lose the removal of a file while the
//   commit after it reached the disk) and the catalog file by device and inode (a catalog set
//   aside and begun again is another file).
// - It is written whole under no name and linked into place, and carries a sum of its bytes:
//   a damaged or cut file is not used (the reader then reads the catalog).
struct SnapshotRows {
    CatalogStamp stamp;
    std::vector<std::string> places;
    std::vector<PlaceWatch> watches; // why is not kept
};

// Where the snapshot of the catalog at catalogFile lies.
std::string SnapshotFileFor(const std::string& catalogFile);

// Makes every commit of db remove the snapshot file at snapshotFile, which must outlive db's
// connection. A commit whose file cannot be removed fails (it is rolled back).
void DropSnapshotOnCommit(sqlite3* db, const std::string& snapshotFile);

// The rows of the snapshot of the catalog at catalogFile (catalog is its status, as stat gives
// it), when a usable one lies beside it.
bool ReadSnapshotFile(const std::string& catalogFile, const struct stat& catalog,
                      SnapshotRows& rows);

// Writes rows as the snapshot of the catalog at catalogFile. Only for a caller that read rows
// under the catalog's write lock and still holds it. False when it could not be written (the
// next reader reads the catalog again).
bool WriteSnapshotFile(const std::string& catalogFile, const struct stat& catalog,
                       const SnapshotRows& rows);

} // namespace quarrow
