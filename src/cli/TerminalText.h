#pragma once

#include <string>
#include <string_view>

namespace quarrow::cli {

// Names reach a terminal, which obeys the control characters in them (ESC ] 0 ; ... BEL
// retitles it; ESC [ moves the cursor). These write control characters (C0, DEL and C1, the
// latter encoded in UTF-8 or as lone bytes, also where they stand inside a malformed sequence)
// another way; everything else stays byte for byte. Every byte the command line writes to a
// terminal passes through one of them.

// Each control character as '?', as ls and find show names on a terminal.
std::string ShownOnTerminal(std::string_view text);
// Each byte of a control character as \xHH, for messages that must stay one line.
std::string WithControlsEscaped(std::string_view text);

} // namespace quarrow::cli
