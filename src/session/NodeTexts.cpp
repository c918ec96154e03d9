#include "session/NodeTexts.h"

#include "session/QtText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <string_view>

namespace quarrow {
namespace {

constexpr const char* NameContext = "NodeName";
constexpr const char* TypeContext = "NodeType";

// The names of the nodes the program makes itself, for the translation files.
constexpr const char* FixedNames[] = {
    QT_TRANSLATE_NOOP("NodeName", "Desktop"),
    QT_TRANSLATE_NOOP("NodeName", "My Documents"),
    QT_TRANSLATE_NOOP("NodeName", "Work Area"),
    QT_TRANSLATE_NOOP("NodeName", "Network Neighborhood"),
    QT_TRANSLATE_NOOP("NodeName", "All Network"),
    QT_TRANSLATE_NOOP("NodeName", "Windows Network"),
};

// The kinds' names as resources/NodeKind has them, for the translation files.
[[maybe_unused]] constexpr const char* TypeNames[] = {
    QT_TRANSLATE_NOOP("NodeType", "WorkArea"),
    QT_TRANSLATE_NOOP("NodeType", "Drive"),
    QT_TRANSLATE_NOOP("NodeType", "NetNeighborhood"),
    QT_TRANSLATE_NOOP("NodeType", "Network"),
    QT_TRANSLATE_NOOP("NodeType", "NetProtocol"),
    QT_TRANSLATE_NOOP("NodeType", "NetDirectory"),
    QT_TRANSLATE_NOOP("NodeType", "NetShare"),
    QT_TRANSLATE_NOOP("NodeType", "Domain"),
    QT_TRANSLATE_NOOP("NodeType", "Server"),
    QT_TRANSLATE_NOOP("NodeType", "Share"),
    QT_TRANSLATE_NOOP("NodeType", "Directory"),
    QT_TRANSLATE_NOOP("NodeType", "SelectedDirectory"),
    QT_TRANSLATE_NOOP("NodeType", "File"),
};

// The fixed name a node of kind bears, or null for kinds whose names come from outside.
const char* FixedNameOf(NodeKind kind) {
    switch (kind) {
    case NodeKind::Desktop:
        return "Desktop";
    case NodeKind::WorkArea:
        return "Work Area";
    case NodeKind::NetNeighborhood:
        return "Network Neighborhood";
    case NodeKind::Network:
        return "All Network"; // other network containers are named by the network
    case NodeKind::NetProtocol:
        return "Windows Network"; // the SMB network's provider (platform/SmbNetwork)
    default:
        return nullptr;
    }
}

// The Desktop's "My Documents" bears its name as its comment too, which no folder listed from
// a disk has; the parent is not looked at, as a list's rows may outlive the copy it points to.
bool IsMyDocuments(const ResourceNode& node) {
    return node.kind == NodeKind::Directory && (node.flags & HasComment) != 0 &&
           node.name == "My Documents" && node.comment == node.name;
}

bool IsFixedName(const ResourceNode& node) {
    const char* fixed = FixedNameOf(node.kind);
    return (fixed != nullptr && node.name == fixed) || IsMyDocuments(node);
}

QString TranslatedName(const std::string& name) {
    return QCoreApplication::translate(NameContext, name.c_str());
}

} // namespace

QString ShownName(NodeKind kind, const std::string& name) {
    const char* fixed = FixedNameOf(kind);
    return fixed != nullptr && name == fixed ? TranslatedName(name) : ToQString(name);
}

QString ShownName(const ResourceNode& node) {
    return IsFixedName(node) ? TranslatedName(node.name) : ToQString(node.name);
}

QString FixedNameShownAs(const QString& shown) {
    for (const char* name : FixedNames)
        if (const QString translated = TranslatedName(name);
            translated != QLatin1String(name) &&
            QString::compare(shown.trimmed(), translated, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    return {};
}

QString ShownComment(const ResourceNode& node) {
    return IsFixedName(node) && node.comment == node.name ? TranslatedName(node.comment)
                                                          : ToQString(node.comment);
}

QString ShownTypeText(NodeKind kind, const std::string& typeText) {
    const std::string_view name = FactsOf(kind).typeName;
    const size_t at = name.empty() ? std::string::npos : typeText.find(name);
    if (at == std::string::npos)
        return ToQString(typeText);
    return ToQString(typeText.substr(0, at)) +
           QCoreApplication::translate(TypeContext, std::string(name).c_str()) +
           ToQString(typeText.substr(at + name.size()));
}

QString ShownTime(const NodeTime& time) {
    if (time.status == NodeTimeStatus::Null)
        return {};
    std::tm fields{};
    if (time.status == NodeTimeStatus::Invalid || !BreakDown(time, fields))
        return QCoreApplication::translate("NodeTime", "Invalid date");
    const QDateTime shown(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
                          QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), QTimeZone::utc());
    return QLocale().toString(shown, QLocale::ShortFormat);
}

QString ShownCell(const ResourceNode& node, ListLayout layout, int column) {
    if (column == 0)
        return ShownName(node);
    if (layout == ListLayout::Container && column == 1)
        return ShownComment(node);
    if (layout == ListLayout::Folder && column == 3)
        return ShownTime(node.modified);
    return ToQString(RowText(node, layout, column));
}

} // namespace quarrow
