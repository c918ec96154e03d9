/*
 * Checks how command lines are read, in two ways: cli::ParseCommandLine is called directly, and
 * the built quarrow-cli program is run as a child process. Summary turns a parsed CliOptions into
 * one line, so each accepted case is a single string comparison; each refused case compares only
 * the error field. The CommandLineProgram fixture runs the program with HOME and XDG_CONFIG_HOME
 * inside a temporary tree, then checks its exit status, standard output and standard error. Two
 * usage-text checks hold the French help to the English one: every option, command and number the
 * English text names must appear in the French text, and its lines must stay within a width.
 */
#include "cli/CliOptions.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quarrow {
namespace {

using cli::CliOptions;
using cli::Command;
using test::ProgramOutcome;
using test::TempTree;

// What a parsed command line asks for, in one line: the command, its operands, then every
// option that differs from its default.
std::string Summary(const CliOptions& options) {
    // This table is indexed by the integer value of options.command, so its order must follow the
    // Command enumerators from the first one on. Only the seven commands listed here can be passed
    // to Summary; the accepted cases below use no others.
    static const char* const kCommands[] = {"none", "help",    "version", "ls",
                                            "find", "resolve", "du"};
    std::string text = kCommands[static_cast<int>(options.command)];
    for (const std::string& operand : options.operands)
        text += " [" + operand + "]";
    // A default-built CliOptions is the baseline for the numeric options: only values that differ
    // are printed. For example, "-j 3" adds "workers=3", while a workers value equal to the
    // default adds nothing.
    const CliOptions defaults;
    // Flags are printed when they are set, and optional values when they are present. The order
    // here is fixed, so the expected strings list options in this order, not in the order they
    // were typed.
    if (options.regularExpression)
        text += " regex";
    if (options.matchCase)
        text += " case";
    if (options.nulTerminated)
        text += " nul";
    if (options.workers != defaults.workers)
        text += " workers=" + std::to_string(options.workers);
    if (options.tree)
        text += " tree";
    // The sort column prints as its number: the cases show "size" as 1 and "name" as 0. du with no
    // --sort still prints "sort=1 desc", so du has a sort of its own when none is given.
    if (options.sortColumn)
        text += " sort=" + std::to_string(*options.sortColumn);
    if (options.descending)
        text += " desc";
    if (options.saveFile)
        text += " save=" + *options.saveFile;
    if (options.depth != defaults.depth)
        text += " depth=" + std::to_string(options.depth);
    if (options.allocated)
        text += " allocated";
    if (options.port != defaults.port)
        text += " port=" + std::to_string(options.port);
    if (options.timeoutSeconds != defaults.timeoutSeconds)
        text += " timeout=" + std::to_string(options.timeoutSeconds);
    if (options.user)
        text += " user=" + *options.user;
    if (options.domain)
        text += " domain=" + *options.domain;
    if (options.authenticationFile)
        text += " auth=" + *options.authenticationFile;
    return text;
}

// Covers values given as "-j 3", "-j1" and "--threads=0". A clustered "-ec0j2" sets three flags,
// then lets j take the rest, "2", as its value. A later value overrides an earlier one. A value
// after "--save" is taken whole even when it begins with a dash.
TEST(CommandLine, AcceptsGluedAttachedAndSeparateValuesAndEndsOptionsAtDoubleDash) {
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"find", "-j", "3", "*", "/"}, "find [*] [/] workers=3"},
        {{"find", "-j1", "*", "/"}, "find [*] [/] workers=1"},
        {{"find", "--threads=0", "*", "/"}, "find [*] [/] workers=0"},
        {{"find", "--threads", "7", "*", "/"}, "find [*] [/] workers=7"},
        {{"find", "-j", "3", "-j4", "*", "/"}, "find [*] [/] workers=4"}, // the last one counts
        {{"find", "-ec0j2", "x", "/"}, "find [x] [/] regex case nul workers=2"},
        {{"-j2", "--regex", "find", "x", "/a", "/b"}, "find [x] [/a] [/b] regex workers=2"},
        {{"find", "x", "/", "--tree", "--sort=size", "--desc"}, "find [x] [/] tree sort=1 desc"},
        {{"find", "--save=out.txt", "x", "/"}, "find [x] [/] save=out.txt"},
        {{"find", "--save", "-dash.txt", "x", "/"}, "find [x] [/] save=-dash.txt"},
        {{"find", "--save", "--depth=", "x", "/"}, "find [x] [/] save=--depth="},
        {{"du", "/"}, "du [/] sort=1 desc"},
        {{"du", "--sort", "name", "--depth=0", "/"}, "du [/] sort=0 depth=0"},
        {{"du", "/", "--allocated"}, "du [/] sort=1 desc allocated"},
        {{"ls", "--port=1445", "--timeout", "9", "//srv/"}, "ls [//srv/] port=1445 timeout=9"},
        {{"ls", "--user=bob%HOME", "-Acreds", "//srv/"},
         "ls [//srv/] user=bob domain=HOME auth=creds"},
        {{"resolve", "--user", "bob", "-A", "creds", "//srv/"},
         "resolve [//srv/] user=bob auth=creds"},
        // After "--" everything is an operand, however it begins.
        {{"find", "--", "-leading", "/"}, "find [-leading] [/]"},
        {{"find", "-j1", "--", "-j2", "--tree", "-h", "--"},
         "find [-j2] [--tree] [-h] [--] workers=1"},
        {{"--", "ls", "-"}, "ls [-]"},
        // Operands and values arrive byte for byte: brackets and commas are no list syntax here.
        {{"find", "[a,b]", "[x]", "[]", "{a,b}"}, "find [[a,b]] [[x]] [[]] [{a,b}]"},
        {{"find", "--", "-[x]", "x=y", "\"q\" 'u'", "\xff\xfe", "", "%%"},
         "find [-[x]] [x=y] [\"q\" 'u'] [\xff\xfe] [] [%%]"},
        {{"find", "--save=[a,b]", "--user", "[u]%{d}", "-A[f]", "x", "/"},
         "find [x] [/] save=[a,b] user=[u] domain={d} auth=[f]"},
        {{"find", "--", "--save=", "/"}, "find [--save=] [/]"},
        {{"find", "-j", "010", "--port=01445", "x", "/"}, "find [x] [/] workers=10 port=1445"},
        {{"--help"}, "help"},
        {{"-h"}, "help"},
        {{"help"}, "help"},
        {{"find", "-j", "9", "-h"}, "help"},
        {{"ls", "--version"}, "version"},
    };
    // Each case must parse with an empty error and give exactly the expected summary. The trace
    // names the failing argument list.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliOptions options = cli::ParseCommandLine(c.args);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(Summary(options), c.parsed);
    }
}

