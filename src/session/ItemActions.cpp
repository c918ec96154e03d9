/*
 * Builds the context-menu actions for one item and the helpers behind them: an item's URL, the
 * folder holding a path, clipboard data for several items, opening with the desktop's default
 * application, and showing an item in its folder. Paths become URLs through
 * DesktopSession::UrlForPath, so an item it gives no URL for gets only Copy Name in the menu.
 * Showing in a folder asks a file manager over the session D-Bus and falls back to opening the
 * containing folder through the session when the bus, the URL or the call fails.
 */
#include "session/ItemActions.h"

#include "session/DesktopSession.h"
#include "session/QtText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace quarrow {
namespace {

// A file manager activated by the call may take a while to start; after this the folder is
// opened instead.
constexpr int ShowItemsTimeout = 10'000; // milliseconds

// Opens the folder that holds item, or the item itself when it has none (such as "/" or
// "//server"); failed hears of it in the program's language when no URL can be made or the opener
// returns false.
void OpenFolderOf(DesktopSession& session, const ItemRef& item,
                  const std::function<void(const QString&)>& failed) {
    const std::string folder = ContainingFolder(item.path);
    const QUrl url = DesktopSession::UrlForPath(folder.empty() ? item.path : folder);
    if ((url.isEmpty() || !session.OpenUrl(url)) && failed)
        failed(QCoreApplication::translate("ItemActions",
                                           "No file manager could open the folder of %1")
                   .arg(ToQString(item.path)));
}

} // namespace

bool HasItemActions(const ItemRef& item) {
    return !ItemUrl(item).isEmpty();
}

QUrl ItemUrl(const ItemRef& item) {
    return DesktopSession::UrlForPath(item.path);
}

// Trailing slashes go first, but never the last character. "//server/share/x/" becomes
// "//server/share/x", whose last slash is at 14, giving "//server/share/"; "/a" gives "/"; "name",
// "/" and "//server" give an empty string.
std::string ContainingFolder(const std::string& path) {
    std::string rest = path;
    while (rest.size() > 1 && rest.back() == '/')
        rest.pop_back();
    const size_t slash = rest.rfind('/');
    // "/" has none; nor has "//server" (its slash is the address's own).
    if (rest == "/" || slash == std::string::npos || (rest.starts_with("//") && slash < 2))
        return {};
    return rest.substr(0, slash + 1);
}

// Items without a URL are skipped, and null comes back when none is left; otherwise the caller
// owns the new QMimeData.
QMimeData* ItemsMimeData(const std::vector<ItemRef>& items) {
    QList<QUrl> urls;
    QStringList lines;
    for (const ItemRef& item : items) {
        const QUrl url = ItemUrl(item);
        if (url.isEmpty())
            continue;
        urls.push_back(url);
        lines.push_back(url.isLocalFile() ? ToQString(item.path) : url.toString());
    }
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setText(lines.join('\n'));
    return data;
}

bool OpenWithDefaultApplication(DesktopSession& session, const ItemRef& item) {
    const QUrl url = ItemUrl(item);
    return !url.isEmpty() && session.OpenUrl(url);
}

void ShowInContainingFolder(DesktopSession& session, const ItemRef& item, QObject* context,
                            const std::function<void(const QString&)>& failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QUrl url = ItemUrl(item);
    // Without a session bus or a URL, the folder is opened directly instead.
    if (!bus.isConnected() || url.isEmpty()) {
        OpenFolderOf(session, item, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of item URIs and a startup id, passed empty here.
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // The watcher is a child of context, so it goes with context, and the call is given up after
    // ShowItemsTimeout.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ShowItemsTimeout), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [&session, item, failed](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         // An error reply, including a timeout or no file manager answering, falls
                         // back to opening the containing folder.
                         if (finished->isError())
                             OpenFolderOf(session, item, failed);
                     });
}

void AddItemActions(QMenu& menu, DesktopSession& session, const ItemRef& item,
                    const std::function<void()>& open,
                    const std::function<void(const QString&)>& failed) {
    const bool located = HasItemActions(item);
    // Open needs both a callback and a URL, and becomes the menu's default action.
    if (open && located) {
        QAction* action = menu.addAction(QCoreApplication::translate("ItemActions", "&Open"));
        action->setObjectName("openItem");
        action->setStatusTip(
            item.kind == NodeKind::File
                ? QCoreApplication::translate("ItemActions",
                                              "Open the file with its default application")
                : QCoreApplication::translate("ItemActions", "Show the contents of this item"));
        QObject::connect(action, &QAction::triggered, &menu, [open] { open(); });
        menu.setDefaultAction(action);
    }
    // Offered only when the path has a containing folder, so not for "/" or a bare "//server".
    if (located && !ContainingFolder(item.path).empty()) {
        QAction* action =
            menu.addAction(QCoreApplication::translate("ItemActions", "Open Containing &Folder"));
        action->setObjectName("showInFolder");
        action->setStatusTip(QCoreApplication::translate(
            "ItemActions", "Show this item in its folder in the file manager"));
        QMenu* owner = &menu;
        QObject::connect(action, &QAction::triggered, &menu, [&session, item, owner, failed] {
            // The answer may come after the menu is gone; the session outlives the window.
            ShowInContainingFolder(session, item,
                                   owner->parent() != nullptr ? owner->parent() : owner, failed);
        });
    }
    if (located) {
        QAction* action = menu.addAction(QCoreApplication::translate("ItemActions", "Copy &Path"));
        action->setObjectName("copyPath");
        action->setStatusTip(QCoreApplication::translate(
            "ItemActions", "Copy the full path of this item to the clipboard"));
        // The path is turned into text once, as the menu is built; the action copies that text.
        const QString path = ToQString(item.path);
        QObject::connect(action, &QAction::triggered, &menu,
                         [path] { QApplication::clipboard()->setText(path); });
    }
    // Copy Name is added for every item, even one without a URL.
    QAction* action = menu.addAction(QCoreApplication::translate("ItemActions", "Copy &Name"));
    action->setObjectName("copyName");
    action->setStatusTip(
        QCoreApplication::translate("ItemActions", "Copy the name of this item to the clipboard"));
    const QString name = ToQString(item.name);
    QObject::connect(action, &QAction::triggered, &menu,
                     [name] { QApplication::clipboard()->setText(name); });
}

} // namespace quarrow
