#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::cli {

enum class Command { None, Help, Version, Ls, Find, Resolve };

// The command line, parsed once; the commands only read it.
struct CliOptions {
    Command command = Command::None;
    std::vector<std::string> operands; // what follows the command's options

    // find
    bool regularExpression = false;
    bool matchCase = false;
    int threads = 5;
    bool nulTerminated = false;

    // Network access.
    uint16_t port = 445;
    int timeoutSeconds = 5;
    std::optional<std::string> user; // --user USER[%DOMAIN]
    std::optional<std::string> domain;
    std::optional<std::string> authenticationFile; // -A FILE, smbclient's format

    std::string error; // set when the command line is unusable
};

CliOptions ParseCommandLine(int argc, char** argv);

// The usage text printed by --help.
const char* UsageText();

// Exit statuses.
enum ExitCode : int { ExitOk = 0, ExitNoMatch = 1, ExitBadInput = 2 };

} // namespace quarrow::cli
