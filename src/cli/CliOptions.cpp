#include "cli/CliOptions.h"

#include <string_view>

namespace quarrow::cli {

const char* UsageText() {
    return "Usage: quarrow-cli COMMAND [OPTIONS] ARGUMENTS\n"
           "\n"
           "Commands:\n"
           "  ls ADDRESS     list the children of ADDRESS, one row per child, columns separated\n"
           "                 by a tab: Name and Comment for containers, Name, Size, Type and\n"
           "                 Modify for folders; folders first, each group sorted by name\n"
           "\n"
           "An ADDRESS is a local path, \"Desktop\", or one of the Desktop's children by name\n"
           "(\"Work Area\", \"My Documents\", \"Network Neighborhood\", \"All Network\").\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this text\n"
           "  --version      show the version\n"
           "\n"
           "Exit status: 0 on success, 2 when the command line or an address is unusable.\n";
}

CliOptions ParseCommandLine(int argc, char** argv) {
    CliOptions options;
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && (arg == "-h" || arg == "--help")) {
            options.command = Command::Help;
            return options;
        } else if (!operandsOnly && arg == "--version") {
            options.command = Command::Version;
            return options;
        } else if (options.command == Command::None) {
            if (arg == "ls") {
                options.command = Command::Ls;
            } else {
                options.error = "unknown command '" + std::string(arg) + "'";
                return options;
            }
        } else if (!operandsOnly && arg.size() > 1 && arg.front() == '-') {
            options.error = "unknown option '" + std::string(arg) + "'";
            return options;
        } else {
            options.operands.emplace_back(arg);
        }
    }
    if (options.command == Command::None)
        options.error = "no command given";
    else if (options.command == Command::Ls && options.operands.size() != 1)
        options.error = "ls takes exactly one ADDRESS";
    return options;
}

} // namespace quarrow::cli
