#pragma once

#include "cli/CliOptions.h"

#include <cstdint>
#include <cstdio>

namespace quarrow {
class ResultTree;
class SearchEngine;
} // namespace quarrow

namespace quarrow::cli {

// Prints the result tree: one item per line, two spaces of indent per level, Name, Size and
// Type separated by tabs; items deeper than maxDepth are left out (negative: no limit). On a
// terminal, control characters in names show as '?'.
void PrintResultTree(const ResultTree& results, int maxDepth, std::FILE* out);

// Names on err, one line each as it happens, every place engine's runs could not list and why.
// With clearLine, each line first clears the progress line the terminal shows.
void ReportSkippedPlaces(SearchEngine& engine, std::FILE* err, bool clearLine = false);

// True when out is a terminal, where names are shown with their control characters as '?'.
bool ShowsOnTerminal(std::FILE* out);

// Checks, before a run, the file --save names, so that a FIFO, a device or a folder that takes
// no file is refused at once rather than after the whole walk; false after a message on err.
bool CheckSaveFile(const CliOptions& options, std::FILE* err);

// Sorts, prints (unless maxDepth is below -1) and saves the result tree as the options say;
// false after a message on err when the save failed.
bool FinishResults(const CliOptions& options, ResultTree& results, int maxDepth, std::FILE* out,
                   std::FILE* err);

} // namespace quarrow::cli
