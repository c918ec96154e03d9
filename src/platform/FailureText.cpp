/*
 * Turns an errno value met on a path into a FailureReason, and that reason into English. ReasonOf
 * picks the kind from the errno value. It records the path's server without any login, or the name
 * of the browsed container, and adds the timeout or tree limit the kind needs. FailureText names
 * who failed: the server, the master browser of the container, or "The server". For errors it does
 * not know, it falls back to strerror.
 */
#include "platform/FailureText.h"

#include "platform/TreeLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarrow {

std::string ServerOfPath(std::string_view path) {
    // A network path needs "//" and at least one more byte, so "", "/x" and "//" give no server.
    if (path.size() < 3 || !path.starts_with("//"))
        return {};
    // With no slash after the server, find gives npos, and npos - 2 is a huge count that substr
    // clamps to the end. Both "//host" and "//host/share" give "host".
    std::string_view server = path.substr(2, path.find('/', 2) - 2);
    // The last '@' wins, so "//user:p@ss@server/share" gives "server".
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1); // a login written in the address stays out of messages
    return std::string(server);
}

FailureReason ReasonOf(int error, std::string_view path, int timeoutSeconds) {
    FailureReason reason;
    reason.error = error;
    reason.server = ServerOfPath(path);
    // Network containers ("Network Neighborhood", a workgroup) are named by their name alone;
    // their listing is a browse list that a master browser keeps.
    if (!path.empty() && !path.starts_with('/'))
        reason.browsed = std::string(path);
    switch (error) {
    case 0:
        break;
    case EACCES:
    case EPERM:
        reason.kind = FailureKind::PermissionDenied;
        break;
    case ENOENT:
        // ENOENT on a path with a trailing slash, or on a local path, reads as a folder. On a
        // network path without one it may have been a file: "//srv/share/a.txt" gives
        // NoSuchFileOrFolder, while "/home/x" gives NoSuchFolder.
        reason.kind = path.ends_with('/') || reason.server.empty()
                          ? FailureKind::NoSuchFolder
                          : FailureKind::NoSuchFileOrFolder;
        break;
    case ENOTDIR:
        reason.kind = FailureKind::NotAFolder;
        break;
    case ETIMEDOUT:
        reason.kind = FailureKind::NoAnswer;
        // A negative timeout is stored as 0, which FailureText words as "did not answer in time".
        reason.timeoutSeconds = std::max(timeoutSeconds, 0);
        break;
    case ECONNREFUSED:
        reason.kind = FailureKind::Refused;
        break;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        reason.kind = FailureKind::Unreachable;
        break;
    case ECONNRESET:
        reason.kind = FailureKind::ConnectionLost;
        break;
    case ECONNABORTED:
        reason.kind = FailureKind::HelperEnded;
        break;
    case HelperStoppedError:
        reason.kind = FailureKind::HelperStopped;
        break;
    case EPROTO:
        reason.kind = FailureKind::HelperMalformed;
        break;
    case ELIBACC:
        reason.kind = FailureKind::HelperNotStarted;
        break;
    case ErrorTooDeep:
        reason.kind = FailureKind::TooDeep;
        // The limit is read at the time of the failure, so the text shows the bound that applied
        // to this listing.
        reason.limit = CurrentTreeLimits().depth;
        break;
    case ErrorTooManyEntries:
        reason.kind = FailureKind::TooManyEntries;
        reason.limit = CurrentTreeLimits().entries;
        break;
    default:
        reason.kind = FailureKind::Other;
        break;
    }
    return reason;
}

std::string FailureText(const FailureReason& reason) {
    // For example, server "srv" gives "srv refused the connection", and a failed browse of "Work"
    // gives "The master browser for Work cannot be reached".
    const std::string who = !reason.server.empty()    ? reason.server
                            : !reason.browsed.empty() ? "The master browser for " + reason.browsed
                                                      : std::string("The server");
    switch (reason.kind) {
    case FailureKind::None:
        return {};
    case FailureKind::PermissionDenied:
        return "Permission denied";
    case FailureKind::NoSuchFolder:
        return "No such folder";
    case FailureKind::NoSuchFileOrFolder:
        return "No such file or folder";
    case FailureKind::NotAFolder:
        return "Not a folder";
    case FailureKind::NoAnswer:
        if (reason.timeoutSeconds > 0)
            return who + " did not answer within " + std::to_string(reason.timeoutSeconds) + " s";
        return who + " did not answer in time";
    case FailureKind::Refused:
        return who + " refused the connection";
    case FailureKind::Unreachable:
        return who + " cannot be reached";
    case FailureKind::ConnectionLost:
        return who + " closed the connection";
    case FailureKind::HelperEnded:
        return "The network helper ended unexpectedly while asking " + who;
    case FailureKind::HelperStopped:
        return "The network helper was stopped while asking " + who + " and was ended";
    case FailureKind::HelperMalformed:
        return "The network helper gave a malformed answer about " + who;
    case FailureKind::HelperNotStarted:
        return "The network helper could not be started";
    case FailureKind::TooDeep:
        return "Nested more than " + std::to_string(reason.limit) + " levels deep: not entered";
    case FailureKind::TooManyEntries:
        return "Holds more than " + std::to_string(reason.limit) + " entries: not listed";
    case FailureKind::Other:
        break;
    }
    return std::strerror(reason.error);
}

std::string FailureText(int error, std::string_view path, int timeoutSeconds) {
    return FailureText(ReasonOf(error, path, timeoutSeconds));
}

} // namespace quarrow
