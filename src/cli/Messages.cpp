/*
 * Formats every error message as one prefixed, translated line with control characters escaped,
 * written to err in a single call.
 */
#include "cli/Messages.h"

#include "cli/TerminalText.h"
#include "resources/Translation.h"

#include <string>

namespace quarrow::cli {

void PrintError(std::FILE* err, std::string_view message) {
    const std::string line = "quarrow-cli: " + WithControlsEscaped(Translated(message)) + "\n";
    std::fwrite(line.data(), 1, line.size(), err); // one write: workers share err
}

} // namespace quarrow::cli
