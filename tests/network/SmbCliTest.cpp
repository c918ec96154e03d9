// quarrow-cli against the private Samba server: whole outputs of ls on shares and folders,
// compared with what smbclient sees, logins, refusals, and servers that do not answer.

#include "SambaServer.h"
#include "resources/Formatting.h"
#include "resources/ResourceNode.h"
#include "support/LocalSocket.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quarrow {
namespace {

using test::LocalSocket;
using test::Outcome;
using test::RunProgram;
using test::SambaServer;

// Formats a time in UTC as month/day/two-digit year and 24-hour time, the shape that ends every ls
// row (1623758400 gives "06/15/21 12:00:00"); gmtime_r keeps the result independent of the test
// machine's time zone, and the 17 characters fit the 32-byte buffer.
std::string UtcText(time_t time) {
    char text[32];
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &fields);
    return text;
}

// getline drops each newline and yields no empty last line after a trailing one, so empty output
// gives no lines at all, which is what an empty folder must compare equal to.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Takes its argument by value and sorts the copy, so both sides of a comparison can be put in one
// order without touching the caller's vector.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// gtest builds this fixture anew for each test, so every test starts its own SambaServer and runs
// both programs with that server's client home.
class SmbCli : public testing::Test {
protected:
    Outcome Ls(const std::vector<std::string>& options, const std::string& address,
               const std::vector<std::string>& env = {}) {
        // --port comes first and carries the server's port, so an address without a port of its
        // own reaches this server; the caller's options go between it and the address, which stays
        // last.
        std::vector<std::string> args = {"ls", "--port", server_.PortText()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(address);
        return RunProgram(QUARROW_CLI, args, server_.ClientHome(), env);
    }
    Outcome Smbclient(const std::vector<std::string>& options) {
        // The client config and port make smbclient ask the same private server that quarrow-cli
        // asks.
        std::vector<std::string> args = {"-s", server_.ClientConf(), "-p", server_.PortText()};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram("smbclient", args, server_.ClientHome());
    }
    // The rows ls shows for a folder of a share, from what smbclient lists there.
    std::vector<std::string> RowsBySmbclient(const std::string& share, const std::string& folder,
                                             const std::vector<std::string>& login) {
        std::vector<std::string> options = login;
        // The folder is quoted inside the -c command so names with spaces such as "Dossier
        // été/level 2" reach cd as one argument.
        options.insert(options.end(), {"//127.0.0.1/" + share, "-c", "cd \"" + folder + "\"; ls"});
        const Outcome listed = Smbclient(options);
        EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
        std::vector<std::string> rows;
        for (const test::SmbclientEntry& entry : test::ParseFolderList(listed.out)) {
            // Folders are told apart by a 'D' in the attributes; they get empty size and extension
            // columns, as in "docs\t\t\t05/06/23 07:08:09".
            const bool isFolder = entry.attributes.find('D') != std::string::npos;
            // Only name, size and time come from smbclient; the size and extension text go through
            // the program's own FormatSize and ExtensionOf, so this checks the values, not those
            // formatters.
            rows.push_back(entry.name + "\t" + (isFolder ? "" : FormatSize(entry.size)) + "\t" +
                           (isFolder ? "" : ExtensionOf(entry.name)) + "\t" +
                           UtcText(entry.modified));
        }
        return rows;
    }

    SambaServer server_;
    // The one stderr line every refused listing of the private root must give, whatever the cause,
    // so the tests cannot tell a guest from a wrong password by the message.
    const std::string refusedPrivate_ =
        "quarrow-cli: cannot list //127.0.0.1/private/: Permission denied\n";
};

TEST_F(SmbCli, ListsTheDiskSharesOfAServerAsSmbclientDoes) {
    // -N lists as a guest and -L asks for the server's shares rather than a folder.
    const Outcome listed = Smbclient({"-N", "-L", "//127.0.0.1"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> types;
    std::vector<std::string> expected;
    for (const test::SmbclientShare& share : test::ParseShareList(listed.out)) {
        types.push_back(share.name + " " + share.type);
        // What ls should show: disk shares only, without names ending in '$', each as name, tab,
        // comment.
        if (share.type == "Disk" && !share.name.ends_with('$'))
            expected.push_back(share.name + "\t" + share.comment);
    }
    // The server offers more than disk shares; ls leaves the printer, IPC$ and hidden$ out.
    EXPECT_EQ(Sorted(types), (std::vector<std::string>{"IPC$ IPC", "hidden$ Disk", "printq Printer",
                                                       "private Disk", "public Disk"}));
    // Pins the server's shares to what the ls expectations below spell out, so a change in the
    // test server fails here first.
    ASSERT_EQ(Sorted(expected), (std::vector<std::string>{"private\tQuarrow private test share",
                                                          "public\tQuarrow public test share"}));

    // A guest and the credentials file must see the same share list.
    for (const std::vector<std::string>& login :
         {std::vector<std::string>{}, {"-A", server_.CredentialsFile()}}) {
        SCOPED_TRACE(login.empty() ? "guest" : "with the credentials file");
        for (const char* address : {"//127.0.0.1/", "//127.0.0.1", "smb://127.0.0.1"}) {
            SCOPED_TRACE(address);
            const Outcome outcome = Ls(login, address);
            EXPECT_FALSE(outcome.hung);
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.out, "private\tQuarrow private test share\n"
                                   "public\tQuarrow public test share\n");
            EXPECT_EQ(outcome.err, "");
        }
    }
}

TEST_F(SmbCli, ListsTheRootOfAShareWithSizesAboveFourGibibytes) {
    // The exact order here has folders ahead of files, each group ordered without regard to case
    // ("docs" before "Dossier été"); the hidden file is listed, and 5.00 GB shows a size that does
    // not fit in 32 bits.
    const Outcome outcome = Ls({}, "//127.0.0.1/public/");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "docs\t\t\t05/06/23 07:08:09\n"
                           "Dossier été\t\t\t05/06/23 07:08:09\n"
                           "empty\t\t\t05/06/23 07:08:09\n"
                           ".hidden.txt\t7 B\tTXT\t01/02/20 03:04:05\n"
                           "big-sparse.bin\t5.00 GB\tBIN\t06/15/21 12:00:00\n"
                           "readme.txt\t21 B\tTXT\t01/02/20 03:04:05\n");
}

// Every folder of the share, names with spaces and non-ASCII letters among them: the same
// entries, sizes and times as smbclient lists.
TEST_F(SmbCli, ListsEveryFolderOfAShareAsSmbclientDoes) {
    // Each folder with rows known to be in it: they check the smbclient side too, so a parse that
    // found nothing could not make both sides agree; "" is the share's root.
    const std::pair<std::string, std::vector<std::string>> folders[] = {
        {"", {"big-sparse.bin\t5.00 GB\tBIN\t06/15/21 12:00:00"}},
        {"docs", {"notes.md\t0 B\tMD\t02/22/22 22:22:22"}},
        {"empty", {}},
        {"Dossier été",
         {"level 2\t\t\t05/06/23 07:08:09", "naïve file.txt\t1000 B\tTXT\t07/14/19 10:30:00"}},
        {"Dossier été/level 2", {"level 3\t\t\t05/06/23 07:08:09"}},
        {"Dossier été/level 2/level 3", {"deep.txt\t4 KB\tTXT\t12/31/18 23:59:59"}},
    };
    for (const auto& [folder, known] : folders) {
        SCOPED_TRACE(folder);
        // -N reads the public share as a guest, as ls does with no login options.
        const std::vector<std::string> expected = Sorted(RowsBySmbclient("public", folder, {"-N"}));
        for (const std::string& row : known)
            EXPECT_NE(std::find(expected.begin(), expected.end(), row), expected.end()) << row;
        const std::string address = "//127.0.0.1/public/" + folder;
        const Outcome outcome = Ls({}, address);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // Both sides sorted, since only the set of rows is compared here.
        EXPECT_EQ(Sorted(Lines(outcome.out)), expected);
    }
}

// The private share opens to its user only; the password never shows in what the program
// writes, whether the login works or not.
TEST_F(SmbCli, OpensAPrivateShareToItsUserOnly) {
    const std::string user = server_.Login("username");
    const std::string password = server_.Login("password");
    const std::string domain = server_.Login("domain");
    // The wrong passwords and the leak checks below are built from these values, so both must be
    // non-empty for the cases to differ.
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(password.empty());
    test::TempTree files;
    // The wrong file keeps the right user and prefixes the password, so it still holds the
    // password as a substring; the spaced one adds spaces before the key and around the value.
    files.File("wrong", "username = " + user + "\npassword = not-" + password + "\n");
    files.File("spaced", "username = " + user + "\n  password =  " + password + "  \n");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> env;
        bool listed;
    };
    // listed tells whether the private root must list; every false case must end in the same
    // refusal.
    const Case cases[] = {
        {"a guest", {}, {}, false},
        {"the credentials file", {"-A", server_.CredentialsFile()}, {}, true},
        {"a file with spaces around the values", {"-A", files.Path("spaced")}, {}, true},
        {"--user and the password variable",
         {"--user", user},
         {"QUARROW_PASSWORD=" + password},
         true},
        {"--user with a domain",
         {"--user", user + "%" + domain},
         {"QUARROW_PASSWORD=" + password},
         true},
        {"a wrong password in the file", {"-A", files.Path("wrong")}, {}, false},
        {"a wrong password variable",
         {"--user", user},
         {"QUARROW_PASSWORD=not-" + password},
         false},
        {"--user without a password", {"--user", user}, {}, false},
        {"an unknown user", {"--user", "nosuchuser"}, {"QUARROW_PASSWORD=" + password}, false},
    };
    // The reference rows come from smbclient with the credentials file, for the root and for the
    // reports folder.
    const std::vector<std::string> top =
        Sorted(RowsBySmbclient("private", "", {"-A", server_.CredentialsFile()}));
    const std::vector<std::string> reports =
        Sorted(RowsBySmbclient("private", "reports", {"-A", server_.CredentialsFile()}));
    // Pinning the counts keeps an empty reference from matching the empty output of a failed ls.
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(reports.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Ls(c.options, "//127.0.0.1/private/", c.env);
        EXPECT_FALSE(outcome.hung);
        if (c.listed) {
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(Sorted(Lines(outcome.out)), top);
            EXPECT_EQ(outcome.err, "");
            // A folder below the root with the same login; reports holds one row, so its order
            // needs no sorting.
            const Outcome inside = Ls(c.options, "//127.0.0.1/private/reports", c.env);
            EXPECT_EQ(inside.status, 0);
            EXPECT_EQ(Lines(inside.out), reports);
        } else {
            // Status 2 with nothing on stdout is how every refused listing ends.
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, refusedPrivate_);
        }
        // Checked for every case; each wrong password contains the right one, so echoing it would
        // be caught as well.
        EXPECT_EQ(outcome.out.find(password), std::string::npos);
        EXPECT_EQ(outcome.err.find(password), std::string::npos);
    }
}

