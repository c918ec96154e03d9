/*
 * Starts, talks to and stops SMB helper processes, each reached through one end of a Unix socket
 * pair whose other end the helper finds on descriptor 3. A helper is either spawned directly and
 * sent its Configure frame at once, or made by a running launcher through Launch, which passes the
 * new socket end over the launcher's socket and gets back the child's pid. Run sends one request
 * and gathers its answer frames until Done, checking each frame's type and id. Every failure goes
 * through Stop, which closes the socket, kills and reaps the process and sets pid_ to -1, so
 * Usable turns false.
 */
#include "platform/SmbHelper.h"

#include "platform/FailureText.h"
#include "platform/TreeLimits.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quarrow {
namespace {

constexpr int HelperSocket = 3; // the descriptor the helper finds its socket on

// How a reaped child ended, in words.
std::string EndOf(int status) {
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

// Whether process pid is stopped by a signal or a tracer ("T" or "t" in its stat line).
bool Stopped(pid_t pid) {
    // A stat file that cannot be opened, as for a process already reaped, counts as not stopped.
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr)
        return false;
    char line[512] = {};
    const size_t length = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    // The state follows the command name, whose closing parenthesis is the last one.
    const std::string_view text(line, length);
    const size_t close = text.rfind(')');
    return close != std::string_view::npos && close + 2 < text.size() &&
           (text[close + 2] == 'T' || text[close + 2] == 't');
}

// The two ends of a new helper's socket: ours, and the one the helper gets.
bool SocketPair(UniqueFd& ours, UniqueFd& theirs, std::string& reason) {
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of any program this one executes; the helper's end becomes
    // inheritable only through the dup2 onto descriptor 3 in Spawn.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        reason = std::string("no socket pair for the network helper: ") + std::strerror(errno);
        return false;
    }
    ours = UniqueFd(ends[0]);
    theirs = UniqueFd(ends[1]);
    return true;
}

} // namespace

std::string DefaultHelperProgram() {
    namespace fs = std::filesystem;
    // A QUARROW_SMB_HELPER that is set but empty is ignored like an unset one.
    if (const char* configured = std::getenv("QUARROW_SMB_HELPER"); configured && *configured)
        return configured;
    std::error_code error;
    // If the running program's path cannot be read, both neighbouring candidates are skipped.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const fs::path& candidate :
             {self.parent_path() / "../libexec/quarrow/quarrow-smb-helper",
              self.parent_path() / "quarrow-smb-helper"})
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.lexically_normal().string();
    }
#ifdef QUARROW_BUILT_SMB_HELPER
    return QUARROW_BUILT_SMB_HELPER;
#else
    return "quarrow-smb-helper";
#endif
}

std::unique_ptr<SmbHelper> SmbHelper::Start(const std::string& program,
                                            const helper::Configure& configure,
                                            std::string& reason) {
    return Spawn(program, false, configure, reason);
}

std::unique_ptr<SmbHelper> SmbHelper::StartLauncher(const std::string& program,
                                                    const helper::Configure& configure,
                                                    std::string& reason) {
    return Spawn(program, true, configure, reason);
}

