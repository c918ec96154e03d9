#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>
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

// True when app has an option of that name ("-j", "--threads") and it takes a value.
bool TakesValue(const CLI::App& app, const std::string& name) {
    const CLI::Option* option = app.get_option_no_throw(name);
    return option != nullptr && option->get_items_expected_max() > 0;
}

// CLI11 reads "--save= WORD" as "--save WORD": an empty value after '=' takes the next
// argument in its place, so "--save= '*.txt' /home" would save to a file named "*.txt".
// Returns the first option written with '=' and nothing after it, or "" when there is none.
// Walks the arguments as CLI11 does: a value option takes the next argument whole, a dash and
// a digit other than 0 is an operand (a negative number), and "--" ends the options.
std::string OptionWithEmptyAttachedValue(const CLI::App& app,
                                         const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            break;
        if (arg.starts_with("--")) {
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (!TakesValue(app, name))
                continue;
            if (equals == std::string::npos)
                ++i; // the value is the next argument
            else if (equals + 1 == arg.size())
                return name;
        } else if (arg.size() > 1 && arg.front() == '-' && (arg[1] < '1' || arg[1] > '9')) {
            // Glued short options: the first that takes a value takes the rest of the
            // argument, or the next argument when it ends this one.
            for (size_t letter = 1; letter < arg.size(); ++letter) {
                if (!TakesValue(app, std::string{'-', arg[letter]}))
                    continue;
                if (letter + 1 == arg.size())
                    ++i;
                break;
            }
        }
    }
    return {};
}

// Says what is wrong with the command line in the program's words where it has them; CLI11's
// own text for the rest.
std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        for (const std::string& unknown : app.remaining())
            if (unknown != "--")
                return "unknown option '" + unknown + "'";
    }
    const std::string_view text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "NAME was given a disallowed flag override": NAME without its dashes.
        constexpr std::string_view kFlagWithValue = " was given a disallowed flag override";
        if (text.ends_with(kFlagWithValue)) {
            const std::string_view name = text.substr(0, text.size() - kFlagWithValue.size());
            return (name.size() == 1 ? "-" : "--") + std::string(name) + " takes no value";
        }
        // "--threads: 1 required TEXT missing"
        if (const size_t colon = text.find(':');
            colon != std::string_view::npos && text.ends_with(" missing"))
            return std::string(text.substr(0, colon)) + " needs a value";
    }
    return std::string(text);
}

} // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    CLI::App app;
    app.set_help_flag("-h,--help");
    // An option given twice counts the last time, as getopt has it; a flag takes no value.
    app.option_defaults()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->disable_flag_override();
    bool version = false;
    app.add_flag("--version", version);
    app.add_flag("-e,--regex", options.regularExpression);
    app.add_flag("-c,--match-case", options.matchCase);
    app.add_flag("-0", options.nulTerminated);
    app.add_flag("--tree", options.tree);
    app.add_flag("--desc", options.descending);
    // Values are read as text and checked below, so that each option says what it takes.
    std::string threads, sort, depth, port, timeout, user, saveFile, authenticationFile;
    CLI::Option* threadsOption = app.add_option("-j,--threads", threads);
    CLI::Option* sortOption = app.add_option("--sort", sort);
    CLI::Option* saveOption = app.add_option("--save", saveFile);
    CLI::Option* depthOption = app.add_option("--depth", depth);
    CLI::Option* portOption = app.add_option("--port", port);
    CLI::Option* timeoutOption = app.add_option("--timeout", timeout);
    CLI::Option* userOption = app.add_option("--user", user);
    CLI::Option* authenticationOption =
        app.add_option("-A,--authentication-file", authenticationFile);
    // The command and its operands; after "--" everything lands here, '-' or not.
    std::vector<std::string> words;
    app.add_option("words", words);

    if (const std::string option = OptionWithEmptyAttachedValue(app, args); !option.empty()) {
        options.error = option + " needs a value";
        return options;
    }

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them so
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.command = Command::Help;
        return options;
    } catch (const CLI::ParseError& error) {
        options.error = UsageErrorText(app, error);
        return options;
    }
    if (version) {
        options.command = Command::Version;
        return options;
    }
    if (!words.empty() && words.front() == "help") {
        options.command = Command::Help;
        return options;
    }

    long number = 0;
    if (threadsOption->count() > 0) {
        if (!ParseNumber(threads, 0, 50, number)) {
            options.error = "--threads takes a number from 0 to 50";
            return options;
        }
        options.threads = static_cast<int>(number);
    }
    if (sortOption->count() > 0) {
        if (sort == "name")
            options.sortColumn = 0;
        else if (sort == "size")
            options.sortColumn = 1;
        else if (sort == "type")
            options.sortColumn = 2;
        else {
            options.error = "--sort takes name, size or type";
            return options;
        }
    }
    if (depthOption->count() > 0) {
        if (!ParseNumber(depth, 0, 100000, number)) {
            options.error = "--depth takes a number of levels";
            return options;
        }
        options.depth = static_cast<int>(number);
    }
    if (portOption->count() > 0) {
        if (!ParseNumber(port, 1, 65535, number)) {
            options.error = "--port takes a number from 1 to 65535";
            return options;
        }
        options.port = static_cast<uint16_t>(number);
    }
    if (timeoutOption->count() > 0) {
        if (!ParseNumber(timeout, 1, 3600, number)) {
            options.error = "--timeout takes a number of seconds from 1 to 3600";
            return options;
        }
        options.timeoutSeconds = static_cast<int>(number);
    }
    if (userOption->count() > 0) {
        const size_t percent = user.find('%');
        options.user = user.substr(0, percent);
        if (percent != std::string::npos)
            options.domain = user.substr(percent + 1);
    }
    if (saveOption->count() > 0)
        options.saveFile = saveFile;
    if (authenticationOption->count() > 0)
        options.authenticationFile = authenticationFile;

    if (words.empty()) {
        options.error = "no command given";
        return options;
    }
    const std::string& command = words.front();
    if (command == "ls")
        options.command = Command::Ls;
    else if (command == "find")
        options.command = Command::Find;
    else if (command == "resolve")
        options.command = Command::Resolve;
    else if (command == "du")
        options.command = Command::Du;
    else {
        options.error = "unknown command '" + command + "'";
        return options;
    }
    options.operands.assign(words.begin() + 1, words.end());

    // du lists the largest first unless told otherwise.
    if (options.command == Command::Du && !options.sortColumn) {
        options.sortColumn = 1;
        options.descending = true;
    }
    if (options.command == Command::Ls && options.operands.size() != 1)
        options.error = "ls takes exactly one ADDRESS";
    else if (options.command == Command::Resolve && options.operands.size() != 1)
        options.error = "resolve takes exactly one ADDRESS";
    else if (options.command == Command::Du && options.operands.size() != 1)
        options.error = "du takes exactly one START";
    else if (options.command == Command::Find && options.operands.size() < 2)
        options.error = "find takes a PATTERN and at least one START";
    return options;
}

CliOptions ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

} // namespace quarrow::cli
