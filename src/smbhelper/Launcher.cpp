/*
 * Runs the launcher loop. Each Launch frame carries a descriptor, and the launcher clones itself
 * once per frame. The copy puts that descriptor in its socket's place and returns to the caller's
 * request loop. The launcher replies on its own socket with the copy's pid, or an errno, and reads
 * the next frame.
 */
#include "Launcher.h"

#include "platform/HelperProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quarrow::helper {

namespace {
enum ExitCode { ExitDone = 0, ExitMalformed = 3, ExitLost = 5 }; // as the helper's own
} // namespace

void ServeLaunches(int socket) {
    std::string payload;
    for (;;) {
        UniqueFd given;
        const ReadResult read = ReadFrameWithDescriptor(socket, payload, given);
        if (read == ReadResult::Closed)
            _exit(ExitDone);
        if (read != ReadResult::Frame || !DecodeLaunch(payload) || !given.Valid()) {
            std::fprintf(stderr, "quarrow-smb-helper: malformed launch request; ending\n");
            _exit(ExitMalformed);
        }
        // CLONE_PARENT makes the copy a child of the program, and SIGCHLD is the signal that the
        // program receives when the copy exits. With a null stack, the copy runs on its own copy
        // of this stack, as after fork.
        const long pid =
            ::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
        if (pid == 0) {
            // The new helper: its socket takes the launcher's place.
            if (::dup2(given.Get(), socket) != socket)
                _exit(ExitLost);
            return;
        }
        Launched launched;
        if (pid > 0)
            launched.pid = static_cast<uint32_t>(pid);
        else
            launched.error = errno != 0 ? errno : EAGAIN;
        if (!WriteFrame(socket, EncodeLaunched(launched)))
            _exit(ExitLost);
    }
}

} // namespace quarrow::helper
