// What a terminal receives: names holding control characters (an escape sequence that would
// retitle it, C1 controls) are shown with '?' in their place by find, ls and --tree; the same
// command piped, or with -0, writes the names byte for byte.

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

// Runs quarrow-cli with its standard output on a new pseudo-terminal (output processing off,
// so that what arrives is what the program wrote) and returns what the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args, const TempTree& home) {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return "openpty failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::dup2(slave, STDOUT_FILENO);
        std::vector<std::string> copies = args;
        std::vector<char*> argv = {const_cast<char*>(QUARROW_CLI)};
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string homeVar = "HOME=" + home.Root();
        const std::string configVar = "XDG_CONFIG_HOME=" + home.Path("config");
        char* env[] = {const_cast<char*>(homeVar.c_str()), const_cast<char*>(configVar.c_str()),
                       const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
        ::execve(argv[0], argv.data(), env);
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
    EXPECT_EQ(found.find('\x1b'), std::string::npos) << found;

    const std::string listed = RunOnTerminal({"ls", folder}, home);
    EXPECT_NE(listed.find("evil?]0;owned?.txt\t"), std::string::npos) << listed;
    EXPECT_NE(listed.find(fine + "\t"), std::string::npos) << listed;
    const std::string treeShown = RunOnTerminal({"find", "--tree", "*", folder}, home);
    EXPECT_NE(treeShown.find("csi?2J.txt\t"), std::string::npos) << treeShown;
    for (const std::string& output : {listed, treeShown}) {
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos) << output;
    }

    // Piped, and NUL-ended on a terminal, names stay as they are.
    const test::ProgramOutcome piped = test::RunProgram(
        QUARROW_CLI, {"find", "-j", "0", "*.txt", folder},
        {"HOME=" + home.Root(), "XDG_CONFIG_HOME=" + home.Path("config"), "LC_ALL=C.UTF-8"});
    EXPECT_NE(piped.out.find(folder + "/" + retitle + "\n"), std::string::npos) << piped.out;
    const std::string nulEnded = RunOnTerminal({"find", "-0", "-j", "0", "*.txt", folder}, home);
    EXPECT_NE(nulEnded.find(folder + "/" + c1 + std::string(1, '\0')), std::string::npos);
}

} // namespace
} // namespace quarrow
