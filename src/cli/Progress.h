#pragma once

#include <cstdio>

namespace quarrow {
class SearchEngine;
}

namespace quarrow::cli {

// Rewrites one line of a terminal with a run's progress, cut to the terminal's width.
void ShowProgress(const SearchEngine& engine, std::FILE* err);
// Clears that line.
void ClearProgress(std::FILE* err);

} // namespace quarrow::cli
