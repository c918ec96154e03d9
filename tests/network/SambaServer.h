#pragma once

// What the network tests need of the private Samba server (tests/samba/smbd-fixture.sh): its
// state folder, port and login; running quarrow-cli and smbclient against it with a bounded
// wait; and reading smbclient's listings.

#include "platform/SmbNetwork.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarrow::test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The running fixture server: QUARROW_SAMBA_DIR from the environment, else the build's.
class SambaServer {
public:
    SambaServer() {
        const char* dir = std::getenv("QUARROW_SAMBA_DIR");
        dir_ = dir && *dir ? dir : QUARROW_SAMBA_DIR;
        const std::string port = ReadText(dir_ + "/port");
        if (port.empty())
            throw std::runtime_error("no Samba fixture runs in " + dir_ +
                                     " (run the tests through ctest, or start it with "
                                     "tests/samba/smbd-fixture.sh start)");
        port_ = static_cast<uint16_t>(std::stoi(port));
    }

    [[nodiscard]] uint16_t Port() const { return port_; }
    [[nodiscard]] std::string PortText() const { return std::to_string(port_); }
    [[nodiscard]] std::string CredentialsFile() const { return dir_ + "/credentials"; }
    [[nodiscard]] std::string ClientConf() const { return dir_ + "/client.conf"; }
    // The network settings that reach this server with its client configuration.
    [[nodiscard]] SmbSettings ClientSettings(int timeoutMilliseconds = 20000) const {
        SmbSettings settings;
        settings.port = port_;
        settings.timeoutMilliseconds = timeoutMilliseconds;
        settings.configFile = ClientConf();
        return settings;
    }
    // The folder on the server's own disk that a share serves.
    [[nodiscard]] std::string ShareFolder(const std::string& share) const {
        return dir_ + "/shares/" + share;
    }
    // The HOME under which libsmbclient reads the client configuration, not the machine's.
    [[nodiscard]] std::string ClientHome() const { return dir_ + "/client-home"; }
    // A value of the credentials file: "username", "password" or "domain".
    [[nodiscard]] std::string Login(const std::string& key) const {
        std::istringstream lines(ReadText(CredentialsFile()));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        return {};
    }

private:
    std::string dir_;
    uint16_t port_ = 0;
};

struct Outcome {
    bool hung = false; // still running at the limit, and killed
    int status = -1;   // the exit status when it exited
    std::string out;
    std::string err;
};

// A program to run from a test: its command line and environment (HOME=home, TZ=UTC, the
// variables named in passedOn as this process has them, then extraEnv) as exec takes them, and
// the files its standard output and error go to, in a temporary folder removed with it.
class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& home, std::initializer_list<const char*> passedOn,
                 const std::vector<std::string>& extraEnv = {}) {
        if (::mkdtemp(folder_) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        outPath_ = std::string(folder_) + "/out";
        errPath_ = std::string(folder_) + "/err";
        strings_ = {program};
        strings_.insert(strings_.end(), args.begin(), args.end());
        env_ = {"HOME=" + home, "TZ=UTC"};
        for (const char* name : passedOn)
            if (const char* value = std::getenv(name))
                env_.push_back(std::string(name) + "=" + value);
        env_.insert(env_.end(), extraEnv.begin(), extraEnv.end());
        for (std::string& text : strings_)
            argv_.push_back(text.data());
        argv_.push_back(nullptr);
        for (std::string& text : env_)
            envp_.push_back(text.data());
        envp_.push_back(nullptr);
    }
    ~ChildProgram() {
        ::unlink(outPath_.c_str());
        ::unlink(errPath_.c_str());
        ::rmdir(folder_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // In the forked child: sends standard output and error to the files and runs the program;
    // exits with 127 when either fails.
    [[noreturn]] void Exec() {
        const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0 && err >= 0 && ::dup2(out, 1) >= 0 && ::dup2(err, 2) >= 0)
            ::execvpe(argv_[0], argv_.data(), envp_.data());
        ::_exit(127);
    }
    // Fills outcome from the program's wait status and outputs, once it has ended.
    void Collect(int status, Outcome& outcome) const {
        if (!outcome.hung && WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
        outcome.out = ReadText(outPath_);
        outcome.err = ReadText(errPath_);
    }

private:
    char folder_[24] = "/tmp/quarrow-run-XXXXXX";
    std::string outPath_;
    std::string errPath_;
    std::vector<std::string> strings_;
    std::vector<std::string> env_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// Runs program (found on PATH when it has no slash) with args, HOME set to home, TZ=UTC and the
// extra environment, capturing both outputs. A child still running after limit is killed and
// reported as hung, so that a hang fails the test instead of blocking it.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& home, const std::vector<std::string>& extraEnv = {},
                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ChildProgram run(program, args, home,
                     {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS",
                      "QUARROW_SAMBA_DIR", "QUARROW_DISCOVERY"},
                     extraEnv);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0)
            ::_exit(127);
        ::setsid(); // no terminal: nothing may ask for a password
        run.Exec();
    }
    Outcome outcome;
    if (child < 0)
        throw std::runtime_error("fork failed");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.hung = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.Collect(status, outcome);
    return outcome;
}

