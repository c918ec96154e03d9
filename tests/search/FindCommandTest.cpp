#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

class FindCommand : public testing::Test {
protected:
    FindCommand() { home_.Folder("config"); }

    ProgramOutcome Run(const std::vector<std::string>& args, bool unprivileged = false) {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CONFIG_HOME=" + home_.Path("config"), "LC_ALL=C.UTF-8"},
            "/", unprivileged);
    }

    TempTree home_;
    TempTree tree_;
};

TEST_F(FindCommand, ExitStatusTellsMatchesFromNoMatchesFromUnusableInput) {
    tree_.Folder("sub").File("sub/a.txt").File("b.doc");
    const std::string root = tree_.Root();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"find", "*.txt", root}, 0, tree_.Path("sub/a.txt") + "\n"},
        {{"find", "-j", "0", "*.doc", root}, 0, tree_.Path("b.doc") + "\n"},
        {{"find", "*.pdf", root}, 1, ""},
        {{"find", "-e", "(", root}, 2, ""},            // invalid regular expression
        {{"find", "file[1", root}, 2, ""},             // wildcards that form an invalid one
        {{"find", "-e", "(a)\\1", root}, 2, ""},       // refused as unsafe
        {{"find", "*", tree_.Path("missing")}, 2, ""}, // a START that names nothing
        {{"find", "*", tree_.Path("b.doc/x")}, 2, ""}, // a path through a file
        {{"find", "*"}, 2, ""},                        // no START
        {{"find", "-j", "51", "*", root}, 2, ""},
        {{"find", "--bogus", "*", root}, 2, ""},
    };
    for (const Case& c : cases) {
        const ProgramOutcome outcome = Run(c.args);
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        EXPECT_EQ(outcome.status, c.status) << shown << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << shown;
        EXPECT_EQ(outcome.err.empty(), c.status != 2) << shown << "\n" << outcome.err;
    }
}

TEST_F(FindCommand, PrintsHostileNamesByteForByte) {
    const std::vector<std::string> names = {
        "new\nline.txt", "tab\tname",      "-leading-dash", std::string(255, 'n'),
        "bad\xff\xfe",   " spaced out ",   ".hidden",       "back\\slash",
        "quote\"'",      "star*question?", "caf\xc3\xa9",
    };
    tree_.Folder("odd\ndir");
    for (const std::string& name : names)
        tree_.File("odd\ndir/" + name);
    std::vector<std::string> expected;
    for (const std::string& name : names)
        expected.push_back(tree_.Path("odd\ndir/" + name));
    std::sort(expected.begin(), expected.end());

    for (const char* threads : {"0", "3"}) {
        const ProgramOutcome outcome = Run({"find", "-0", "-j", threads, "*", tree_.Root()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        ASSERT_FALSE(outcome.out.empty());
        EXPECT_EQ(outcome.out.back(), '\0');
        std::vector<std::string> printed;
        for (size_t start = 0; start < outcome.out.size();) {
            const size_t end = outcome.out.find('\0', start);
            printed.push_back(outcome.out.substr(start, end - start));
            start = end + 1;
        }
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, expected) << threads << " threads";
    }
}

TEST_F(FindCommand, CountsFoldersItCouldNotReadOnStandardError) {
    tree_.Folder("open").File("open/a.txt").Folder("locked", 0).Folder("locked2", 0);
    tree_.File("b.txt");
    // Root reads every folder whatever its mode: the command runs as nobody.
    const ProgramOutcome outcome = Run({"find", "*.txt", tree_.Root()}, true);
    if (outcome.status == 127)
        GTEST_SKIP() << "the command cannot be run by an unprivileged user here";
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(tree_.Path("open/a.txt") + "\n"), std::string::npos);
    EXPECT_NE(outcome.out.find(tree_.Path("b.txt") + "\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "quarrow-cli: 2 folders could not be read\n");
}

} // namespace
} // namespace quarrow
