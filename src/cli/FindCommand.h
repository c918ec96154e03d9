#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

namespace quarrow::cli {

// Prints the path of every matching file below the start nodes as the matches arrive.
ExitCode RunFind(const CliOptions& options, std::FILE* out, std::FILE* err);

// Prints the path of every level that resolving the address reports.
ExitCode RunResolve(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace quarrow::cli
