/*
 * Runs the built quarrow-cli as a child process and checks, byte for byte, what it prints for ls,
 * and for some find, du and resolve runs. The inputs are local trees made per test, the Desktop,
 * "~" addresses and command lines it must refuse. RunCli forks and points the child's standard
 * output and error at files in a temporary folder. It moves the child to a working folder, drops
 * its privileges when asked and runs the program with only HOME, XDG_CONFIG_HOME and the given
 * session variables. The parent waits for the child and then reads both files back. Each test gets
 * the fixture's home, whose config folder is where the program looks for user-dirs.dirs.
 */
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace quarrow {
namespace {

using test::TempTree;
using test::UtcTime;

// status stays -1 when the child did not exit normally or could not be waited for, so it never
// matches a real exit code.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that raw bytes in names, such as a newline or 0xff, come back unchanged; a
// file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs quarrow-cli with args in the folder cwd, with a home of its own and the variables of
// session ("NAME=value"; none: an English session), capturing both outputs; unprivileged when
// asked.
Outcome RunCli(const std::vector<std::string>& args, const TempTree& home,
               const std::string& cwd = "/", bool unprivileged = false,
               const std::vector<std::string>& session = {}) {
    // The output files live in this tree, which is removed only when RunCli returns, after both
    // have been read.
    TempTree outputs;
    const std::string outPath = outputs.Path("out");
    const std::string errPath = outputs.Path("err");
    // argv and env are built before fork, so the child only opens, redirects, changes folder and
    // execs; their pointers point into strings that outlive execve.
    std::vector<char*> argv;
    std::string program = QUARROW_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string homeVar = "HOME=" + home.Root();
    const std::string configVar = "XDG_CONFIG_HOME=" + home.Path("config");
    // The environment holds nothing else, no PATH and no locale variables, so with no session
    // variables the program runs in an English session.
    std::vector<char*> env = {const_cast<char*>(homeVar.c_str()),
                              const_cast<char*>(configVar.c_str())};
    std::vector<std::string> sessionCopies = session;
    for (std::string& variable : sessionCopies)
        env.push_back(variable.data());
    env.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Any failed setup step ends the child with 127, which the parent records as the status,
        // so the test fails instead of running in the wrong folder or with the wrong privileges.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0 || (unprivileged && !test::DropPrivileges()))
            ::_exit(127);
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    Outcome outcome;
    int status = 0;
    // A child killed by a signal leaves status at -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    // Both outputs are read whatever the status, so a failing expectation can show what the
    // program wrote.
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    return outcome;
}

class LsCommand : public testing::Test {
protected:
    LsCommand() {
        // XDG_CONFIG_HOME points at this folder, so a user-dirs.dirs written here later changes
        // the Desktop's children.
        home_.Folder("config");
        // Mode 0755 lets a run with dropped privileges still read the home.
        home_.Mode("", 0755);
    }
    TempTree home_;
};

TEST_F(LsCommand, ListsFoldersThenFilesSortedByNameWithSizeTypeAndDate) {
    TempTree tree;
    // Folders come first and names sort without regard to case; "Alpha" at time 0 prints 01/01/70
    // 00:00:00. A size of 1500000 prints as 1.43 MB (1500000 / 1048576 ≈ 1.4305), 2048 as 2 KB and
    // 1023 stays in bytes. The type is the last suffix in capitals: GZ for a.tar.gz, HIDDEN for
    // .hidden and nothing for README.
    tree.Folder("beta")
        .Folder("Alpha")
        .Folder("gamma.d")
        .File("b.TXT", "abc")
        .File("a.tar.gz", std::string(2048, 'x'))
        .File("README")
        .File(".hidden", std::string(1500000, 'h'))
        .File("Zed.c", std::string(1023, 'z'))
        .Times("beta", UtcTime(2005, 6, 15, 14, 3, 22))
        .Times("Alpha", 0)
        .Times("gamma.d", UtcTime(1960, 2, 29, 12))
        .Times("b.TXT", UtcTime(2040, 12, 31, 23, 59, 59))
        .Times("a.tar.gz", UtcTime(1999, 1, 2, 3, 4, 5))
        .Times("README", UtcTime(2005, 6, 15, 14, 3, 22))
        .Times(".hidden", UtcTime(2024, 2, 29, 8, 9, 10))
        .Times("Zed.c", UtcTime(2000, 1, 1));
    const std::string expected = "Alpha\t\t\t01/01/70 00:00:00\n"
                                 "beta\t\t\t06/15/05 14:03:22\n"
                                 "gamma.d\t\t\t02/29/60 12:00:00\n"
                                 ".hidden\t1.43 MB\tHIDDEN\t02/29/24 08:09:10\n"
                                 "a.tar.gz\t2 KB\tGZ\t01/02/99 03:04:05\n"
                                 "b.TXT\t3 B\tTXT\t12/31/40 23:59:59\n"
                                 "README\t0 B\t\t06/15/05 14:03:22\n"
                                 "Zed.c\t1023 B\tC\t01/01/00 00:00:00\n";
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
    };
    // The same listing must come from an absolute path, one with a trailing slash, "." from inside
    // the tree, and ".." from beta after "--" ends the options.
    const Case cases[] = {
        {{"ls", tree.Root()}, "/"},
        {{"ls", tree.Root() + "/"}, "/"},
        {{"ls", "."}, tree.Root()},
        {{"ls", "--", ".."}, tree.Path("beta")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " in " + c.cwd);
        const Outcome outcome = RunCli(c.args, home_, c.cwd);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.err, "");
    }
}

