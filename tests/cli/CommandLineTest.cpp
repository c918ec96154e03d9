#include "cli/CliOptions.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

using cli::CliOptions;
using cli::Command;
using test::ProgramOutcome;
using test::TempTree;

// What a parsed command line asks for, in one line: the command, its operands, then every
// option that differs from its default.
std::string Summary(const CliOptions& options) {
    static const char* const kCommands[] = {"none", "help",    "version", "ls",
                                            "find", "resolve", "du"};
    std::string text = kCommands[static_cast<int>(options.command)];
    for (const std::string& operand : options.operands)
        text += " [" + operand + "]";
    const CliOptions defaults;
    if (options.regularExpression)
        text += " regex";
    if (options.matchCase)
        text += " case";
    if (options.nulTerminated)
        text += " nul";
    if (options.threads != defaults.threads)
        text += " threads=" + std::to_string(options.threads);
    if (options.tree)
        text += " tree";
    if (options.sortColumn)
        text += " sort=" + std::to_string(*options.sortColumn);
    if (options.descending)
        text += " desc";
    if (options.saveFile)
        text += " save=" + *options.saveFile;
    if (options.depth != defaults.depth)
        text += " depth=" + std::to_string(options.depth);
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

TEST(CommandLine, AcceptsGluedAttachedAndSeparateValuesAndEndsOptionsAtDoubleDash) {
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"find", "-j", "3", "*", "/"}, "find [*] [/] threads=3"},
        {{"find", "-j1", "*", "/"}, "find [*] [/] threads=1"},
        {{"find", "--threads=0", "*", "/"}, "find [*] [/] threads=0"},
        {{"find", "--threads", "7", "*", "/"}, "find [*] [/] threads=7"},
        {{"find", "-j", "3", "-j4", "*", "/"}, "find [*] [/] threads=4"}, // the last one counts
        {{"find", "-ec0j2", "x", "/"}, "find [x] [/] regex case nul threads=2"},
        {{"-j2", "--regex", "find", "x", "/a", "/b"}, "find [x] [/a] [/b] regex threads=2"},
        {{"find", "x", "/", "--tree", "--sort=size", "--desc"}, "find [x] [/] tree sort=1 desc"},
        {{"find", "--save=out.txt", "x", "/"}, "find [x] [/] save=out.txt"},
        {{"find", "--save", "-dash.txt", "x", "/"}, "find [x] [/] save=-dash.txt"},
        {{"find", "--save", "--depth=", "x", "/"}, "find [x] [/] save=--depth="},
        {{"du", "/"}, "du [/] sort=1 desc"},
        {{"du", "--sort", "name", "--depth=0", "/"}, "du [/] sort=0 depth=0"},
        {{"ls", "--port=1445", "--timeout", "9", "//srv/"}, "ls [//srv/] port=1445 timeout=9"},
        {{"ls", "--user=bob%HOME", "-Acreds", "//srv/"},
         "ls [//srv/] user=bob domain=HOME auth=creds"},
        {{"resolve", "--user", "bob", "-A", "creds", "//srv/"},
         "resolve [//srv/] user=bob auth=creds"},
        // After "--" everything is an operand, however it begins.
        {{"find", "--", "-leading", "/"}, "find [-leading] [/]"},
        {{"find", "-j1", "--", "-j2", "--tree", "-h", "--"},
         "find [-j2] [--tree] [-h] [--] threads=1"},
        {{"--", "ls", "-"}, "ls [-]"},
        {{"--help"}, "help"},
        {{"-h"}, "help"},
        {{"help"}, "help"},
        {{"find", "-j", "9", "-h"}, "help"},
        {{"ls", "--version"}, "version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliOptions options = cli::ParseCommandLine(c.args);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(Summary(options), c.parsed);
    }
}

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
        {{"find", "x", "/", "-j"}, "--threads needs a value"},
        {{"ls", "/", "--save"}, "--save needs a value"},
        {{"find", "--save=", "x", "/a", "/b"}, "--save needs a value"},
        {{"find", "--threads=", "2", "x", "/"}, "--threads needs a value"},
        {{"find", "-ej", "--save=", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "--tree=yes", "x", "/"}, "--tree takes no value"},
        {{"find", "-j51", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-jx", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "-j", "-1", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"find", "--threads=2x", "x", "/"}, "--threads takes a number from 0 to 50"},
        {{"ls", "--port", "0", "//srv/"}, "--port takes a number from 1 to 65535"},
        {{"ls", "--port=65536", "//srv/"}, "--port takes a number from 1 to 65535"},
        {{"ls", "--timeout=0", "//srv/"}, "--timeout takes a number of seconds from 1 to 3600"},
        {{"du", "--depth", "deep", "/"}, "--depth takes a number of levels"},
        {{"du", "--sort=colour", "/"}, "--sort takes name, size or type"},
        {{"ls"}, "ls takes exactly one ADDRESS"},
        {{"ls", "/a", "/b"}, "ls takes exactly one ADDRESS"},
        {{"resolve"}, "resolve takes exactly one ADDRESS"},
        {{"du", "/a", "/b"}, "du takes exactly one START"},
        {{"find", "x"}, "find takes a PATTERN and at least one START"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(cli::ParseCommandLine(c.args).error, c.error);
    }
}

class CommandLineProgram : public testing::Test {
protected:
    CommandLineProgram() { home_.Folder("config"); }

    ProgramOutcome Run(const std::vector<std::string>& args) {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CONFIG_HOME=" + home_.Path("config"), "LC_ALL=C.UTF-8"});
    }

    TempTree home_;
};

// --help, -h and help print the program's own text, and nothing else.
TEST_F(CommandLineProgram, EveryWayOfAskingForHelpPrintsTheUsageText) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"find", "-h"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProgramOutcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, cli::UsageText());
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CommandLineProgram, DoubleDashLetsAPatternBeginWithADash) {
    TempTree tree;
    tree.File("-j2").File("plain");
    const ProgramOutcome found = Run({"find", "-j1", "--", "-j2", tree.Root()});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, tree.Path("-j2") + "\n");

    const ProgramOutcome refused = Run({"find", "--threads=many", "*", tree.Root()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "quarrow-cli: --threads takes a number from 0 to 50 (see quarrow-cli --help)\n");
}

} // namespace
} // namespace quarrow