// A password typed at the terminal that the server refuses is asked for again, with the user
// named, as often as the user tries; an empty line or the terminal's end stops with the
// refusal. The password never shows.
TEST_F(SmbCli, ARefusedPasswordIsAskedForAgainOnTheTerminal) {
    const std::string user = server_.Login("username");
    const std::string password = server_.Login("password");
    ASSERT_FALSE(password.empty());
    const std::vector<std::string> top =
        Sorted(RowsBySmbclient("private", "", {"-A", server_.CredentialsFile()}));
    struct Case {
        const char* what;
        std::string address;
        std::vector<std::string> options;
        std::vector<std::string> answers;
        bool listed;
        // The test has one prompt more than refusals, e.g. right at the third try: 3 prompts, 2
        // refusals.
        size_t prompts; // the first, then one after each refusal
    };
    const std::string share = "//127.0.0.1/private/";
    const std::string wrong = "not-" + password;
    // The empty line and the terminal's end both stop after one wrong answer, so each sees two
    // prompts; the last case takes the user from the address instead of --user.
    const Case cases[] = {
        {"right at the third try",
         share,
         {"--user", user},
         {wrong, "again-" + wrong, password},
         true,
         3},
        {"right at once", share, {"--user", user}, {password}, true, 1},
        {"an empty line stops", share, {"--user", user}, {wrong, ""}, false, 2},
        {"the terminal's end stops", share, {"--user", user}, {wrong}, false, 2},
        {"a user in the address",
         "//" + user + "@127.0.0.1/private/",
         {},
         {wrong, password},
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built as in Ls, but run on a terminal that feeds the answers one per prompt.
        std::vector<std::string> args = {"ls", "--port", server_.PortText()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.address);
        const test::TerminalOutcome run =
            test::RunOnTerminal(QUARROW_CLI, args, server_.ClientHome(), c.answers);
        EXPECT_FALSE(run.outcome.hung);
        const size_t refusals = c.prompts - 1;
        EXPECT_EQ(run.prompts, static_cast<int>(c.prompts)) << run.terminal;
        // Counts the refusal lines in the terminal's transcript; each search starts after the last
        // match, so a line is counted once.
        const std::string refusal = "127.0.0.1 refused the password of " + user + ".";
        size_t said = 0;
        for (size_t at = run.terminal.find(refusal); at != std::string::npos;
             at = run.terminal.find(refusal, at + refusal.size()))
            ++said;
        EXPECT_EQ(said, refusals) << run.terminal;
        if (c.listed) {
            EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
            EXPECT_EQ(Sorted(Lines(run.outcome.out)), top);
            EXPECT_EQ(run.outcome.err, "");
        } else {
            EXPECT_EQ(run.outcome.status, 2);
            // Stopping at the prompt gives the same refusal as a non-interactive run.
            EXPECT_EQ(run.outcome.err, refusedPrivate_);
        }
        // The transcript is checked too; "again-not-" answers hold the password as well.
        for (const std::string& text : {run.terminal, run.outcome.out, run.outcome.err})
            EXPECT_EQ(text.find(password), std::string::npos);
    }
}

// A login written into the address is used for that server and never shown again: not in
// errors, not in the levels resolve prints.
TEST_F(SmbCli, ALoginInTheAddressIsUsedAndNeverShown) {
    const std::string user = server_.Login("username");
    const std::string password = server_.Login("password");
    const std::string domain = server_.Login("domain");
    ASSERT_FALSE(password.empty());
    const std::vector<std::string> top =
        Sorted(RowsBySmbclient("private", "", {"-A", server_.CredentialsFile()}));
    const std::pair<std::string, bool> cases[] = {
        {"//" + user + ":" + password + "@127.0.0.1/private/", true},
        {"smb://" + domain + ";" + user + ":" + password + "@127.0.0.1/private/", true},
        {"\\\\" + user + ":not-" + password + "@127.0.0.1\\private\\", false},
    };
    for (const auto& [address, listed] : cases) {
        SCOPED_TRACE(listed ? "the right password" : "a wrong password");
        const Outcome outcome = Ls({}, address);
        EXPECT_EQ(outcome.status, listed ? 0 : 2);
        if (listed)
            EXPECT_EQ(Sorted(Lines(outcome.out)), top);
        else
            EXPECT_EQ(outcome.err, refusedPrivate_);
        EXPECT_EQ(outcome.out.find(password), std::string::npos);
        EXPECT_EQ(outcome.err.find(password), std::string::npos);
    }
    // resolve prints its levels; the last must be the address without the login, ending in a
    // slash.
    const Outcome resolved =
        RunProgram(QUARROW_CLI,
                   {"resolve", "--port", server_.PortText(),
                    "//" + user + ":" + password + "@127.0.0.1/private/reports"},
                   server_.ClientHome(), {});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_TRUE(resolved.out.ends_with("//127.0.0.1/private/reports/\n")) << resolved.out;
    EXPECT_EQ(resolved.out.find(password), std::string::npos);
    EXPECT_EQ(resolved.err.find(password), std::string::npos);
}

// A server that takes the connection and never answers is given up after the timeout; a port
// where nothing listens is given up at once. Either way: one line that names the address.
TEST_F(SmbCli, GivesUpOnServersThatDoNotAnswer) {
    // By the reasons below, the first socket takes connections and stays silent, while nothing
    // listens on the second's port.
    const LocalSocket silent("127.0.0.1", true);
    const LocalSocket refused("127.0.0.1", false);
    const std::string refusedPort = refused.PortText();
    struct Case {
        std::string port;
        std::string address;
        std::string reason;
    };
    const Case cases[] = {
        {silent.PortText(), "//127.0.0.1/public/", "127.0.0.1 did not answer within 2 s"},
        {silent.PortText(), "//127.0.0.1/", "127.0.0.1 did not answer within 2 s"},
        {refusedPort, "//127.0.0.1/public/", "127.0.0.1 refused the connection"},
        {refusedPort, "//127.0.0.1/", "127.0.0.1 refused the connection"},
    };
    // The same 2 s goes to --timeout and into the expected "within 2 s"; WaitBound(timeout) is how
    // long RunProgram waits before reporting the run as hung.
    const std::chrono::seconds timeout(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " on port " + c.port);
        const Outcome outcome = RunProgram(
            QUARROW_CLI,
            {"ls", "--port", c.port, "--timeout", std::to_string(timeout.count()), c.address},
            server_.ClientHome(), {}, test::WaitBound(timeout));
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // One line: the address as typed, then the reason.
        EXPECT_EQ(outcome.err, "quarrow-cli: cannot list " + c.address + ": " + c.reason + "\n");
    }
}