// Sizes come in the units of the session's language (du's as ls's); every other text stays
// English.
TEST_F(LsCommand, SizesFollowTheSessionsLanguage) {
    TempTree tree;
    // The du total for the root is 1500000 + 2048 + 3 = 1502051 bytes, about 1.4325 MiB, hence
    // "1.43 MB" or "1,43 Mo".
    tree.Folder("sub")
        .File("sub/big", std::string(1500000, 'b'))
        .File("two", std::string(2048, 't'))
        .File("three", "abc");
    for (const char* name : {"sub", "two", "three"})
        tree.Times(name, UtcTime(2005, 6, 15, 14, 3, 22));
    // LANG=fr gives French units and a decimal comma. LANGUAGE=fr:en wins over an English LANG.
    // LC_ALL=C wins over both LANGUAGE and LANG, and the output is English again.
    const struct {
        std::vector<std::string> session;
        const char* ls;
        const char* total; // du's line for the tree's root
    } cases[] = {
        {{},
         "sub\t\t\t06/15/05 14:03:22\nthree\t3 B\t\t06/15/05 14:03:22\n"
         "two\t2 KB\t\t06/15/05 14:03:22\n",
         "1.43 MB"},
        {{"LANG=fr_FR.UTF-8"},
         "sub\t\t\t06/15/05 14:03:22\nthree\t3 o\t\t06/15/05 14:03:22\n"
         "two\t2 Ko\t\t06/15/05 14:03:22\n",
         "1,43 Mo"},
        {{"LANGUAGE=fr:en", "LANG=en_US.UTF-8"},
         "sub\t\t\t06/15/05 14:03:22\nthree\t3 o\t\t06/15/05 14:03:22\n"
         "two\t2 Ko\t\t06/15/05 14:03:22\n",
         "1,43 Mo"},
        {{"LANGUAGE=fr", "LC_ALL=C", "LANG=fr_FR.UTF-8"},
         "sub\t\t\t06/15/05 14:03:22\nthree\t3 B\t\t06/15/05 14:03:22\n"
         "two\t2 KB\t\t06/15/05 14:03:22\n",
         "1.43 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const Outcome ls = RunCli({"ls", tree.Root()}, home_, "/", false, c.session);
        EXPECT_EQ(ls.status, 0) << ls.err;
        EXPECT_EQ(ls.out, c.ls);
        const Outcome du = RunCli({"du", tree.Root()}, home_, "/", false, c.session);
        EXPECT_EQ(du.status, 0) << du.err;
        EXPECT_NE(du.out.find(c.total), std::string::npos) << du.out;
    }
}

TEST_F(LsCommand, PrintsNamesByteForByte) {
    TempTree tree;
    // Names holding a newline, a tab, bytes that are not UTF-8, a leading dash and a space; the
    // bytes 0xff 0xfe sort after every ASCII name.
    tree.File("new\nline").File("tab\there").File("\xff\xfe.BIN").File("-dash").File("sp ace");
    for (const char* name : {"new\nline", "tab\there", "\xff\xfe.BIN", "-dash", "sp ace"})
        tree.Times(name, UtcTime(2005, 6, 15, 14, 3, 22));
    const Outcome outcome = RunCli({"ls", tree.Root()}, home_);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "-dash\t0 B\t\t06/15/05 14:03:22\n"
                           "new\nline\t0 B\t\t06/15/05 14:03:22\n"
                           "sp ace\t0 B\t\t06/15/05 14:03:22\n"
                           "tab\there\t0 B\t\t06/15/05 14:03:22\n"
                           "\xff\xfe.BIN\t0 B\tBIN\t06/15/05 14:03:22\n");
}

