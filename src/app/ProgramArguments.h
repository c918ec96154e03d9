#pragma once

#include <QString>
#include <optional>

namespace quarrow {

// The desktop program's command line, read before any window system is reached: --help and
// --version are answered on stdout (exit 0) and an unknown option is refused on stderr (exit
// 2) without a display. The options every Qt program takes (-platform, -style, ...) are listed
// in the help and left in argv for QApplication. Texts are in the session's language.
struct ProgramArguments {
    std::optional<int> exitCode; // set when the program ends here, with this status
    QString address;             // the place to show first; empty for none
};

[[nodiscard]] ProgramArguments ReadProgramArguments(int argc, char** argv);

// Until EndDisplayCheck, a QApplication that cannot reach a display ends the program with one
// line on stderr and status 1, in place of Qt's abort; what Qt says meanwhile is held back and
// passed on once the application exists.
void BeginDisplayCheck();
void EndDisplayCheck();

} // namespace quarrow
