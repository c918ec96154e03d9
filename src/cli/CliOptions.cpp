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
           "  find [-e] [-c] [-j N] [-0] PATTERN START...\n"
           "                 print the full path of every file below the STARTs whose name\n"
           "                 matches PATTERN: wildcards (* ? and ; between alternatives) that\n"
           "                 match the whole name, or with -e a regular expression (POSIX\n"
           "                 extended) that matches any part of it\n"
           "  du [-j N] [--depth N] START\n"
           "                 measure the disk usage below START and print the result tree,\n"
           "                 N levels below START (default 3), largest first\n"
           "  resolve ADDRESS\n"
           "                 print the path of every level the views pass on the way to ADDRESS\n"
           "\n"
           "An ADDRESS is a local path, a network address (//server/share/dir,\n"
           "\\\\server\\share\\dir or smb://server/share/dir), \"Desktop\", or one of the\n"
           "Desktop's children by name (\"Work Area\", \"My Documents\",\n"
           "\"Network Neighborhood\", \"All Network\").\n"
           "\n"
           "Options of find:\n"
           "  -e, --regex                  PATTERN is a regular expression\n"
           "  -c, --match-case             letter case must match\n"
           "  -j, --threads N              search (find) or measure (du) on N worker threads,\n"
           "                               0 to 50 (default 5); all of them share the work\n"
           "                               of one START\n"
           "  -0                           end each path with a NUL byte, not a newline\n"
           "  --tree                       print the result tree after the search instead:\n"
           "                               one item per line, two spaces per level, Name,\n"
           "                               Size and Type separated by tabs\n"
           "\n"
           "Options of find --tree and du:\n"
           "  --sort name|size|type        sort the items of every level by that column\n"
           "  --desc                       sort in descending order\n"
           "  --save FILE                  also save the full path of every file found to\n"
           "                               FILE, one per line ended by CR LF\n"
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
           "Without a login, servers are asked as a guest. A login written into an address\n"
           "(//USER:PASSWORD@server/share) is used for that server and never shown.\n"
           "find prints paths in the order they are found, which with several workers\n"
           "differs from run to run (find --tree --sort prints the same every time). Every\n"
           "place that could not be read is named on standard error with the reason.\n"
           "\n"
           "Exit status: 0 something matched (du: measured) and nothing was skipped; 1 find\n"
           "matched nothing and nothing was skipped; 2 the command line, a pattern or an\n"
           "address is unusable, or something could not be read (after printing all that\n"
           "was found), or resolve stopped short of the address.\n";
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
        } else if (!operandsOnly && (arg == "-e" || arg == "--regex")) {
            options.regularExpression = true;
        } else if (!operandsOnly && (arg == "-c" || arg == "--match-case")) {
            options.matchCase = true;
        } else if (!operandsOnly && arg == "-0") {
            options.nulTerminated = true;
        } else if (!operandsOnly && (arg == "-j" || arg == "--threads")) {
            const char* text = value(arg);
            long threads = 0;
            if (text == nullptr)
                return options;
            if (!ParseNumber(text, 0, 50, threads)) {
                options.error = "--threads takes a number from 0 to 50";
                return options;
            }
            options.threads = static_cast<int>(threads);
        } else if (!operandsOnly && arg == "--tree") {
            options.tree = true;
        } else if (!operandsOnly && arg == "--desc") {
            options.descending = true;
        } else if (!operandsOnly && arg == "--sort") {
            const char* text = value(arg);
            if (text == nullptr)
                return options;
            const std::string_view column = text;
            if (column == "name")
                options.sortColumn = 0;
            else if (column == "size")
                options.sortColumn = 1;
            else if (column == "type")
                options.sortColumn = 2;
            else {
                options.error = "--sort takes name, size or type";
                return options;
            }
        } else if (!operandsOnly && arg == "--save") {
            const char* text = value(arg);
            if (text == nullptr)
                return options;
            options.saveFile = text;
        } else if (!operandsOnly && arg == "--depth") {
            const char* text = value(arg);
            long depth = 0;
            if (text == nullptr)
                return options;
            if (!ParseNumber(text, 0, 100000, depth)) {
                options.error = "--depth takes a number of levels";
                return options;
            }
            options.depth = static_cast<int>(depth);
        } else if (!operandsOnly && (arg == "-A" || arg == "--authentication-file")) {
            const char* text = value(arg);
            if (text == nullptr)
                return options;
            options.authenticationFile = text;
        } else if (options.command == Command::None && !operandsOnly) {
            if (arg == "ls") {
                options.command = Command::Ls;
            } else if (arg == "find") {
                options.command = Command::Find;
            } else if (arg == "resolve") {
                options.command = Command::Resolve;
            } else if (arg == "du") {
                options.command = Command::Du;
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
    // du lists the largest first unless told otherwise.
    if (options.command == Command::Du && !options.sortColumn) {
        options.sortColumn = 1;
        options.descending = true;
    }
    if (options.command == Command::None)
        options.error = "no command given";
    else if (options.command == Command::Ls && options.operands.size() != 1)
        options.error = "ls takes exactly one ADDRESS";
    else if (options.command == Command::Resolve && options.operands.size() != 1)
        options.error = "resolve takes exactly one ADDRESS";
    else if (options.command == Command::Du && options.operands.size() != 1)
        options.error = "du takes exactly one START";
    else if (options.command == Command::Find && options.operands.size() < 2)
        options.error = "find takes a PATTERN and at least one START";
    return options;
}

} // namespace quarrow::cli
