#pragma once

#include <string>
#include <vector>

namespace quarrow::cli {

enum class Command { None, Help, Version, Ls };

// The command line, parsed once; the commands only read it.
struct CliOptions {
    Command command = Command::None;
    std::vector<std::string> operands; // what follows the command's options
    std::string error;                 // set when the command line is unusable
};

CliOptions ParseCommandLine(int argc, char** argv);

// The usage text printed by --help.
const char* UsageText();

// Exit statuses.
enum ExitCode : int { ExitOk = 0, ExitNoMatch = 1, ExitBadInput = 2 };

} // namespace quarrow::cli