// Only the first problem found is reported. In "-j x -j 3" the bad "x" is refused even though a
// valid value follows. An empty "--save=" is refused rather than taking the next argument as its
// value.
TEST(CommandLine, RefusesUnusableCommandLinesInItsOwnWords) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "no command given"},
        {{"--", "--bogus"}, "unknown command '--bogus'"},
        {{"frobnicate", "x"}, "unknown command 'frobnicate'"},
        {{"find", "--bogus", "x", "/"}, "unknown option '--bogus'"},
        {{"find", "-x", "/"}, "unknown option '-x'"},
        {{"find", "-ez", "x", "/"}, "unknown option '-z'"},
        // After a flag, what cannot begin an option would come back as an operand never typed
        // ("-e-" as "--", ending the options): the fuzz target found these.
        {{"find", "-e-", "-x", "/"}, "unknown option '-e-'"},
        {{"find", "-c-x", "x", "/"}, "unknown option '-c-x'"},
        {{"find", "-e\n", "x", "/"}, "unknown option '-e\n'"},
        {{"find", "-0e /", "x"}, "unknown option '-0e /'"},
        {{"find", "-e1", "x", "/"}, "unknown option '-e1'"},
        {{"find", "x", "/", "-j"}, "--threads needs a value"},
        {{"ls", "/", "--save"}, "--save needs a value"},
        {{"find", "--save=", "x", "/a", "/b"}, "--save needs a value"},
        {{"find", "--threads=", "2", "x", "/"}, "--threads needs a value"},
        {{"find", "-ej", "--save=", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "--tree=yes", "x", "/"}, "--tree takes no value"},
        {{"--version=1"}, "--version takes no value"},
        {{"find", "--save", "", "x", "/"}, "--save needs a value"},
        {{"find", "--user=", "x", "/"}, "--user needs a value"},
        {{"find", "-A", "", "x", "/"}, "--authentication-file needs a value"},
        {{"find", "-j", "0x10", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-j", " 5", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-j", "x", "-j", "3", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"ls", "--port=99999999999999999999", "//srv/"}, "--port takes a number from 1 to 65535"},
        {{"find", "-j51", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-jx", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-j", "-1", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "--threads=2x", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"ls", "--port", "0", "//srv/"}, "--port takes a number from 1 to 65535"},
        {{"ls", "--port=65536", "//srv/"}, "--port takes a number from 1 to 65535"},
        {{"ls", "--timeout=0", "//srv/"}, "--timeout takes a number of seconds from 1 to 3600"},
        {{"du", "--depth", "deep", "/"}, "--depth takes a number of levels"},
        {{"du", "--sort=colour", "/"}, "--sort takes name, size or type"},
        {{"du", "--sort=1", "/"}, "--sort takes name, size or type"},
        {{"ls"}, "ls takes exactly one ADDRESS"},
        {{"ls", "/a", "/b"}, "ls takes exactly one ADDRESS"},
        {{"resolve"}, "resolve takes exactly one ADDRESS"},
        {{"du", "/a", "/b"}, "du takes exactly one START"},
        {{"find", "x"}, "find takes a PATTERN and at least one START"},
        {{"index"}, "index takes add, remove, update, list or watch"},
        {{"index", "frob", "/"}, "index takes add, remove, update, list or watch"},
        {{"index", "add"}, "index add takes at least one PLACE"},
        {{"index", "remove"}, "index remove takes at least one PLACE"},
        {{"index", "list", "/"}, "index list takes no PLACE"},
        {{"find", "--catalog", "--walk", "x", "/"}, "--catalog and --walk exclude each other"},
        {{"du", "--catalog=yes", "/"}, "--catalog takes no value"},
    };
    // Only the error text is compared; the rest of the parsed options is not checked for refused
    // lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(cli::ParseCommandLine(c.args).error, c.error);
    }
}

