#pragma once

#include "search/SearchEngine.h"

#include <QString>

namespace quarrow {

// What the windows say at the end of a run: how it ended, how many files it found (with their
// total for disk usage) and how many places it could not read, as in "Search stopped — 12
// files found" or "Disk usage complete — 40 files, 1.2 MB (2 folders could not be read)".
// Numbers in the language the program shows.
[[nodiscard]] QString RunEndText(const RunSummary& run);

} // namespace quarrow
