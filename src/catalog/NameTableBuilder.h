#pragma once

#include "catalog/CatalogChanges.h"

#include <string>

namespace quarrow {

// Makes the name table (NameTable) of the catalog at catalogFile afresh from what the file
// holds, in one read of it, and puts it in place of the old one at once: a program that has
// the old one mapped keeps reading it, the next one opens the new. Two programs may make it at
// the same time (the last one's stays); one killed while making it leaves the old one in place
// and a temporary file that the next one removes. False with error set when it fails; stamp is
// the state of the catalog the table was made from.
bool BuildNameTable(const std::string& catalogFile, CatalogStamp& stamp, std::string& error);

} // namespace quarrow
