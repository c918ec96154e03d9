#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

namespace quarrow::cli {

// quarrow-cli index add|remove|update|list: the places kept in the catalog.
ExitCode RunIndex(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace quarrow::cli