TEST_F(LsCommand, ListsTheDesktopWithAndWithoutMyDocuments) {
    const std::string fixed = "All Network\tAll Network\n"
                              "Network Neighborhood\tNetwork Neighborhood\n"
                              "Work Area\tWork Area\n";
    // With no user-dirs.dirs the Desktop has three fixed children, each printed as its name, a tab
    // and the same name again.
    Outcome outcome = RunCli({"ls", "Desktop"}, home_);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, fixed);
    EXPECT_EQ(outcome.err, "");

    // Once a documents folder is configured, "My Documents" joins the Desktop; the lowercase
    // address "desktop" names the same place.
    home_.File("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    outcome = RunCli({"ls", "desktop"}, home_);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "All Network\tAll Network\n"
                           "My Documents\tMy Documents\n"
                           "Network Neighborhood\tNetwork Neighborhood\n"
                           "Work Area\tWork Area\n");
}

// "~" and "~/..." name the home folder and what is below it: the listing is the one of the
// absolute path; a missing place says so with the path it stands for.
TEST_F(LsCommand, TildeAddressesListTheHomeFolder) {
    home_.Folder("sub").Folder("sub/inner").File("sub/notes.txt", "abc");
    home_.Times("sub/notes.txt", UtcTime(2005, 6, 15, 14, 3, 22));
    home_.Times("sub/inner", UtcTime(2006, 1, 2, 3, 4, 5));
    const struct {
        std::string typed;
        std::string path;
    } cases[] = {{"~", home_.Root()}, {"~/sub", home_.Path("sub")}, {"~/sub/", home_.Path("sub")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Outcome typed = RunCli({"ls", c.typed}, home_);
        const Outcome absolute = RunCli({"ls", c.path}, home_);
        EXPECT_EQ(typed.status, 0) << typed.err;
        EXPECT_EQ(typed.err, "");
        EXPECT_NE(typed.out.find(c.typed == "~" ? "sub\t" : "notes.txt\t3 B"), std::string::npos)
            << typed.out;
        EXPECT_EQ(typed.out, absolute.out);
    }
    // A missing place below "~" is reported under the absolute path that "~" stands for.
    const Outcome missing = RunCli({"ls", "~/missing"}, home_);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find(home_.Path("missing") + ": No such folder"), std::string::npos)
        << missing.err;
}

