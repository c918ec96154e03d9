/*
 * Puts the engine's English messages, failure reasons and address problems into the program's
 * language. ShownMessage runs a message through the engine's translation tables, and both
 * FailureMessage overloads end there: the one taking an error code first builds a FailureReason
 * with ReasonOf, then goes through the other. AddressProblemMessage instead words each
 * AddressProblem with Qt's translator under the "FailureMessage" context, filling in the part of
 * the address at fault.
 */
#include "session/FailureMessage.h"

#include "resources/Translation.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"

#include <QCoreApplication>

namespace quarrow {

QString ShownMessage(std::string_view message) {
    return ToQString(Translated(message));
}

QString FailureMessage(const FailureReason& reason) {
    // A browse list is named by its container; the windows show a fixed one's name translated.
    FailureReason shown = reason;
    // For each fixed container kind, when ShownName gives a name for the browsed text that differs
    // from that text, the name replaces browsed before FailureText words the reason; if both kinds
    // give one, the later kind's name is kept.
    for (const NodeKind kind : {NodeKind::NetNeighborhood, NodeKind::Network})
        if (const QString name = ShownName(kind, reason.browsed); name != ToQString(reason.browsed))
            shown.browsed = name.toStdString();
    return ShownMessage(FailureText(shown));
}

QString FailureMessage(int error, std::string_view path, int timeoutSeconds) {
    return FailureMessage(ReasonOf(error, path, timeoutSeconds));
}

QString AddressProblemMessage(const AddressCheck& check) {
    const QString part = ToQString(check.part);
    switch (check.problem) {
    // No problem gives an empty string.
    case AddressProblem::None:
        return {};
    case AddressProblem::WindowsLocalForm:
        return QCoreApplication::translate(
                   "FailureMessage",
                   "\\\\%1\\ is Windows' form of a local path, not a network address")
            .arg(part);
    // %1 is check.part.size(), the length of the server part in bytes of its std::string, and %2
    // is MaxServerName.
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
    // Reached only for a value none of the cases above names; it gives an empty string, as None
    // does.
    return {};
}

} // namespace quarrow
