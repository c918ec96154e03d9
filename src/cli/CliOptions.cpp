#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <optional>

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
           "                 matches PATTERN: wildcards that match the whole name (* any\n"
           "                 characters, ? one character or none, ; between alternatives,\n"
           "                 any other character itself), or with -e a regular expression\n"
           "                 (POSIX extended) that matches any part of it\n"
           "  du [-j N] [--depth N] [--allocated] START\n"
           "                 measure the disk usage below START and print the result tree,\n"
           "                 N levels below START (default 3), largest first; a file of\n"
           "                 several names (hard links) counts once\n"
           "  resolve ADDRESS\n"
           "                 print the path of every level the views pass on the way to ADDRESS\n"
           "  index add PLACE...\n"
           "                 keep the folders, drives, shares or servers PLACE in the catalog\n"
           "                 and read them whole\n"
           "  index update [PLACE...]\n"
           "                 read the indexed places (all of them without PLACE) again\n"
           "  index remove PLACE...\n"
           "                 forget the indexed places PLACE\n"
           "  index list     list the indexed places: files, size, last full read, live\n"
           "  index watch [PLACE...]\n"
           "                 keep the indexed places (all of them without PLACE) live until\n"
           "                 stopped: changes reach the catalog as they happen\n"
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
           "Options of find and du:\n"
           "  --catalog                    answer from the catalog for STARTs in indexed\n"
           "                               places, however old what it holds is (its age is\n"
           "                               said on standard error)\n"
           "  --walk                       walk every START, even where the catalog is live\n"
           "\n"
           "Options of du:\n"
           "  --allocated                  count the space allocated on disk (a sparse file\n"
           "                               counts what it holds) rather than apparent sizes\n"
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
           "  --nesting-limit N            enter no folder nested more than N levels deep\n"
           "                               (default 100000)\n"
           "  --listing-limit N            list no folder of more than N entries (default\n"
           "                               1000000); such a folder is named on standard\n"
           "                               error as a place that could not be read\n"
           "  -h, --help                   show this text\n"
           "  --version                    show the version\n"
           "\n"
           "Without a login, servers are asked as a guest. A login written into an address\n"
           "(//USER:PASSWORD@server/share) is used for that server and never shown.\n"
           "find prints paths in the order they are found, which with several workers\n"
           "differs from run to run (find --tree --sort prints the same every time). Every\n"
           "place that could not be read is named on standard error with the reason.\n"
           "\n"
           "The catalog lives in $XDG_CACHE_HOME/quarrow (~/.cache/quarrow). Every walk\n"
           "through an indexed place refreshes the folders it reads there.\n"
           "\n"
           "Exit status: 0 something matched (du: measured) and nothing was skipped; 1 find\n"
           "matched nothing and nothing was skipped; 2 the command line, a pattern or an\n"
           "address is unusable, or something could not be read (after printing all that\n"
           "was found), or resolve stopped short of the address.\n";
}

const char* UsageText(UiLanguage language) {
    return language == UiLanguage::French ? FrenchUsageText() : UsageText();
}

