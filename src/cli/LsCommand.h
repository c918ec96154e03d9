#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

namespace quarrow::cli {

// Prints the children of the node at the address as the right-hand list shows them.
ExitCode RunLs(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace quarrow::cli