std::unique_ptr<SmbHelper> SmbHelper::Launch(SmbHelper& launcher, int deadlineMilliseconds,
                                             std::string& reason) {
    UniqueFd ours;
    UniqueFd theirs;
    if (!SocketPair(ours, theirs, reason))
        return nullptr;
    // Kept now because Stop, called on failure below, sets the launcher's pid_ to -1.
    const pid_t launcherPid = launcher.pid_;
    std::string payload;
    helper::Launched launched;
    helper::ReadResult read = helper::ReadResult::Failed;
    // The launcher gets a Launch frame carrying theirs as a descriptor; if the launcher is
    // unusable or the write fails, read stays Failed and the launcher is stopped below.
    if (launcher.Usable() && helper::WriteFrameWithDescriptor(launcher.socket_.Get(),
                                                              helper::EncodeLaunch(), theirs.Get()))
        read = helper::ReadFrame(launcher.socket_.Get(), payload, deadlineMilliseconds);
    // Our copy of the new helper's end is closed whatever happened; only a copy handed to the
    // launcher lives on.
    theirs.Reset();
    if (read != helper::ReadResult::Frame || !helper::DecodeLaunched(payload, launched)) {
        reason = "the network helpers' launcher (pid " + std::to_string(launcherPid) + ") " +
                 launcher.Stop(true) + " without starting a helper";
        return nullptr;
    }
    // Pid 0 reports the launcher's own failure to start a helper, with launched.error as the
    // errno; the launcher itself is left running.
    if (launched.pid == 0) {
        reason = std::string("the network helpers' launcher could not start a helper: ") +
                 std::strerror(launched.error);
        return nullptr;
    }
    // The new helper is this program's child: its number stays its own until it is reaped.
    const auto pid = static_cast<pid_t>(launched.pid);
    // Where pidfd_open is unavailable the syscall returns -1, and ProcessFd then reports that -1.
    UniqueFd processFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return std::unique_ptr<SmbHelper>(new SmbHelper(pid, std::move(ours), std::move(processFd)));
}

std::unique_ptr<SmbHelper> SmbHelper::Spawn(const std::string& program, bool launcher,
                                            const helper::Configure& configure,
                                            std::string& reason) {
    UniqueFd ours;
    UniqueFd theirs;
    if (!SocketPair(ours, theirs, reason))
        return nullptr;
    if (theirs.Get() == HelperSocket) // dup2 onto itself would keep close-on-exec
        theirs = UniqueFd(::fcntl(theirs.Get(), F_DUPFD_CLOEXEC, HelperSocket + 1));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 3 loses close-on-exec, so of the pair only it survives the exec.
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), HelperSocket);
    // Nothing else of the program's (folders being walked, other helpers' sockets) goes along.
    posix_spawn_file_actions_addclosefrom_np(&actions, HelperSocket + 1);
    // Without the launcher argument the second slot is the null that ends argv, so the helper gets
    // only its program name.
    char* argv[] = {const_cast<char*>(program.c_str()),
                    launcher ? const_cast<char*>(helper::LauncherArgument) : nullptr, nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        reason =
            "the network helper " + program + " could not be started: " + std::strerror(spawned);
        return nullptr;
    }
    // Closing our copy leaves the helper holding the only other end, so our reads see the socket
    // close when the helper exits.
    theirs.Reset();
    UniqueFd processFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    std::unique_ptr<SmbHelper> started(new SmbHelper(pid, std::move(ours), std::move(processFd)));
    // Configure is the first frame every spawned helper gets; a helper that cannot take it is
    // killed and nothing is returned.
    if (!helper::WriteFrame(started->socket_.Get(), helper::EncodeConfigure(configure))) {
        reason = "the network helper " + started->Stop(true) + " at once";
        return nullptr;
    }
    return started;
}

SmbHelper::~SmbHelper() {
    // A helper already stopped has pid_ -1 and needs nothing more.
    if (pid_ > 0)
        Stop(false);
}

