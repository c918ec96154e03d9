#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace quarrow {

// Which state of the catalog's file something was made from. The file counts every change to
// its places and folders (triggers bump the count in the transaction that makes the change, so
// a killed writer leaves a count that matches what it left), and carries an identity of its
// own, so that a file set aside and begun again never passes for the old one.
struct CatalogStamp {
    std::string identity;
    int64_t changes = -1;

    friend bool operator==(const CatalogStamp&, const CatalogStamp&) = default;
};

// The indexed places and the programs watching them, read in one go with the stamp.
struct CatalogSnapshot {
    CatalogStamp stamp;
    std::vector<std::string> places;
    std::vector<std::string> livePlaces; // as Catalog::LivePlaces tells them
};

// Gives db (the catalog's file, open for writing) its change count when it has none yet;
// false with error set when that fails.
bool EnsureChangeCount(sqlite3* db, std::string& error);

// Reads the stamp, the places and the live places of the catalog at file, without writing to
// it and without checking its pages (CatalogStore::Open does that). False when there is no
// such file or it has no change count yet.
bool ReadCatalogSnapshot(const std::string& file, CatalogSnapshot& snapshot);

// The stamp alone (one read of the file), read inside the transaction db has open.
bool ReadStamp(sqlite3* db, CatalogStamp& stamp);

} // namespace quarrow