// An address no server can answer is refused in words that say what is wrong with it, by
// every command that takes an address, before any server is asked.
TEST_F(SmbCli, SaysWhatIsWrongWithAnAddress) {
    struct Case {
        std::string address;
        std::string why;
    };
    // 5000 characters, far over the 253 the message allows.
    const std::string longName(5000, 'a');
    // Port 0, 65536, a word and an empty port all get one message that names the typed host:port.
    const Case cases[] = {
        {"//999.1.1.1/x", "999.1.1.1 is not an IPv4 address: that is four numbers from 0 to 255"},
        {"//1.2.3/x", "1.2.3 is not an IPv4 address: that is four numbers from 0 to 255"},
        {"//[::1]/tree", "[::1]: IPv6 addresses cannot be reached here; type the server's name or "
                         "its IPv4 address"},
        {"//::1/tree", "::1: IPv6 addresses cannot be reached here; type the server's name or its "
                       "IPv4 address"},
        {"//" + longName + "/x",
         "the server name is 5000 characters long; a server name has at most 253"},
        {R"(\\?\C:\x)", R"(\\?\ is Windows' form of a local path, not a network address)"},
        {R"(\\.\pipe\x)", R"(\\.\ is Windows' form of a local path, not a network address)"},
        {"//srv|x/share",
         "\"srv|x\" is not a server name: it holds a character no server name can"},
        {"//srv/tree/../../etc",
         "a network address cannot hold a \"..\" level; type the path without it"},
        {"//127.0.0.1/public/./docs",
         "a network address cannot hold a \".\" level; type the path without it"},
        {"//127.0.0.1/IPC$",
         "IPC$ is the server's channel for remote calls, not a share with files"},
        {"smb://127.0.0.1/ipc$/",
         "ipc$ is the server's channel for remote calls, not a share with files"},
        {"//127.0.0.1:0/public",
         "127.0.0.1:0: the port after ':' must be a number from 1 to 65535"},
        {"//127.0.0.1:65536/public",
         "127.0.0.1:65536: the port after ':' must be a number from 1 to 65535"},
        {"//127.0.0.1:smb/public",
         "127.0.0.1:smb: the port after ':' must be a number from 1 to 65535"},
        {"//127.0.0.1:/public", "127.0.0.1:: the port after ':' must be a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        // The first 40 characters only, so the 5000-character name does not flood the trace.
        SCOPED_TRACE(c.address.substr(0, 40));
        for (const char* command : {"ls", "resolve"}) {
            SCOPED_TRACE(command);
            const Outcome outcome =
                RunProgram(QUARROW_CLI, {command, "--port", server_.PortText(), c.address},
                           server_.ClientHome(), {});
            EXPECT_FALSE(outcome.hung);
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "quarrow-cli: " + c.address + ": " + c.why + "\n");
        }
        // find takes a pattern before the address and must refuse it with the same words.
        const Outcome found =
            RunProgram(QUARROW_CLI, {"find", "--port", server_.PortText(), "*", c.address},
                       server_.ClientHome(), {});
        EXPECT_EQ(found.status, 2);
        EXPECT_EQ(found.err, "quarrow-cli: " + c.address + ": " + c.why + "\n");
    }
}

