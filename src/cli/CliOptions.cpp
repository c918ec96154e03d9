/*
 * Turns the program's arguments into one CliOptions value. ParseCommandLine walks the arguments
 * once: options go to an OptionReader, which writes flags and checked values straight into the
 * CliOptions it holds and keeps only the first refusal, and every other argument is kept as a
 * word. After the walk it settles the outcome in a fixed order: help, then any refusal, then
 * version, then the command named by the first word. The remaining words become operands, du gets
 * its default sort, --catalog and --walk become catalogUse, and the operand count is checked for
 * each command. kOptions is the single table both option lookups search, and UsageText supplies
 * the help text.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>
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

// Any UiLanguage other than French gets the English text.
const char* UsageText(UiLanguage language) {
    return language == UiLanguage::French ? FrenchUsageText() : UsageText();
}

namespace {

// What an option is to the parser.
enum class OptionId {
    Help,
    Version,
    Regex,
    MatchCase,
    Nul,
    Tree,
    Allocated,
    Descending,
    Catalog,
    Walk,
    Threads,
    Depth,
    NestingLimit,
    ListingLimit,
    Port,
    Timeout,
    Sort,
    Save,
    AuthenticationFile,
    User,
};

// One row of kOptions; takesValue alone decides whether the parser hands the option to
// OptionReader::Flag or to OptionReader::Value.
struct OptionSpec {
    OptionId id;
    char letter;           // its short name after '-'; '\0' when it has none
    std::string_view name; // as messages name it: the long name, or the short one without
    bool takesValue;
};

// Lookups scan this table from the top and take the first hit, so each name and each letter must
// be unique. An option with no long name carries its short form in name, as "-0" does. LongOption
// is only handed text that begins with "--", so it never matches that form; such an option is
// reachable only by its letter.
constexpr OptionSpec kOptions[] = {
    {OptionId::Help, 'h', "--help", false},
    {OptionId::Version, '\0', "--version", false},
    {OptionId::Regex, 'e', "--regex", false},
    {OptionId::MatchCase, 'c', "--match-case", false},
    {OptionId::Nul, '0', "-0", false},
    {OptionId::Tree, '\0', "--tree", false},
    {OptionId::Allocated, '\0', "--allocated", false},
    {OptionId::Descending, '\0', "--desc", false},
    {OptionId::Catalog, '\0', "--catalog", false},
    {OptionId::Walk, '\0', "--walk", false},
    {OptionId::Threads, 'j', "--threads", true},
    {OptionId::Depth, '\0', "--depth", true},
    {OptionId::NestingLimit, '\0', "--nesting-limit", true},
    {OptionId::ListingLimit, '\0', "--listing-limit", true},
    {OptionId::Port, '\0', "--port", true},
    {OptionId::Timeout, '\0', "--timeout", true},
    {OptionId::Sort, '\0', "--sort", true},
    {OptionId::Save, '\0', "--save", true},
    {OptionId::AuthenticationFile, 'A', "--authentication-file", true},
    {OptionId::User, '\0', "--user", true},
};

// The match is exact and includes the leading "--", so an abbreviation such as "--thr" is unknown.
// For "--name=value" the caller passes only the part before '='.
const OptionSpec* LongOption(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// The '\0' check keeps a NUL character from matching the many rows that have no short letter.
const OptionSpec* ShortOption(char letter) {
    for (const OptionSpec& option : kOptions)
        if (letter != '\0' && option.letter == letter)
            return &option;
    return nullptr;
}

// A number written in decimal (leading zeros allowed, nothing but digits) within min and max.
std::optional<int> Decimal(std::string_view text, int min, int max) {
    // Any sign, space or other non-digit is refused, so "+5", "-1" and " 5" all give none, and so
    // does an empty text.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Strips leading zeros but always leaves at least the last character: "0007" loses 3
    // characters and becomes "7", while "000" gives npos, so min(npos, 2) strips 2 and leaves "0".
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
    int value = 0;
    // A value too large for int, such as "99999999999", makes from_chars report an error, so it is
    // refused rather than wrapped.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both bounds are inclusive: with 0 and 50, "50" is accepted and "51" is refused.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// The options as the command line gives them, in order: each value is checked as it comes, and
// the first refusal is the one reported; an option given twice counts the last time, as getopt
// has it.
class OptionReader {
public:
    // Writes into the caller's CliOptions by reference, so that object must outlive the reader.
    // Help, version, --catalog and --walk are held here instead, because ParseCommandLine resolves
    // them only after the whole line has been read.
    explicit OptionReader(CliOptions& options) : options_(options) {}

    // Options that take a value never reach the switch's cases and fall to default. Setting a flag
    // twice has the same effect as setting it once.
    void Flag(const OptionSpec& option) {
        switch (option.id) {
        case OptionId::Help:
            help_ = true;
            break;
        case OptionId::Version:
            version_ = true;
            break;
        case OptionId::Regex:
            options_.regularExpression = true;
            break;
        case OptionId::MatchCase:
            options_.matchCase = true;
            break;
        case OptionId::Nul:
            options_.nulTerminated = true;
            break;
        case OptionId::Tree:
            options_.tree = true;
            break;
        case OptionId::Allocated:
            options_.allocated = true;
            break;
        case OptionId::Descending:
            options_.descending = true;
            break;
        case OptionId::Catalog:
            fromCatalog_ = true;
            break;
        case OptionId::Walk:
            walk_ = true;
            break;
        default:
            break;
        }
    }

    // value: none when the command line ends before it.
    void Value(const OptionSpec& option, const std::optional<std::string>& value) {
        // An empty value such as "--save=" is refused with the same message as a value missing at
        // the end of the line.
        if (!value || value->empty()) {
            Refuse(std::string(option.name) + " needs a value");
            return;
        }
        // On a refusal the target keeps its earlier value. The message uses the table's name, so
        // "-j 99" is reported as "--threads takes a number from 0 to 50".
        const auto number = [&](int& target, int min, int max, const char* takes) {
            if (const std::optional<int> read = Decimal(*value, min, max))
                target = *read;
            else
                Refuse(std::string(option.name) + " takes " + takes);
        };
        switch (option.id) {
        case OptionId::Threads:
            number(options_.workers, 0, 50, "a number from 0 to 50");
            break;
        case OptionId::Depth:
            number(options_.depth, 0, 100000, "a number of levels");
            break;
        case OptionId::NestingLimit:
            number(options_.nestingLimit, 1, 1000000000, "a number of levels from 1 to 1000000000");
            break;
        case OptionId::ListingLimit:
            number(options_.listingLimit, 1, 1000000000,
                   "a number of entries from 1 to 1000000000");
            break;
        case OptionId::Port: {
            // The port is read through an int copy because the field is uint16_t. The copy starts
            // from the current port, so a refused value writes the old port back unchanged, and
            // the range 1 to 65535 makes the cast lossless.
            int port = options_.port;
            number(port, 1, 65535, "a number from 1 to 65535");
            options_.port = static_cast<uint16_t>(port);
            break;
        }
        case OptionId::Timeout:
            number(options_.timeoutSeconds, 1, 3600, "a number of seconds from 1 to 3600");
            break;
        case OptionId::Sort: {
            // The position in this list becomes sortColumn: "size" gives 1. The match is exact, so
            // "Size" is refused.
            static constexpr std::string_view kColumns[] = {"name", "size", "type"};
            const auto* column = std::find(std::begin(kColumns), std::end(kColumns), *value);
            if (column == std::end(kColumns))
                Refuse("--sort takes name, size or type");
            else
                options_.sortColumn = static_cast<int>(column - std::begin(kColumns));
            break;
        }
        case OptionId::Save:
            options_.saveFile = *value;
            break;
        case OptionId::AuthenticationFile:
            options_.authenticationFile = *value;
            break;
        case OptionId::User: { // USER[%DOMAIN]
            // "u%d" gives user "u" and domain "d", and "%d" gives an empty user. Without '%' the
            // whole value is the user, and domain keeps whatever an earlier --user set.
            const size_t percent = value->find('%');
            options_.user = value->substr(0, percent);
            if (percent != std::string::npos)
                options_.domain = value->substr(percent + 1);
            break;
        }
        default:
            break;
        }
    }

    // Parsing continues after a refusal so that a later -h still wins. Every refusal after the
    // first is dropped, so the message always names the earliest problem on the line.
    void Refuse(std::string error) {
        if (error_.empty())
            error_ = std::move(error);
    }

    [[nodiscard]] bool Help() const { return help_; }
    [[nodiscard]] bool Version() const { return version_; }
    [[nodiscard]] bool FromCatalog() const { return fromCatalog_; }
    [[nodiscard]] bool Walk() const { return walk_; }
    [[nodiscard]] const std::string& Error() const { return error_; }

private:
    // The CliOptions being filled; ParseCommandLine returns this same object when no shortcut
    // applies.
    CliOptions& options_;
    bool help_ = false;
    bool version_ = false;
    bool fromCatalog_ = false;
    bool walk_ = false;
    std::string error_;
};

// The command line asks for that and nothing else.
CliOptions Asking(Command command) {
    // Starts from a fresh CliOptions, so every option already parsed is dropped and only the
    // command is set.
    CliOptions options;
    options.command = command;
    return options;
}

CliOptions Refused(std::string error) {
    // The command stays None, so callers must check error before using command.
    CliOptions options;
    options.error = std::move(error);
    return options;
}

} // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    // Filled directly by reader as options arrive; the command and operands are added after the
    // loop.
    CliOptions options;
    OptionReader reader(options);
    // The command and its operands: every argument that is no option, and all after "--".
    std::vector<std::string> words;
    // Once "--" is seen, every later argument is a word, even one that starts with '-'.
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument shorter than two characters, such as a lone "-" or an empty one, is a word,
        // never an option.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            // --name, --name=value, or --name and its value in the next argument, whatever
            // that holds.
            const size_t equals = arg.find('=');
            // For "--threads=4", equals is 9, the lookup gets "--threads" and the value is "4".
            // Without '=', substr takes the whole argument.
            const OptionSpec* option = LongOption(std::string_view(arg).substr(0, equals));
            // The message quotes the whole argument, value included, as in "unknown option
            // '--foo=1'".
            if (option == nullptr)
                reader.Refuse("unknown option '" + arg + "'");
            else if (!option->takesValue && equals != std::string::npos)
                reader.Refuse(std::string(option->name) + " takes no value");
            else if (!option->takesValue)
                reader.Flag(*option);
            else if (equals != std::string::npos)
                reader.Value(*option, arg.substr(equals + 1));
            else
                reader.Value(*option,
                             i + 1 < args.size() ? std::optional(args[++i]) : std::nullopt);
        } else {
            // Short options glued together ("-ec"); one that takes a value takes the rest of
            // the argument ("-j2"), or the next argument. Past a letter no option is named by,
            // that letter is unknown; past any other character the whole argument is, so that
            // "-e-" is never read as "-e" and "-".
            for (size_t at = 1; at < arg.size(); ++at) {
                // Each character after the '-' is looked up in turn, so "-ec" sets both regex and
                // match-case.
                const OptionSpec* option = ShortOption(arg[at]);
                if (option == nullptr) {
                    // An unknown letter is named alone ("-x" gives "unknown option '-x'"). Any
                    // other character names the whole argument, so "-e-" gives "unknown option
                    // '-e-'".
                    reader.Refuse(std::isalpha(static_cast<unsigned char>(arg[at])) != 0
                                      ? std::string("unknown option '-") + arg[at] + "'"
                                      : "unknown option '" + arg + "'");
                    // Characters after an unknown one are not read, and only the first refusal is
                    // kept anyway.
                    break;
                }
                if (!option->takesValue) {
                    reader.Flag(*option);
                    continue;
                }
                // "-j2" takes "2" from the same argument, and "-ej2" sets regex and then takes
                // "2". "-j" at the end of an argument takes the next argument, advancing i so that
                // argument is not also kept as a word. At the very end of the line the value is
                // none and Value refuses it.
                if (at + 1 < arg.size())
                    reader.Value(*option, arg.substr(at + 1));
                else
                    reader.Value(*option,
                                 i + 1 < args.size() ? std::optional(args[++i]) : std::nullopt);
                // The rest of the argument belonged to the value, so no further letters are read.
                break;
            }
        }
    }
    // Help outranks everything, even a refusal elsewhere on the line. A refusal outranks
    // --version, and --version outranks a "help" word.
    if (reader.Help())
        return Asking(Command::Help);
    if (!reader.Error().empty())
        return Refused(reader.Error());
    if (reader.Version())
        return Asking(Command::Version);
    // The first word "help" is checked before command names, so "help find" asks for help and
    // ignores its other words.
    if (!words.empty() && words.front() == "help")
        return Asking(Command::Help);

    // Options alone, such as "-e -c", leave no words and end here.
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
    // Words keep their order whatever options sit between them, so "find -e PAT / -c" has the
    // operands PAT and "/".
    options.operands.assign(words.begin() + 1, words.end());

    // du lists the largest first unless told otherwise.
    if (options.command == Command::Du && !options.sortColumn) {
        // du with no --sort sorts by size, largest first. With an explicit --sort, descending
        // stays as --desc left it.
        options.sortColumn = 1;
        options.descending = true;
    }
    // Both flags are gathered over the whole line, so their order on it does not matter.
    const bool fromCatalog = reader.FromCatalog();
    const bool walk = reader.Walk();
    if (fromCatalog && walk)
        options.error = "--catalog and --walk exclude each other";
    else if (fromCatalog)
        options.catalogUse = CatalogUse::Always;
    else if (walk)
        options.catalogUse = CatalogUse::Never;
    // Returning here puts the --catalog/--walk conflict ahead of any operand-count message.
    if (!options.error.empty())
        return options;
    if (options.command == Command::Index) {
        // The action is the first operand, and the places are the operands after it. "index" alone
        // gives an empty action and is refused.
        const std::string action = options.operands.empty() ? "" : options.operands.front();
        // "index add" gives 0 places and is refused. update and watch accept any number, including
        // none.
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
    // When a check above fails, command stays set alongside error, so callers must test error
    // first.
    return options;
}

// argv[0], the program's name, is skipped, which matches what the vector overload expects.
CliOptions ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

} // namespace quarrow::cli
