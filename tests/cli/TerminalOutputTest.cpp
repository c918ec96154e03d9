// What a terminal receives: names holding control characters (an escape sequence that would
// retitle it, C1 controls, also lone C1 bytes in malformed UTF-8) are shown with '?' in their
// place by every command and by du's progress line; the same command piped, or with -0, writes
// the names byte for byte.

#include "cli/TerminalText.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quarrow {
namespace {

using test::TempTree;

// Runs quarrow-cli with its standard output (and with errorsToo its standard error) on a new
// pseudo-terminal (output processing off, so that what arrives is what the program wrote) and
// returns what the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args, const TempTree& home,
                          bool errorsToo = false, std::vector<std::string> env = {}) {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    winsize size{};
    size.ws_col = 400; // wide enough for the progress line to hold a whole path
    size.ws_row = 24;
    if (::openpty(&master, &slave, nullptr, &raw, &size) != 0)
        return "openpty failed";
    env.push_back("HOME=" + home.Root());
    env.push_back("XDG_CONFIG_HOME=" + home.Path("config"));
    env.push_back("LC_ALL=C.UTF-8");
    env.push_back("QUARROW_DISCOVERY=off");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::dup2(slave, STDOUT_FILENO);
        if (errorsToo)
            ::dup2(slave, STDERR_FILENO);
        std::vector<std::string> copies = args;
        std::vector<char*> argv = {const_cast<char*>(QUARROW_CLI)};
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(slave);
    std::string received;
    char buffer[4096];
    // Ends when the program has exited and closed the terminal (read fails with EIO), or after
    // 30 s without output.
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0)
            break;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<size_t>(got));
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    return received;
}

// What reached the terminal holds no control of its own but the progress line's "clear the
// line": no escape, no BEL, no C1 control, whether UTF-8 encoded or a lone byte (the names
// here hold no character with a 0x80 or 0x9b byte of its own).
void ExpectNoControls(std::string output) {
    for (size_t at; (at = output.find("\r\x1b[K")) != std::string::npos;)
        output.erase(at, 4);
    EXPECT_EQ(output.find_first_of("\x1b\x07"), std::string::npos) << output;
    EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos) << output;
    EXPECT_EQ(output.find_first_of("\x9b\x80"), std::string::npos) << output;
}

TEST(TerminalOutput, TheEscapingShowsEveryControlAndKeepsEveryCharacter) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"plain caf\xc3\xa9 \xe2\x82\xac", "plain caf\xc3\xa9 \xe2\x82\xac"}, // 0x82 in a character
        {"\x1b]0;t\x07x", "?]0;t?x"},
        {"tab\tdel\x7f", "tab?del?"},
        {"csi\xc2\x9b"
         "2J",
         "csi?2J"},
        {"lone\x9b", "lone?"},
        {"bad\xff\xfe", "bad\xff\xfe"},             // not controls: left as they are
        {"overlong\xe0\x80\x9b", "overlong\xe0??"}, // C1 bytes in an ill-formed sequence
        {"surrogate\xed\xa0\x9b", "surrogate\xed\xa0?"},
        {"beyond\xf4\x90\x80\x9b", "beyond\xf4???"},
        {"cut\xe2\x9b", "cut\xe2?"},
        {"\xf0\x9f\x98\x80 emoji", "\xf0\x9f\x98\x80 emoji"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::ShownOnTerminal(c.text), c.shown) << c.text;
    EXPECT_EQ(cli::WithControlsEscaped("a\x1b\xe0\x80\x9bz"), "a\\x1b\xe0\\x80\\x9bz");
}

TEST(TerminalOutput, ControlCharactersInNamesShowAsQuestionMarks) {
    TempTree home;
    home.Folder("config");
    TempTree tree;
    const std::string retitle = "evil\x1b]0;owned\x07.txt";
    const std::string c1 = "csi\xc2\x9b"
                           "2J.txt";
    const std::string lone = "lone\x9b.txt";
    const std::string fine = "caf\xc3\xa9 \xe2\x82\xac.txt"; // the euro sign holds a 0x82 byte
    tree.Folder("d\x1b[1m").File("d\x1b[1m/" + retitle).File("d\x1b[1m/" + c1);
    tree.File("d\x1b[1m/" + lone).File("d\x1b[1m/" + fine);
    const std::string folder = tree.Path("d\x1b[1m");
    const std::string shownFolder = tree.Path("d?[1m");

    const std::string found =
        RunOnTerminal({"find", "-j", "0", "--sort", "name", "*", folder}, home);
    for (const std::string& name : {std::string("evil?]0;owned?.txt"), std::string("csi?2J.txt"),
                                    std::string("lone?.txt"), fine})
        EXPECT_NE(found.find(shownFolder + "/" + name + "\n"), std::string::npos) << found;
    ExpectNoControls(found);

    // Every command, its messages on the terminal too: each shows the names it prints.
    tree.File("d\x1b[1m/over\xe0\x80\x9b.txt").File("d\x1b[1m/type.\x1b[7m");
    const struct {
        std::vector<std::string> args;
        std::string shows;
    } commands[] = {
        {{"ls", folder}, "evil?]0;owned?.txt\t"},
        {{"ls", folder}, "over\xe0??.txt\t"},
        {{"find", "--tree", "*", folder}, "csi?2J.txt\t"},
        {{"find", "--tree", "*", folder}, "type.?[7m\t"},
        {{"du", folder}, "lone?.txt\t"},
        {{"du", folder}, "type.?[7m\t"},
        {{"resolve", folder}, shownFolder + "/\n"},
        {{"ls", folder + "/gone\x1b]0;x\x07"}, "gone\\x1b]0;x\\x07"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args.front() + " " + command.shows);
        const std::string output = RunOnTerminal(command.args, home, true);
        EXPECT_NE(output.find(command.shows), std::string::npos) << output;
        ExpectNoControls(output);
    }

    // Piped, and NUL-ended on a terminal, names stay as they are.
    const test::ProgramOutcome piped = test::RunProgram(
        QUARROW_CLI, {"find", "-j", "0", "*.txt", folder},
        {"HOME=" + home.Root(), "XDG_CONFIG_HOME=" + home.Path("config"), "LC_ALL=C.UTF-8"});
    EXPECT_NE(piped.out.find(folder + "/" + retitle + "\n"), std::string::npos) << piped.out;
    const std::string nulEnded = RunOnTerminal({"find", "-0", "-j", "0", "*.txt", folder}, home);
    EXPECT_NE(nulEnded.find(folder + "/" + c1 + std::string(1, '\0')), std::string::npos);
}

// du's progress line shows the folder being measured: a hostile server's folder names in it
// are shown as they are in results.
TEST(TerminalOutput, TheProgressLineShowsControlCharactersAsQuestionMarks) {
    TempTree home;
    home.Folder("config");
    const std::string output =
        RunOnTerminal({"du", "//127.0.0.1/slow/"}, home, true,
                      {"QUARROW_SMB_HELPER=" + std::string(FAKE_SMB_HELPER)});
    EXPECT_NE(output.find(" folders, "), std::string::npos) << output; // progress was shown
    EXPECT_NE(output.find("//127.0.0.1/slow/?]0;PWNED??[7mREV/"), std::string::npos) << output;
    ExpectNoControls(output);
}

} // namespace
} // namespace quarrow
