#pragma once

// Runs a program to the end with the arguments, environment and working folder a test gives,
// and captures its standard output and error byte for byte.

#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quarrow::test {

struct ProgramOutcome {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// env holds "NAME=value" entries and is the whole environment of the program; unprivileged
// runs it as nobody when this process is root.
inline ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, const std::string& cwd = "/",
                                 bool unprivileged = false) {
    TempTree outputs;
    const std::string outPath = outputs.Path("out");
    const std::string errPath = outputs.Path("err");
    std::vector<std::string> argCopies = args;
    argCopies.insert(argCopies.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : argCopies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = env;
    // Discovery stays as the test run has it (off unless a test turns it on).
    if (const char* discovery = std::getenv("QUARROW_DISCOVERY");
        discovery != nullptr && std::none_of(env.begin(), env.end(), [](const std::string& e) {
            return e.starts_with("QUARROW_DISCOVERY=");
        }))
        envCopies.push_back(std::string("QUARROW_DISCOVERY=") + discovery);
    std::vector<char*> envp;
    for (std::string& entry : envCopies)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0 || (unprivileged && !DropPrivileges()))
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramOutcome outcome;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    outcome.out = ReadWholeFile(outPath);
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

} // namespace quarrow::test