// The config folder is made before any run, so XDG_CONFIG_HOME points at a folder that exists and
// belongs to this test rather than to the user.
class CommandLineProgram : public testing::Test {
protected:
    CommandLineProgram() { home_.Folder("config"); }

    // The working folder defaults to "/". Tests that pass relative STARTs give the tree's root
    // instead. LC_ALL=C.UTF-8 fixes the language of messages to English.
    ProgramOutcome Run(const std::vector<std::string>& args, const std::string& cwd = "/") {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CONFIG_HOME=" + home_.Path("config"), "LC_ALL=C.UTF-8"},
            cwd);
    }

    TempTree home_;
};

// --help, -h and help print the program's own text in the session's language, and nothing
// else; every command's help is the one text.
TEST_F(CommandLineProgram, EveryWayOfAskingForHelpPrintsTheUsageText) {
    // Each session variable is paired with the text it must produce. Only LANG=fr_FR.UTF-8 expects
    // French.
    const struct {
        const char* session;
        const char* usage;
    } languages[] = {{"LC_ALL=C.UTF-8", cli::UsageText()},
                     {"LANG=fr_FR.UTF-8", cli::FrenchUsageText()},
                     {"LANGUAGE=fr", cli::UsageText()}}; // the C locale speaks English
    for (const auto& language : languages)
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                     {"-h"},
                                                     {"help"},
                                                     {"find", "-h"},
                                                     {"index", "--help"},
                                                     {"index", "add", "--help"}}) {
            // The parentheses make the right-hand side a std::string first. Without them the
            // expression would add two const char pointers, which does not compile.
            SCOPED_TRACE(language.session + (" " + testing::PrintToString(args)));
            // Runs with just HOME and the one session variable, so that variable alone decides the
            // language. No working folder is passed here.
            const ProgramOutcome outcome =
                test::RunProgram(QUARROW_CLI, args, {"HOME=" + home_.Root(), language.session});
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.out, language.usage);
            EXPECT_EQ(outcome.err, "");
        }
}