namespace {

// No argument can hold a NUL byte, so no command line holds this.
const std::string kNoValue(1, '\0');

// CLI11 takes the argument after an option written without its value as the value: after
// "--save=" as after "--save". The marker follows every argument ending in '=' and the last
// argument, so that such an option takes the marker, which its checks refuse, and never the
// argument after it ("--save= '*.txt' /home" would save to a file named "*.txt"). A marker
// that no option takes is read as an operand and dropped there.
std::vector<std::string> WithValueMarkers(const std::vector<std::string>& args) {
    std::vector<std::string> marked;
    for (const std::string& arg : args) {
        marked.push_back(arg);
        if (arg.starts_with("--") && arg.ends_with('='))
            marked.push_back(kNoValue);
    }
    marked.push_back(kNoValue);
    return marked;
}

// A check of an option's values and the program's words for a value it refuses.
struct ValueCheck {
    CLI::Validator validator;
    std::string refusal;
};

// Gives option its checks, run in this order on every value it is given. CLI11 stops the parse
// at a refused value with a ValidationError that names the option only in English text, so the
// first check to refuse a value leaves its words in refusal.
void Check(CLI::Option* option, std::vector<ValueCheck> checks, std::string& refusal) {
    option->transform(CLI::Validator(
        [checks = std::move(checks), &refusal](std::string& value) {
            for (const ValueCheck& check : checks) {
                // A check may change the value, as a transformer does, for the next one.
                bool refused = false;
                try {
                    refused = !check.validator(value).empty();
                } catch (const CLI::ValidationError&) {
                    refused = true; // IsMember's way with a value it cannot compare
                }
                if (refused) {
                    refusal = check.refusal;
                    return check.refusal;
                }
            }
            return std::string();
        },
        ""));
}

// The value is there: neither empty nor the marker of a missing one.
const CLI::Validator kGiven(
    [](const std::string& value) { return value.empty() || value == kNoValue ? "missing" : ""; },
    "");

// Numbers are written in decimal. CLI11 converts them as strtoll does with base 0, which reads
// "010" as eight and "0x10" as sixteen, so leading zeros go first and anything but digits is
// refused; CLI::Range then checks the number.
const CLI::Validator kDecimal(
    [](std::string& value) -> std::string {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            return "not a decimal number";
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return {};
    },
    "");

// CLI11 records a flag written bare as "true", and one written with a value ("--tree=yes") as
// that value.
const CLI::Validator kBare([](const std::string& value) { return value == "true" ? "" : "value"; },
                           "");

// The command line asks for that and nothing else.
CliOptions Asking(Command command) {
    CliOptions options;
    options.command = command;
    return options;
}

CliOptions Refused(std::string error) {
    CliOptions options;
    options.error = std::move(error);
    return options;
}

// CLI11 reads "-ec" as "-e -c", and after a flag takes what follows as the next argument. Past
// a letter it names an unknown option; past anything else it may make an operand nobody typed:
// "-e1" gives "-1" (a number), "-e-" gives "--", which ends the options. The argument that
// holds such a cluster, the first before "--", or nothing.
std::optional<std::string> BrokenCluster(const CLI::App& app,
                                         const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg.size() <= 2 || arg[0] != '-' || arg[1] == '-')
            continue;
        for (size_t i = 1; i < arg.size(); ++i) {
            const CLI::Option* option = app.get_option_no_throw(std::string{'-', arg[i]});
            if (option == nullptr && i > 1 && std::isalpha(static_cast<unsigned char>(arg[i])) == 0)
                return arg;
            if (option == nullptr || option->get_expected_min() > 0)
                break; // not an option at all, or one whose value is the rest
        }
    }
    return std::nullopt;
}

