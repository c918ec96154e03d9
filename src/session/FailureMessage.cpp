#include "session/FailureMessage.h"

#include "session/QtText.h"

#include <QCoreApplication>
#include <cstring>

namespace quarrow {
QString FailureMessage(const FailureReason& reason) {
    const QString who =
        !reason.server.empty() ? ToQString(reason.server)
        : !reason.browsed.empty()
            ? QCoreApplication::translate("FailureMessage", "The master browser for %1")
                  .arg(ToQString(reason.browsed))
            : QCoreApplication::translate("FailureMessage", "The server");
    switch (reason.kind) {
    case FailureKind::None:
        return {};
    case FailureKind::PermissionDenied:
        return QCoreApplication::translate("FailureMessage", "Permission denied");
    case FailureKind::NoSuchFolder:
        return QCoreApplication::translate("FailureMessage", "No such folder");
    case FailureKind::NoSuchFileOrFolder:
        return QCoreApplication::translate("FailureMessage", "No such file or folder");
    case FailureKind::NotAFolder:
        return QCoreApplication::translate("FailureMessage", "Not a folder");
    case FailureKind::NoAnswer:
        if (reason.timeoutSeconds > 0)
            return QCoreApplication::translate("FailureMessage", "%1 did not answer within %2 s")
                .arg(who)
                .arg(reason.timeoutSeconds);
        return QCoreApplication::translate("FailureMessage", "%1 did not answer in time").arg(who);
    case FailureKind::Refused:
        return QCoreApplication::translate("FailureMessage", "%1 refused the connection").arg(who);
    case FailureKind::Unreachable:
        return QCoreApplication::translate("FailureMessage", "%1 cannot be reached").arg(who);
    case FailureKind::ConnectionLost:
        return QCoreApplication::translate("FailureMessage", "%1 closed the connection").arg(who);
    case FailureKind::HelperStopped:
        return QCoreApplication::translate(
                   "FailureMessage", "The network helper was stopped while asking %1 and was ended")
            .arg(who);
    case FailureKind::HelperEnded:
        return QCoreApplication::translate("FailureMessage",
                                           "The network helper ended unexpectedly while asking %1")
            .arg(who);
    case FailureKind::HelperMalformed:
        return QCoreApplication::translate("FailureMessage",
                                           "The network helper gave a malformed answer about %1")
            .arg(who);
    case FailureKind::HelperNotStarted:
        return QCoreApplication::translate("FailureMessage",
                                           "The network helper could not be started");
    case FailureKind::TooDeep:
        return QCoreApplication::translate("FailureMessage",
                                           "Nested more than %1 levels deep: not entered")
            .arg(reason.limit);
    case FailureKind::TooManyEntries:
        return QCoreApplication::translate("FailureMessage",
                                           "Holds more than %1 entries: not listed")
            .arg(reason.limit);
    case FailureKind::Other:
        break;
    }
    // The system's words, in the language of the process locale.
    return QString::fromLocal8Bit(std::strerror(reason.error));
}

QString FailureMessage(int error, std::string_view path, int timeoutSeconds) {
    return FailureMessage(ReasonOf(error, path, timeoutSeconds));
}

QString AddressProblemMessage(const AddressCheck& check) {
    const QString part = ToQString(check.part);
    switch (check.problem) {
    case AddressProblem::None:
        return {};
    case AddressProblem::WindowsLocalForm:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "\\\\%1\\ is Windows' form of a local path, not a network address")
            .arg(part);
    case AddressProblem::ServerTooLong:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "the server name is %1 characters long; a server name has at most %2")
            .arg(check.part.size())
            .arg(MaxServerName);
    case AddressProblem::ServerCharacter:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "\"%1\" is not a server name: it holds a character no server name can")
            .arg(part);
    case AddressProblem::Ipv4Address:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "%1 is not an IPv4 address: that is four numbers from 0 to 255")
            .arg(part);
    case AddressProblem::Ipv6Address:
        return QCoreApplication::translate("FailureMessage",
                                           "%1: IPv6 addresses cannot be reached here; type the "
                                           "server's name or its IPv4 address")
            .arg(part);
    case AddressProblem::Port:
        return QCoreApplication::translate(
                   "FailureMessage", "%1: the port after ':' must be a number from 1 to 65535")
            .arg(part);
    case AddressProblem::DotLevel:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "a network address cannot hold a \"%1\" level; type the path without it")
            .arg(part);
    case AddressProblem::IpcShare:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "%1 is the server's channel for remote calls, not a share with files")
            .arg(part);
    }
    return {};
}

} // namespace quarrow
