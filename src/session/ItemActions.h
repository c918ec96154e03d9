#pragma once

#include "resources/NodeKind.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QMimeData;
class QObject;
class QUrl;

namespace quarrow {

class DesktopSession;

// An item one of the lists shows (left tree, right list, output panel), as far as the actions
// on it need: its full path (local "/..." or network "//server/share/...") and its name.
struct ItemRef {
    std::string path;
    std::string name;
    NodeKind kind = NodeKind::File;
};

// Whether the desktop can be handed the item: it has a local or network path.
[[nodiscard]] bool HasItemActions(const ItemRef& item);

// Where the item is, as the desktop names it: file:// for a local path, smb:// for a network
// one; empty for an item without a path.
[[nodiscard]] QUrl ItemUrl(const ItemRef& item);

// The folder that holds the item ("//server/share/" for a share's top folder, "//server/" for
// a share); empty for a drive's root and a server.
[[nodiscard]] std::string ContainingFolder(const std::string& path);

// What a drag of items carries out of the program: text/uri-list with their URLs (file:// for
// local items, smb:// for network ones) and text with one item a line (a local path, a
// network item's smb:// URL). Items without a path are left out; null when none is left.
[[nodiscard]] QMimeData* ItemsMimeData(const std::vector<ItemRef>& items);

// Appends the item's actions to menu: Open (when open is given; what it means is the list's
// own), Open Containing Folder (when the item has one), Copy Path and Copy Name. Actions on an
// item without a path are Copy Name only. failed receives why the desktop could not do what
// was asked. The entries act on copies of item, so the list may change while the menu is open.
void AddItemActions(QMenu& menu, DesktopSession& session, const ItemRef& item,
                    const std::function<void()>& open,
                    const std::function<void(const QString&)>& failed);

// Opens a file with its default application; false when none took it.
bool OpenWithDefaultApplication(DesktopSession& session, const ItemRef& item);

// Shows the item selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems
// over the session bus, without waiting for it); when no file manager answers there, opens
// the folder that holds it. failed tells when that fails too. Nothing is called once context
// is gone.
void ShowInContainingFolder(DesktopSession& session, const ItemRef& item, QObject* context,
                            const std::function<void(const QString&)>& failed);

} // namespace quarrow
