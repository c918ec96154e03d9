#pragma once

#include "cli/CliOptions.h"

#include <cstdint>
#include <cstdio>

namespace quarrow {
class ResultTree;
}

namespace quarrow::cli {

// Prints the result tree: one item per line, two spaces of indent per level, Name, Size and
// Type separated by tabs; items deeper than maxDepth are left out (negative: no limit).
void PrintResultTree(const ResultTree& results, int maxDepth, std::FILE* out);

// Sorts, prints (unless maxDepth is below -1) and saves the result tree as the options say;
// false after a message on err when the save failed.
// Tells how many folders could not be read, when any.
void ReportUnreadable(uint64_t folders, std::FILE* err);

bool FinishResults(const CliOptions& options, ResultTree& results, int maxDepth, std::FILE* out,
                   std::FILE* err);

} // namespace quarrow::cli
