#pragma once

#include <cstdio>
#include <string_view>

namespace quarrow::cli {

// Writes "quarrow-cli: MESSAGE" as one line, the message in the session's language
// (resources/Translation); control characters in the message (a newline or
// an escape sequence in a typed name) are written as \xHH so that the line stays one line.
void PrintError(std::FILE* err, std::string_view message);

} // namespace quarrow::cli