// The French help keeps up with the English one: every command, option and default it names,
// and no line wider than the English text's widest.
TEST(UsageText, TheFrenchTextNamesWhatTheEnglishOneNames) {
    const std::string english = cli::UsageText();
    const std::string french = cli::FrenchUsageText();
    // Splits text into runs of letters, digits, '-' and '|'. The appended space ends the last
    // word. A word is kept when it begins with '-' or a digit, or is a listed command. For
    // example, "--sort=name|size|type" yields "--sort", which ends at '=', and "name|size|type".
    // An empty word reads its terminating null at index 0, which is no digit, so it is dropped.
    const auto words = [](const std::string& text) {
        std::vector<std::string> found;
        std::string word;
        for (const char c : text + " ") {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '|') {
                word += c;
                continue;
            }
            // Options, commands, --sort's values and numbers.
            static const std::vector<std::string> commands = {
                "ls",     "find",   "du",   "resolve", "index",         "add",
                "update", "remove", "list", "watch",   "name|size|type"};
            if (word.starts_with('-') || std::isdigit(static_cast<unsigned char>(word[0])) != 0 ||
                std::find(commands.begin(), commands.end(), word) != commands.end())
                found.push_back(word);
            word.clear();
        }
        return found;
    };
    // Each English word only has to occur somewhere in the French text as a substring, not as a
    // separate word.
    for (const std::string& word : words(english))
        EXPECT_NE(french.find(word), std::string::npos) << word;
    // Counts characters, not bytes, by counting bytes that are not UTF-8 continuation bytes: "é",
    // stored as 0xC3 0xA9, counts as 1. Only lines ending in '\n' are measured, so a final line
    // without one is skipped.
    const auto widest = [](const std::string& text) {
        size_t most = 0;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            size_t characters = 0; // UTF-8: bytes that begin a character
            for (size_t i = start; i < end; ++i)
                characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
            most = std::max(most, characters);
        }
        return most;
    };
    // The French limit is the English text's widest line or 80, whichever is larger.
    EXPECT_LE(widest(french), std::max<size_t>(widest(english), 80));
}

// "-j1" before "--" sets one worker; "-j2" after "--" is the pattern, matching the file of that
// name.
TEST_F(CommandLineProgram, DoubleDashLetsAPatternBeginWithADash) {
    TempTree tree;
    tree.File("-j2").File("plain");
    const ProgramOutcome found = Run({"find", "-j1", "--", "-j2", tree.Root()});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, tree.Path("-j2") + "\n");

    // A bad value ends the run with status 2. Nothing goes to standard output, and standard error
    // carries the prefixed message with its pointer to --help.
    const ProgramOutcome refused = Run({"find", "--threads=many", "*", tree.Root()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "quarrow-cli: --threads takes a number from 0 to 50 (see quarrow-cli --help)\n");
}