// Said where the parse fails in a way the checks above do not foresee.
const std::string kUnusable = "the command line is unusable";

} // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    std::string refusal; // the program's words for the value a check refused
    CLI::App app;
    app.set_help_flag("-h,--help");
    // An option given twice counts the last time, as getopt has it.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    bool version = false;
    bool fromCatalog = false;
    bool walk = false;
    for (CLI::Option* flag :
         {app.add_flag("--version", version), app.add_flag("-e,--regex", options.regularExpression),
          app.add_flag("-c,--match-case", options.matchCase),
          app.add_flag("-0", options.nulTerminated), app.add_flag("--tree", options.tree),
          app.add_flag("--allocated", options.allocated),
          app.add_flag("--desc", options.descending), app.add_flag("--catalog", fromCatalog),
          app.add_flag("--walk", walk)})
        Check(flag, {{kBare, flag->get_name() + " takes no value"}}, refusal);

    // Every value option refuses a missing value first, then one it cannot take.
    const auto checkValue = [&refusal](CLI::Option* option, std::vector<ValueCheck> checks) {
        checks.insert(checks.begin(), {kGiven, option->get_name() + " needs a value"});
        Check(option, std::move(checks), refusal);
    };
    const auto checkNumber = [&checkValue](CLI::Option* option, int min, int max,
                                           const std::string& takes) {
        checkValue(option, {{kDecimal, takes}, {CLI::Range(min, max), takes}});
    };
    checkNumber(app.add_option("-j,--threads", options.workers), 0, 50,
                "--threads takes a number from 0 to 50");
    checkNumber(app.add_option("--depth", options.depth), 0, 100000,
                "--depth takes a number of levels");
    checkNumber(app.add_option("--nesting-limit", options.nestingLimit), 1, 1000000000,
                "--nesting-limit takes a number of levels from 1 to 1000000000");
    checkNumber(app.add_option("--listing-limit", options.listingLimit), 1, 1000000000,
                "--listing-limit takes a number of entries from 1 to 1000000000");
    checkNumber(app.add_option("--port", options.port), 1, 65535,
                "--port takes a number from 1 to 65535");
    checkNumber(app.add_option("--timeout", options.timeoutSeconds), 1, 3600,
                "--timeout takes a number of seconds from 1 to 3600");

    const std::map<std::string, int> sortColumns{{"name", 0}, {"size", 1}, {"type", 2}};
    const std::string sortTakes = "--sort takes name, size or type";
    checkValue(
        app.add_option_function<int>(
            "--sort", [&options](const int& column) { options.sortColumn = column; }),
        {{CLI::IsMember(sortColumns), sortTakes}, {CLI::Transformer(sortColumns), sortTakes}});
    checkValue(app.add_option_function<std::string>(
                   "--save", [&options](const std::string& file) { options.saveFile = file; }),
               {});
    checkValue(app.add_option_function<std::string>(
                   "-A,--authentication-file",
                   [&options](const std::string& file) { options.authenticationFile = file; }),
               {});
    const auto setUser = [&options](const std::string& user) { // USER[%DOMAIN]
        const size_t percent = user.find('%');
        options.user = user.substr(0, percent);
        if (percent != std::string::npos)
            options.domain = user.substr(percent + 1);
    };
    checkValue(app.add_option_function<std::string>("--user", setUser), {});

    // The command and its operands; after "--" everything lands here, '-' or not. A positional
    // that takes any number of values reads an argument written "[a,b]" as the two values a and
    // b, and "[x]" as x: CLI11's syntax for a container value. This one expects exactly one value
    // for each argument instead, and with extra arguments off takes each argument whole.
    const std::vector<std::string> marked = WithValueMarkers(args);
    std::vector<std::string> words;
    app.add_option("words", words)
        ->allow_extra_args(false)
        ->expected(static_cast<int>(std::min<size_t>(marked.size(), INT_MAX)))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    if (const std::optional<std::string> cluster = BrokenCluster(app, args))
        return Refused("unknown option '" + *cluster + "'");
    try {
        std::vector<std::string> reversed(marked.rbegin(), marked.rend()); // CLI11 takes them so
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return Asking(Command::Help);
    } catch (const CLI::ExtrasError&) {
        // Left over are the options none was declared for, and the "--" that ended them.
        const std::vector<std::string> left = app.remaining();
        const auto unknown = std::find_if(left.begin(), left.end(),
                                          [](const std::string& arg) { return arg != "--"; });
        return Refused(unknown == left.end() ? kUnusable : "unknown option '" + *unknown + "'");
    } catch (const CLI::ParseError&) {
        // A value a check refused, which left its words; the parse raises nothing else.
        return Refused(refusal.empty() ? kUnusable : refusal);
    }
    std::erase(words, kNoValue);
    if (version)
        return Asking(Command::Version);
    if (!words.empty() && words.front() == "help")
        return Asking(Command::Help);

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
    else if (command == "index")
        options.command = Command::Index;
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
    if (fromCatalog && walk)
        options.error = "--catalog and --walk exclude each other";
    else if (fromCatalog)
        options.catalogUse = CatalogUse::Always;
    else if (walk)
        options.catalogUse = CatalogUse::Never;
    if (!options.error.empty())
        return options;
    if (options.command == Command::Index) {
        const std::string action = options.operands.empty() ? "" : options.operands.front();
        const size_t places = options.operands.empty() ? 0 : options.operands.size() - 1;
        if (action != "add" && action != "remove" && action != "update" && action != "list" &&
            action != "watch")
            options.error = "index takes add, remove, update, list or watch";
        else if ((action == "add" || action == "remove") && places == 0)
            options.error = "index " + action + " takes at least one PLACE";
        else if (action == "list" && places != 0)
            options.error = "index list takes no PLACE";
    } else if (options.command == Command::Ls && options.operands.size() != 1)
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
