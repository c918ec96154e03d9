#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

// Why a listing or lookup failed, as a kind that each program puts into words of its own
// language.
enum class FailureKind {
    None,
    PermissionDenied,
    NoSuchFolder,
    NoSuchFileOrFolder,
    NotAFolder,
    NoAnswer,
    Refused,
    Unreachable,
    ConnectionLost, // the server's end of the connection closed part-way
    HelperEnded,
    HelperStopped, // the helper process was stopped (a signal such as SIGSTOP) and overstayed
    HelperMalformed,
    HelperNotStarted,
    TooDeep,        // nested deeper than TreeLimits allow: not entered
    TooManyEntries, // a listing longer than TreeLimits allow: not listed
    Other,          // the system's own words for error
};
struct FailureReason {
    FailureKind kind = FailureKind::None;
    std::string server;     // the server of a network path, empty for a local one
    std::string browsed;    // the network container whose browse list failed ("Work", ...)
    int timeoutSeconds = 0; // the deadline of NoAnswer, 0 when there was none
    int error = 0;          // the errno value
    uint32_t limit = 0;     // the bound of TooDeep and TooManyEntries
};

// The reason of an errno value met on path (timeoutSeconds as for FailureText).
FailureReason ReasonOf(int error, std::string_view path, int timeoutSeconds);
// The reason in English words, as FailureText gives them.
std::string FailureText(const FailureReason& reason);

// Why a listing or lookup of path failed, in words that name what failed: "Permission denied",
// "No such folder", "127.0.0.2 refused the connection", "127.0.0.3 did not answer within 5 s".
// error is an errno value; timeoutSeconds is the deadline network calls had (0: none).
// Network failures name the server of a network path ("//server/..."); a password written in
// the address never appears.
std::string FailureText(int error, std::string_view path, int timeoutSeconds);

// The errno value an SMB helper's call ends with when the helper was found stopped (by a signal
// such as SIGSTOP) at its deadline: the helper, not the server, kept the answer back.
inline constexpr int HelperStoppedError = ETIME;

// The server of a network path ("//user:pw@server/share/" gives "server"); empty for a local path.
std::string ServerOfPath(std::string_view path);

} // namespace quarrow
