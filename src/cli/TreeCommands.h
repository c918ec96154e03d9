#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

namespace quarrow::cli {

// Measures the disk usage below the start and prints the result tree with its sums.
ExitCode RunDu(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace quarrow::cli
