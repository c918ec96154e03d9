#pragma once

// Runs a piece of a test as an unprivileged user, so that permissions deny access even when the
// suite runs as root (root reads every folder whatever its mode).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::test {

inline constexpr uid_t NobodyId = 65534;

// Gives up root for good in this process; false when it could not.
inline bool DropPrivileges() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 && ::setuid(NobodyId) == 0;
}

// The exit status of body() (0 to 255) run unprivileged: in a child process when this one is
// root, directly otherwise. -1 when the child could not be run or drop its privileges.
template <typename Body> int RunUnprivileged(Body body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(DropPrivileges() ? body() : 255);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace quarrow::test
