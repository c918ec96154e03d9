#pragma once

#include "cli/CliOptions.h"

#include <cstdio>
#include <optional>
#include <string>

namespace quarrow::cli {

// A find answered from the catalog's name table, without a walk: when the run asks nothing of
// a walk the table cannot give (a tree, a saved result, other bounds, more than one start) and
// its start lies in a place the run answers from the catalog, with every folder below it kept.
// The output is the one a one-worker walk through the catalog gives. Nothing when the run must
// walk instead (nothing was written then).
std::optional<ExitCode> FindByNameTable(const CliOptions& options, const std::string& startPath,
                                        std::FILE* out, std::FILE* err);

} // namespace quarrow::cli