// A port written after the server reaches that port, whatever --port says; one run reaches
// two ports of one server each as its own.
TEST_F(SmbCli, APortInTheAddressIsReached) {
    const LocalSocket refused("127.0.0.1", false);
    // served names the real server's port in the address; closed names a port where nothing
    // listens.
    const std::string served = "//127.0.0.1:" + server_.PortText();
    const std::string closed = "//127.0.0.1:" + refused.PortText();
    // --port points at the closed port, yet the port in the address wins and the server lists.
    const Outcome listed = RunProgram(
        QUARROW_CLI, {"ls", "--port", refused.PortText(), served + "/"}, server_.ClientHome(), {});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "private\tQuarrow private test share\n"
                          "public\tQuarrow public test share\n");
    const Outcome refusedThere =
        RunProgram(QUARROW_CLI, {"ls", "--port", server_.PortText(), closed + "/public/"},
                   server_.ClientHome(), {});
    EXPECT_EQ(refusedThere.status, 2);
    // The reason names host and port, since the address carries the port.
    EXPECT_EQ(refusedThere.err, "quarrow-cli: cannot list " + closed + "/public/: 127.0.0.1:" +
                                    refused.PortText() + " refused the connection\n");

    // One worker asks both ports in turn, on one helper.
    const Outcome found = RunProgram(QUARROW_CLI,
                                     {"find", "-j", "1", "--port", refused.PortText(), "notes.md",
                                      served + "/public", closed + "/public"},
                                     server_.ClientHome(), {});
    // Only the served port finds notes.md; the closed one adds its refusal to stderr without
    // stopping the walk.
    EXPECT_EQ(found.out, served + "/public/docs/notes.md\n");
    EXPECT_NE(found.err.find("127.0.0.1:" + refused.PortText() + " refused the connection"),
              std::string::npos)
        << found.err;
    // resolve also follows the port in the address over --port.
    const Outcome resolved =
        RunProgram(QUARROW_CLI, {"resolve", "--port", refused.PortText(), served + "/public/docs"},
                   server_.ClientHome(), {});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_TRUE(resolved.out.ends_with(served + "/public/docs/\n")) << resolved.out;
}

