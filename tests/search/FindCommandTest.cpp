#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

// The lines of text (each ended by end), sorted: output that workers write in any order.
std::vector<std::string> SortedLines(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t stop = text.find(end, start);
        lines.push_back(text.substr(start, stop - start));
        start = stop == std::string::npos ? text.size() : stop + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class FindCommand : public testing::Test {
protected:
    FindCommand() { home_.Folder("config"); }

    ProgramOutcome Run(const std::vector<std::string>& args, bool unprivileged = false,
                       const std::string& cwd = "/") {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CONFIG_HOME=" + home_.Path("config"), "LC_ALL=C.UTF-8"},
            cwd, unprivileged);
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
        {{"find", "-e", "(", root}, 2, ""},              // invalid regular expression
        {{"find", "file[1", root}, 1, ""},               // wildcards: a bracket is a character
        {{"find", std::string(4097, '*'), root}, 2, ""}, // longer than a pattern may be
        {{"find", "-e", "(a)\\1", root}, 2, ""},         // refused as unsafe
        {{"find", "*", tree_.Path("missing")}, 2, ""},   // a START that names nothing
        {{"find", "*", tree_.Path("b.doc/x")}, 2, ""},   // a path through a file
        {{"find", "*"}, 2, ""},                          // no START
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
        EXPECT_EQ(SortedLines(outcome.out, '\0'), expected) << threads << " threads";
    }
}

// A place that could not be read makes the answer incomplete: everything found is printed,
// each skipped place is named with its reason on stderr, and the status is 2 (as grep's).
TEST_F(FindCommand, NamesEverySkippedPlaceAndExitsWithTwo) {
    tree_.Folder("open").File("open/a.txt").Folder("locked", 0).Folder("open/locked2", 0);
    tree_.File("b.txt");
    const std::string locked =
        "quarrow-cli: cannot read " + tree_.Path("locked") + "/: Permission denied\n";
    const std::string locked2 =
        "quarrow-cli: cannot read " + tree_.Path("open/locked2") + "/: Permission denied\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> out;
        std::string err; // lines in any order
    };
    const std::vector<Case> cases = {
        {{"find", "*.txt", tree_.Root()},
         2,
         {tree_.Path("b.txt"), tree_.Path("open/a.txt")},
         locked + locked2},
        {{"find", "-j", "0", "*.pdf", tree_.Root()}, 2, {}, locked + locked2},
        {{"find", "*.txt", tree_.Path("open")}, 2, {tree_.Path("open/a.txt")}, locked2},
        {{"find", "*", tree_.Path("locked")}, 2, {}, locked},
        {{"du", tree_.Path("locked")}, 2, {}, locked},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        // Root reads every folder whatever its mode: the command runs as nobody.
        const ProgramOutcome outcome = Run(c.args, true);
        if (outcome.status == 127)
            GTEST_SKIP() << "the command cannot be run by an unprivileged user here";
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.args[0] == "find") {
            EXPECT_EQ(SortedLines(outcome.out), c.out);
        }
        EXPECT_EQ(SortedLines(outcome.err), SortedLines(c.err));
    }
}

TEST_F(FindCommand, ResolveSaysWhenItStopsShortOfTheAddress) {
    tree_.Folder("here");
    const ProgramOutcome reached = Run({"resolve", tree_.Path("here")});
    EXPECT_EQ(reached.status, 0) << reached.err;
    EXPECT_TRUE(reached.out.ends_with(tree_.Path("here") + "/\n")) << reached.out;
    const ProgramOutcome stopped = Run({"resolve", tree_.Path("here/not/there")});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_TRUE(stopped.out.ends_with(tree_.Path("here") + "/\n")) << stopped.out;
    EXPECT_NE(stopped.err.find("not the address itself"), std::string::npos) << stopped.err;
}

