#include "session/FailureMessage.h"

#include "session/QtText.h"

#include <QCoreApplication>
#include <cstring>

namespace quarrow {
QString FailureMessage(const FailureReason& reason) {
    const QString who = reason.server.empty()
                            ? QCoreApplication::translate("FailureMessage", "The server")
                            : ToQString(reason.server);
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

} // namespace quarrow