// The lines of out, each cut at its first tab (ls adds size, type and time), sorted: find prints
// paths in the order its workers come upon them.
std::vector<std::string> SortedLines(const std::string& out) {
    // Given "a\tx\nb\n", this returns {"a", "b"}. The loop stops at the end of out, so a trailing
    // newline adds no empty line, and empty output gives an empty list. An empty line in the
    // middle would still be kept.
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
        const size_t end = std::min(out.find('\n', start), out.size());
        const std::string line = out.substr(start, end - start);
        lines.push_back(line.substr(0, line.find('\t')));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Brackets, commas, braces, quotes, '=', a leading '-' and bytes that are no UTF-8 are the
// program's to read: as a PATTERN, and as a START or ADDRESS relative to the working folder.
TEST_F(CommandLineProgram, PatternsAndAddressesArriveByteForByte) {
    // letters/C is the one capital, so "[A-Z]" with case matching finds only it. wild holds a file
    // literally named "[a,b]" next to "a".
    TempTree tree;
    tree.Folder("letters").File("letters/a").File("letters/b").File("letters/ab").File("letters/C");
    // Each folder name holds a character that a shell or parser could treat specially. "[\xff]" is
    // not valid UTF-8, and "[]" and "[-dash]" test an empty bracket and a leading dash inside a
    // name.
    for (const std::string folder :
         {"[photos]", "[a,b]", "[{a,b}]", "[\"q\" 'u']", "[x=y]", "[\xff]", "[]", "[-dash]"})
        tree.Folder(folder).File(folder + "/f");
    tree.File("[-dash]/-x");
    tree.Folder("wild").File("wild/[a,b]").File("wild/a");
    // Turns names relative to the tree into the absolute paths find prints. The argument is taken
    // by value and rewritten in place.
    const auto paths = [&tree](std::vector<std::string> names) {
        for (std::string& name : names)
            name = tree.Path(name);
        return names;
    };
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines; // sorted
    } cases[] = {
        // A regular expression matches any part of a name.
        {{"find", "-e", "-c", "[ab]", "letters"}, paths({"letters/a", "letters/ab", "letters/b"})},
        {{"find", "-e", "-c", "[A-Z]", "letters"}, paths({"letters/C"})},
        // Wildcards take brackets as themselves.
        {{"find", "[a,b]", "wild"}, paths({"wild/[a,b]"})},
        {{"ls", "[photos]"}, {"f"}},
        {{"ls", "[a,b]"}, {"f"}},
        {{"find", "f", "[{a,b}]", "[\"q\" 'u']"}, paths({"[\"q\" 'u']/f", "[{a,b}]/f"})},
        {{"find", "f", "[x=y]", "[\xff]", "[]"}, paths({"[]/f", "[x=y]/f", "[\xff]/f"})},
        {{"find", "-e", "--", "-[x]", "[-dash]"}, paths({"[-dash]/-x"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The tree's root is the working folder, so relative STARTs and ADDRESSes such as
        // "[photos]" are resolved against it. ls prints bare names, which is why its expected
        // lines are not made absolute.
        const ProgramOutcome outcome = Run(c.args, tree.Root());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(SortedLines(outcome.out), c.lines);
    }
}

// Every refusal must give status 2, empty standard output and exactly one prefixed message line.
TEST_F(CommandLineProgram, RefusesAnUnusableOptionWithItsOwnMessageAndStatusTwo) {
    TempTree tree;
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"find", "-j", "51", "*", "."}, "--threads takes a number from 0 to 50"},
        {{"du", "--depth=-1", "."}, "--depth takes a number of levels"},
        {{"ls", "--port", "65536", "."}, "--port takes a number from 1 to 65535"},
        {{"ls", "--timeout=0x10", "."}, "--timeout takes a number of seconds from 1 to 3600"},
        {{"du", "--sort", "colour", "."}, "--sort takes name, size or type"},
        {{"find", "-x", "*", "."}, "unknown option '-x'"},
        {{"find", "--tree=yes", "*", "."}, "--tree takes no value"},
        {{"find", "*", ".", "-j"}, "--threads needs a value"},
        // Nothing after '=': the next argument is not taken in its place.
        {{"find", "--save=", "*", "."}, "--save needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramOutcome outcome = Run(c.args, tree.Root());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "quarrow-cli: " + c.message + " (see quarrow-cli --help)\n");
    }
    // If "--save=" had taken "*" as its file name, a results file named "*" would exist in the
    // tree. Its absence shows the value was refused before anything was written.
    EXPECT_NE(::access(tree.Path("*").c_str(), F_OK), 0) << "a results file named '*'";
}

} // namespace
} // namespace quarrow