// resolve takes a local address as ls does, relative to the working folder, and prints every
// level by its clean path.
TEST_F(FindCommand, ResolveTakesRelativeNamesAsLsDoes) {
    tree_.Folder("here").Folder("here/sub");
    const std::string here = tree_.Path("here");
    const struct {
        std::string address;
        std::string cwd;
        std::string last; // the last level printed
    } cases[] = {
        {".", here, here + "/"},
        {"..", tree_.Path("here/sub"), here + "/"},
        {"sub", here, here + "/sub/"},
        {"./sub/", here, here + "/sub/"},
        {"sub/../sub/.", here, here + "/sub/"},
        {"../here/sub", here, here + "/sub/"},
        {here + "/./sub//", "/", here + "/sub/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + " in " + c.cwd);
        EXPECT_EQ(Run({"ls", c.address}, false, c.cwd).status, 0);
        const ProgramOutcome outcome = Run({"resolve", c.address}, false, c.cwd);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(outcome.out.ends_with("\n" + c.last + "\n")) << outcome.out;
        EXPECT_EQ(outcome.out.find("/./"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("/../"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("//"), std::string::npos) << outcome.out;
    }
}

// The same folder given twice, once through a symbolic link, is walked once; a start reached
// through a link below another start is walked, since that start's walk follows no link.
TEST_F(FindCommand, StartsCompareByTheFolderTheyLeadTo) {
    tree_.Folder("a").Folder("a/b").File("a/one.txt").File("a/b/two.txt");
    tree_.Folder("c").Symlink("c/to-a", "../a").Symlink("link", "a");
    const std::string a = tree_.Path("a");
    const std::string link = tree_.Path("link");
    const std::string toA = tree_.Path("c/to-a");
    const struct {
        std::vector<std::string> starts;
        std::vector<std::string> found; // sorted
    } cases[] = {
        {{a, link}, {a + "/b/two.txt", a + "/one.txt"}},
        {{link, a}, {link + "/b/two.txt", link + "/one.txt"}},
        {{link + "/b", a}, {a + "/b/two.txt", a + "/one.txt"}},
        {{a + "/b", link}, {link + "/b/two.txt", link + "/one.txt"}},
        {{tree_.Path("c"), toA + "/b"}, {toA + "/b/two.txt"}},
        {{toA, a + "/b"}, {toA + "/b/two.txt", toA + "/one.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.starts));
        std::vector<std::string> args = {"find", "*.txt"};
        args.insert(args.end(), c.starts.begin(), c.starts.end());
        const ProgramOutcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(SortedLines(outcome.out), c.found);
    }
}

// A start node inside another selected one is not walked again: each file is printed, summed
// and saved once, whatever order the starts come in.
TEST_F(FindCommand, OverlappingStartNodesCountEachFileOnce) {
    tree_.Folder("a").Folder("a/b").File("a/one.txt", "1234").File("a/b/two.txt", "123456");
    const std::string a = tree_.Path("a");
    const std::string b = tree_.Path("a/b");
    for (const std::vector<std::string>& starts :
         {std::vector<std::string>{a, b}, {b, a}, {a, a + "/"}, {b, tree_.Root(), a}}) {
        SCOPED_TRACE(starts.front() + " first of " + std::to_string(starts.size()));
        std::vector<std::string> args = {"find", "*.txt"};
        args.insert(args.end(), starts.begin(), starts.end());
        const ProgramOutcome plain = Run(args);
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(SortedLines(plain.out),
                  (std::vector<std::string>{b + "/two.txt", a + "/one.txt"}));

        args.insert(args.begin() + 1, {"--tree", "--save", home_.Path("saved.txt")});
        const ProgramOutcome tree = Run(args);
        EXPECT_EQ(tree.status, 0) << tree.err;
        EXPECT_NE(tree.out.find("a\t10 B\t"), std::string::npos) << tree.out;
        const std::string saved = test::ReadWholeFile(home_.Path("saved.txt"));
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2) << saved;
    }
}

// --save refuses what is not a regular file at once, and says how many saved paths hold a line
// break that the saved list cannot show.
TEST_F(FindCommand, SaveRefusesOddTargetsAndCountsPathsWithLineBreaks) {
    tree_.File("plain.txt").File("new\nline.txt").Fifo("fifo");
    const ProgramOutcome saved =
        Run({"find", "--save", home_.Path("list.txt"), "*.txt", tree_.Root()});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.err, "quarrow-cli: 1 saved path holds a line break, which the saved list "
                         "cannot show unambiguously\n");
    const ProgramOutcome fifo = Run({"find", "--save", tree_.Path("fifo"), "*.txt", tree_.Root()});
    EXPECT_EQ(fifo.status, 2);
    EXPECT_NE(fifo.err.find(tree_.Path("fifo") + " is not a regular file"), std::string::npos)
        << fifo.err;
}

// The files the command line names are checked before any work: --save before the walk (so a
// FIFO, a device or a missing folder is refused before a single path is printed), and -A is read
// only when it is a regular file of a sane size, so a FIFO or /dev/zero cannot hold it up.
TEST_F(FindCommand, NamedFilesAreCheckedBeforeAnyWork) {
    tree_.File("a.txt").Fifo("fifo").Folder("folder");
    tree_.File("huge", std::string(64 * 1024 + 1, 'x'));
    const std::string root = tree_.Root();
    const struct {
        std::vector<std::string> args;
        std::string error; // the whole of stderr
    } cases[] = {
        {{"find", "--save", tree_.Path("fifo"), "*", root},
         "cannot save the results to " + tree_.Path("fifo") + ": " + tree_.Path("fifo") +
             " is not a regular file"},
        {{"du", "--save", tree_.Path("fifo"), root},
         "cannot save the results to " + tree_.Path("fifo") + ": " + tree_.Path("fifo") +
             " is not a regular file"},
        {{"find", "--tree", "--save", tree_.Path("none/list.txt"), "*", root},
         "cannot save the results to " + tree_.Path("none/list.txt") +
             ": No such file or directory"},
        {{"ls", "-A", tree_.Path("fifo"), root}, tree_.Path("fifo") + ": not a regular file"},
        {{"find", "-A", "/dev/zero", "*", root}, "/dev/zero: not a regular file"},
        {{"du", "-A", tree_.Path("folder"), root}, tree_.Path("folder") + ": not a regular file"},
        {{"ls", "-A", tree_.Path("huge"), root}, tree_.Path("huge") + ": larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "quarrow-cli: " + c.error + "\n");
    }
}

} // namespace
} // namespace quarrow