// RunProgram on a terminal of its own (a pseudo-terminal as its standard input and controlling
// terminal; both outputs still captured apart), that answers each password prompt with the
// next of answers and ends the terminal's input (Ctrl-D) once they are used up. terminal is
// what the program wrote there: its prompts, never an answer, which are not echoed.
struct TerminalOutcome {
    Outcome outcome;
    std::string terminal;
    int prompts = 0;
};
inline TerminalOutcome RunOnTerminal(const std::string& program,
                                     const std::vector<std::string>& args, const std::string& home,
                                     const std::vector<std::string>& answers) {
    ChildProgram run(program, args, home,
                     {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"});
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0)
        run.Exec();
    if (child < 0)
        throw std::runtime_error("forkpty failed");
    TerminalOutcome result;
    char buffer[4096];
    // Ends when the program has closed the terminal (a read fails with EIO once it exited), or
    // after a minute without a word from it.
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 60000) <= 0) {
            result.outcome.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.terminal.append(buffer, static_cast<size_t>(got));
        size_t asked = 0;
        for (size_t at = result.terminal.find("Password"); at != std::string::npos;
             at = result.terminal.find("Password", at + 1))
            ++asked;
        for (; static_cast<size_t>(result.prompts) < asked; ++result.prompts) {
            const size_t next = static_cast<size_t>(result.prompts);
            const std::string line = next < answers.size() ? answers[next] + "\n" : "\x04";
            if (::write(terminal, line.data(), line.size()) < 0)
                break;
        }
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.Collect(status, result.outcome);
    return result;
}

// One share of an "smbclient -L" listing.
struct SmbclientShare {
    std::string name;
    std::string type; // Disk, Printer, IPC, ...
    std::string comment;
};

// The share lines: a tab, the name, the type, the comment.
inline std::vector<SmbclientShare> ParseShareList(const std::string& output) {
    std::vector<SmbclientShare> shares;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        if (!text.starts_with('\t'))
            continue;
        std::istringstream fields(text);
        SmbclientShare share;
        fields >> share.name >> share.type >> std::ws;
        std::getline(fields, share.comment);
        if (share.type == "Disk" || share.type == "Printer" || share.type == "IPC" ||
            share.type == "Device")
            shares.push_back(share);
    }
    return shares;
}

// One entry of an "smbclient -c ls" listing, "." and ".." left out.
struct SmbclientEntry {
    std::string name;
    std::string attributes; // D, N, H, A, R, S letters
    uint64_t size = 0;
    time_t modified = 0; // the listing read with TZ=UTC
};

// The entry lines: two spaces, the name, the attribute letters, the size, two spaces and a
// date of 24 characters ("Sat May  6 07:08:09 2023").
inline std::vector<SmbclientEntry> ParseFolderList(const std::string& output) {
    constexpr size_t DateLength = 24;
    std::vector<SmbclientEntry> entries;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        if (!text.starts_with("  ") || text.size() < DateLength + 8)
            continue;
        std::tm fields{};
        const std::string date = text.substr(text.size() - DateLength);
        const char* end = ::strptime(date.c_str(), "%a %b %e %H:%M:%S %Y", &fields);
        if (end == nullptr || *end != '\0')
            continue;
        std::string rest = text.substr(2, text.size() - DateLength - 2);
        const auto lastToken = [&rest] {
            const size_t last = rest.find_last_not_of(' ');
            const size_t start = rest.find_last_of(' ', last);
            std::string token = rest.substr(start + 1, last - start);
            rest.erase(start == std::string::npos ? 0 : start);
            return token;
        };
        SmbclientEntry entry;
        const std::string size = lastToken();
        entry.attributes = lastToken();
        entry.name = rest.substr(0, rest.find_last_not_of(' ') + 1);
        if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos ||
            entry.attributes.find_first_not_of("ADHNRS") != std::string::npos ||
            entry.name == "." || entry.name == "..")
            continue;
        entry.size = std::stoull(size);
        entry.modified = ::timegm(&fields);
        entries.push_back(entry);
    }
    return entries;
}

} // namespace quarrow::test