// Many workers on one share (each on its own connection) find the same files and measure the
// same sums as one walk on the calling thread.
TEST_F(SmbCli, WorkersSharingOneShareFindAndMeasureWhatOneWalkDoes) {
    // hidden$ is left out of the share list but can still be read by its address.
    const std::string wide = "//127.0.0.1/hidden$/wide";
    const auto run = [&](std::vector<std::string> args) {
        // --port goes right after the command name; every run must succeed with nothing on stderr.
        args.insert(args.begin() + 1, {"--port", server_.PortText()});
        const Outcome outcome = RunProgram(QUARROW_CLI, args, server_.ClientHome(), {});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        return outcome.out;
    };
    // -j 0 walks on the calling thread; the 144 files and the first sorted name pin that walk
    // before it is compared.
    const std::vector<std::string> alone = Sorted(Lines(run({"find", "-j", "0", "*", wide})));
    ASSERT_EQ(alone.size(), 144u);
    EXPECT_EQ(alone.front(), wide + "/dA/eA/one.bin");
    // Eight workers, sorted, since workers may print in any order.
    EXPECT_EQ(Sorted(Lines(run({"find", "-j", "8", "*", wide}))), alone);

    // du sorted by name to depth 2 prints in a fixed order, so whole texts can be compared
    // unsorted; "dL\t" shows the walk reached that folder.
    const std::string measured = run({"du", "-j", "0", "--sort", "name", "--depth", "2", wide});
    EXPECT_NE(measured.find("dL\t"), std::string::npos) << measured;
    // Six workers must give byte for byte the same sums as one walk.
    EXPECT_EQ(run({"du", "-j", "6", "--sort", "name", "--depth", "2", wide}), measured);
}

} // namespace
} // namespace quarrow
