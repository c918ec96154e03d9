#pragma once

#include "platform/HelperProtocol.h"
#include "platform/UniqueFd.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarrow {

// One running SMB helper process (the quarrow-smb-helper program) and the program's end of its
// socket pair. Used by one caller at a time (the pool hands it out); Run blocks that caller
// until the answer is complete, the deadline passes, or the helper breaks down. A helper that
// overstays, dies or answers anything malformed is killed and never used again.
class SmbHelper {
public:
    // Starts program and sends it configure. Null, with a reason, when it cannot be started.
    static std::unique_ptr<SmbHelper>
    Start(const std::string& program, const helper::Configure& configure, std::string& reason);
    // Starts program as a launcher (see HelperProtocol.h) and sends it configure.
    static std::unique_ptr<SmbHelper> StartLauncher(const std::string& program,
                                                    const helper::Configure& configure,
                                                    std::string& reason);
    // Has launcher (a helper from StartLauncher) make a new helper, configured as the launcher
    // was. Null, with a reason, when it cannot; a launcher that failed to answer within
    // deadlineMilliseconds, or answered anything malformed, is killed.
    static std::unique_ptr<SmbHelper> Launch(SmbHelper& launcher, int deadlineMilliseconds,
                                             std::string& reason);
    ~SmbHelper(); // closes the socket; a helper that does not end at once is killed
    SmbHelper(const SmbHelper&) = delete;
    SmbHelper& operator=(const SmbHelper&) = delete;

    // Sends request and reads its answer into entries (ListEntries) or files (ReadFolder, Stat).
    // deadlineMilliseconds bounds the wait for each frame of the answer (< 0: no bound).
    // Returns the errno value of the answer: 0, the library's reason, or ETIMEDOUT (no answer
    // in time), HelperStoppedError (no answer in time from a helper found stopped),
    // ECONNABORTED (the helper died) or EPROTO (a malformed answer), after which the helper is
    // killed and problem says what happened. An answer of more entries than CurrentTreeLimits
    // allow kills the helper too and returns ErrorTooManyEntries with nothing kept.
    int Run(const helper::Request& request, int deadlineMilliseconds,
            std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files,
            std::string& problem);

    // The program's end of the socket, for a caller that speaks to the helper by itself (a
    // share watch, which Run cannot serve).
    [[nodiscard]] int Socket() const { return socket_.Get(); }
    // Kills the helper; the words for how it ended ("ended by signal 9").
    std::string Kill() { return Stop(true); }

    // False once the helper was killed or died; it must then be dropped.
    [[nodiscard]] bool Usable() const { return socket_.Valid(); }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // A descriptor of the process that a signal can reach without ever hitting another process
    // that got its number after it ended (-1 where the kernel offers none).
    [[nodiscard]] int ProcessFd() const { return processFd_.Get(); }

private:
    SmbHelper(pid_t pid, UniqueFd socket, UniqueFd processFd)
        : pid_(pid), socket_(std::move(socket)), processFd_(std::move(processFd)) {}
    static std::unique_ptr<SmbHelper> Spawn(const std::string& program, bool launcher,
                                            const helper::Configure& configure,
                                            std::string& reason);
    // Kills the helper (when still running), reaps it and closes the socket; the words for how
    // it ended ("ended by signal 9").
    std::string Stop(bool kill);

    pid_t pid_ = -1;  // reaped (and set to -1) by Stop
    UniqueFd socket_; // the program's end of the socket pair; invalid once stopped
    UniqueFd processFd_;
};

// Where the helper program is: QUARROW_SMB_HELPER when set, else beside the running program
// (its ../libexec/quarrow folder, then its own folder), else where the build put it.
std::string DefaultHelperProgram();

} // namespace quarrow
