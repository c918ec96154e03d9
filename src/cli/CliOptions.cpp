#include "cli/CliOptions.h"

#include <charconv>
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
           "An ADDRESS is a local path, a network address (//server/share/dir,\n"
           "\\\\server\\share\\dir or smb://server/share/dir), \"Desktop\", or one of the\n"
           "Desktop's children by name (\"Work Area\", \"My Documents\",\n"
           "\"Network Neighborhood\", \"All Network\").\n"
           "\n"
           "Options:\n"
           "  --port N                     SMB port of the servers (default 445)\n"
           "  --timeout SECONDS            longest wait for a server's answer (default 5)\n"
           "  --user USER[%DOMAIN]         log in to servers as USER; the password is asked on\n"
           "                               the terminal, or read from QUARROW_PASSWORD\n"
           "  -A, --authentication-file F  read username, password and domain from F\n"
           "                               (smbclient's format)\n"
           "  -h, --help                   show this text\n"
           "  --version                    show the version\n"
           "\n"
           "Without a login, servers are asked as a guest.\n"
           "Exit status: 0 on success, 2 when the command line or an address is unusable.\n";
}

namespace {

bool ParseNumber(std::string_view text, long min, long max, long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= min && value <= max;
}

} // namespace

CliOptions ParseCommandLine(int argc, char** argv) {
    CliOptions options;
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options that take a value take the next argument.
        const auto value = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                options.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && (arg == "-h" || arg == "--help")) {
            options.command = Command::Help;
            return options;
        } else if (!operandsOnly && arg == "--version") {
            options.command = Command::Version;
            return options;
        } else if (!operandsOnly && arg == "--port") {
            const char* text = value(arg);
            long port = 0;
            if (text == nullptr)
                return options;
            if (!ParseNumber(text, 1, 65535, port)) {
                options.error = "--port takes a number from 1 to 65535";
                return options;
            }
            options.port = static_cast<uint16_t>(port);
        } else if (!operandsOnly && arg == "--timeout") {
            const char* text = value(arg);
            long seconds = 0;
            if (text == nullptr)
                return options;
            if (!ParseNumber(text, 1, 3600, seconds)) {
                options.error = "--timeout takes a number of seconds from 1 to 3600";
                return options;
            }
            options.timeoutSeconds = static_cast<int>(seconds);
        } else if (!operandsOnly && arg == "--user") {
            const char* text = value(arg);
            if (text == nullptr)
                return options;
            const std::string_view login = text;
            const size_t percent = login.find('%');
            options.user = std::string(login.substr(0, percent));
            if (percent != std::string_view::npos)
                options.domain = std::string(login.substr(percent + 1));
        } else if (!operandsOnly && (arg == "-A" || arg == "--authentication-file")) {
            const char* text = value(arg);
            if (text == nullptr)
                return options;
            options.authenticationFile = text;
        } else if (options.command == Command::None && !operandsOnly) {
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