TEST_F(LsCommand, VersionAndHelp) {
    Outcome outcome = RunCli({"--version"}, home_);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "quarrow-cli " QUARROW_VERSION "\n");
    EXPECT_EQ(std::string(QUARROW_VERSION), "0.8");

    outcome = RunCli({"--help"}, home_);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("ls ADDRESS"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

// Every unusable command line or address: status 2, nothing on standard output, one line
// naming the problem on standard error.
TEST_F(LsCommand, RejectsUnusableAddressesWithOneLine) {
    TempTree tree;
    // The folder "locked" has mode 0 and is refused only in the case run with dropped privileges,
    // where that mode applies.
    tree.Folder("locked", 0).File("file.txt").File("new\nline");
    struct Case {
        std::vector<std::string> args;
        bool unprivileged;
        std::string mention;
    };
    // The cases are a missing path, a file, an unreadable folder, control bytes shown as \x0a, ls
    // with no address or with two, an unknown command and an unknown option.
    const Case cases[] = {
        {{"ls", tree.Path("missing")}, false, tree.Path("missing")},
        {{"ls", tree.Path("file.txt")}, false, tree.Path("file.txt")},
        {{"ls", tree.Path("locked")}, true, tree.Path("locked")},
        {{"ls", tree.Path("no\nsuch")}, false, "no\\x0asuch"}, // control bytes escaped
        {{"ls", tree.Path("new\nline")}, false, "new\\x0aline"},
        {{"ls"}, false, "ls"},
        {{"ls", "a", "b"}, false, "ls"},
        {{"frobnicate"}, false, "frobnicate"},
        {{"ls", "--bogus", tree.Root()}, false, "--bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome outcome = RunCli(c.args, home_, "/", c.unprivileged);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.mention), std::string::npos) << outcome.err;
        ASSERT_FALSE(outcome.err.empty());
        // Exactly one line: the first newline is the last byte.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
}

// In a French session the messages are French, while what is printed keeps its English form
// for scripts: the Desktop's children by their English names.
TEST_F(LsCommand, MessagesFollowTheSessionsLanguage) {
    TempTree tree;
    tree.File("file.txt");
    const std::vector<std::string> french = {"LANG=fr_FR.UTF-8"};
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"ls", tree.Path("missing")},
         "quarrow-cli: " + tree.Path("missing") + " : Dossier introuvable\n"},
        {{"ls", tree.Path("file.txt")},
         "quarrow-cli: " + tree.Path("file.txt") + " : ni un dossier ni un conteneur\n"},
        {{"frobnicate"},
         "quarrow-cli: commande inconnue « frobnicate » (voir quarrow-cli --help)\n"},
        {{"find", "-e", "(a)\\1", tree.Root()},
         "quarrow-cli: modèle invalide « (a)\\1 » : les références arrière comme \\1 ne sont "
         "pas prises en charge dans les modèles de noms de fichiers\n"},
        {{"-A", tree.Path("missing"), "ls", tree.Root()},
         "quarrow-cli: " + tree.Path("missing") + " : Aucun fichier ou dossier de ce type\n"},
        {{"-A", tree.Root(), "ls", tree.Root()},
         "quarrow-cli: " + tree.Root() + " : ce n'est pas un fichier ordinaire\n"},
        {{"ls", "//127.0.0.1:99999/x"},
         "quarrow-cli: //127.0.0.1:99999/x : 127.0.0.1:99999 : le port après « : » doit être un "
         "nombre de 1 à 65535\n"},
        {{"ls", "\\\\?\\C:\\x"},
         "quarrow-cli: \\\\?\\C:\\x : \\\\?\\ est la forme Windows d'un chemin local, pas "
         "une adresse réseau\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome outcome = RunCli(c.args, home_, "/", false, french);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, c.message);
    }
    // Even in French the Desktop's children keep their English names.
    const Outcome desktop = RunCli({"ls", "Desktop"}, home_, "/", false, french);
    EXPECT_NE(desktop.out.find("Work Area\t"), std::string::npos) << desktop.out;
}

// A folder below a parent that may be traversed but not read opens, lists and is searched, as
// ls and find reach it: addresses go down by the path, not by listing every parent.
TEST_F(LsCommand, AFolderBelowATraverseOnlyParentOpens) {
    TempTree tree;
    tree.Mode("", 0755).Folder("pass").Folder("pass/open").File("pass/open/inside.txt", "12345");
    // Mode 0311 lets others pass through "pass" but not list it; the inside is made first, and the
    // run drops privileges so the mode applies.
    tree.Mode("pass", 0311);
    const std::string open = tree.Path("pass/open");
    const Outcome listed = RunCli({"ls", open}, home_, "/", true);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(listed.out.starts_with("inside.txt\t5 ")) << listed.out;
    const Outcome found = RunCli({"find", "-j", "0", "*.txt", open}, home_, "/", true);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, open + "/inside.txt\n");
    const Outcome resolved = RunCli({"resolve", open}, home_, "/", true);
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    // resolve ends with one line for each of the last two levels, pass/ and then open/.
    EXPECT_TRUE(resolved.out.ends_with(tree.Path("pass") + "/\n" + open + "/\n")) << resolved.out;
}

} // namespace
} // namespace quarrow