std::string SmbHelper::Stop(bool kill) {
    socket_.Reset(); // an idle helper ends on its own when it sees the socket close
    if (pid_ <= 0)
        return "ended";
    int status = 0;
    pid_t reaped = 0;
    // Up to 50 polls 2 ms apart, about 100 ms in all, for the exit that the closed socket should
    // cause.
    if (!kill) {
        // A helper between requests exits at once; give it a moment, not more.
        for (int tries = 0; tries < 50 && (reaped = ::waitpid(pid_, &status, WNOHANG)) == 0;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also reached when kill is true, with reaped still 0; the blocking waitpid is repeated only
    // while a signal interrupts it.
    if (reaped == 0 || kill) {
        ::kill(pid_, SIGKILL);
        while ((reaped = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    // A waitpid error leaves reaped at -1 and gives the plain word ended.
    return reaped > 0 ? EndOf(status) : "ended";
}

int SmbHelper::Run(const helper::Request& request, int deadlineMilliseconds,
                   std::vector<helper::BrowseEntry>& entries, std::vector<DirectoryEntry>& files,
                   std::string& problem) {
    using helper::ReadResult;
    // Kept because every Stop below sets pid_ to -1 before problem is built.
    const pid_t pid = pid_;
    if (!Usable() || !helper::WriteFrame(socket_.Get(), helper::EncodeRequest(request))) {
        problem = "the network helper (pid " + std::to_string(pid) + ") " + Stop(true) +
                  " before it could be asked";
        return ECONNABORTED;
    }
    const size_t entryLimit = CurrentTreeLimits().entries;
    std::string payload;
    for (;;) {
        // The deadline restarts for each frame, so an answer of many batches can take longer than
        // deadlineMilliseconds in all.
        const ReadResult read = helper::ReadFrame(socket_.Get(), payload, deadlineMilliseconds);
        if (read == ReadResult::TimedOut) {
            // A helper that someone stopped is not the server's fault; any other overstay is
            // the server's (or its name lookup's), which the library could not bound.
            const bool stopped = Stopped(pid);
            Stop(true);
            problem = "the network helper (pid " + std::to_string(pid) + ") " +
                      (stopped ? "was found stopped" : "did not answer in time") + " and was ended";
            return stopped ? HelperStoppedError : ETIMEDOUT;
        }
        if (read == ReadResult::Closed || read == ReadResult::Failed) {
            problem = "the network helper (pid " + std::to_string(pid) + ") " + Stop(true) +
                      " while answering";
            return ECONNABORTED;
        }
        // A batch joins the answer only once all of it has been checked.
        bool wellFormed = read == ReadResult::Frame;
        uint32_t id = 0;
        if (wellFormed) {
            switch (helper::TypeOf(payload).value_or(helper::MessageType::Configure)) {
            case helper::MessageType::Entries: {
                std::vector<helper::BrowseEntry> batch;
                // An Entries batch is accepted only for a ListEntries request with a matching id;
                // any other pairing marks the answer malformed.
                wellFormed = request.kind == helper::RequestKind::ListEntries &&
                             helper::DecodeEntries(payload, id, batch) && id == request.id;
                if (wellFormed)
                    std::move(batch.begin(), batch.end(), std::back_inserter(entries));
                break;
            }
            case helper::MessageType::Files: {
                std::vector<DirectoryEntry> batch;
                wellFormed = (request.kind == helper::RequestKind::ReadFolder ||
                              request.kind == helper::RequestKind::Stat) &&
                             helper::DecodeFiles(payload, id, batch) && id == request.id;
                if (wellFormed)
                    std::move(batch.begin(), batch.end(), std::back_inserter(files));
                break;
            }
            case helper::MessageType::Done: {
                helper::Done done;
                // Done ends the loop with the helper's own errno, 0 on success, and leaves the
                // helper running for its next request.
                if (helper::DecodeDone(payload, done) && done.id == request.id)
                    return done.error;
                wellFormed = false;
                break;
            }
            default:
                wellFormed = false;
            }
        }
        // A listing past the bound is refused whole as it arrives, so that no server can grow
        // the program without end; the helper, still answering, is stopped. The caller reports
        // the refusal.
        if (wellFormed && entries.size() + files.size() > entryLimit) {
            Stop(true);
            entries.clear();
            // shrink_to_fit gives back the memory the refused listing held, not only its elements.
            entries.shrink_to_fit();
            files.clear();
            files.shrink_to_fit();
            return ErrorTooManyEntries;
        }
        // Entries and Files batches that pass go back to the top of the loop for the next frame;
        // only Done leaves it with the helper's answer.
        if (!wellFormed) {
            Stop(true);
            problem = "the network helper (pid " + std::to_string(pid) +
                      ") sent a malformed answer and was stopped";
            return EPROTO;
        }
    }
}

} // namespace quarrow
