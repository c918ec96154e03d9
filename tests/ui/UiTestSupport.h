#pragma once

// Shared by the window tests: a fresh settings folder, the application identity, and ways to
// put a fixture folder into the left tree and to click on tree items.

#include "app/CQuarrowApp.h"
#include "controls/CMultiTree.h"
#include "frame/CMainFrame.h"
#include "support/Waits.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <string>

namespace quarrow::test {

// Every test executable runs with XDG_CONFIG_HOME and HOME in a folder of its own; this
// empties the program's settings in it, so each test starts from the defaults.
inline void ResetProfile() {
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vellumcraft")
        .removeRecursively();
}

// A folder node for path (without trailing slash), inserted under the Desktop item of the
// tree as a listed folder would be, so a test browses its fixture without walking the drives.
inline QModelIndex AddFolderToTree(CLeftView& view, const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return view.InsertChild(
        view.RootItem(), NewNode(NodeKind::Directory, FolderFlags, name, path + "/", {}, nullptr));
}

// PollLimit in the milliseconds that Qt Test takes: for QTRY_*_WITH_TIMEOUT and qWaitFor.
constexpr int PollWait = static_cast<int>(std::chrono::milliseconds(PollLimit).count());

// Listings arrive from background threads: these wait for them, polling, and tell whether
// everything arrived.
[[nodiscard]] inline bool WaitUntilListed(const CLeftView& view) {
    return QTest::qWaitFor([&] { return !view.Busy() && !view.Revealing(); }, PollWait);
}
[[nodiscard]] inline bool WaitUntilListed(const CQuarrowView& view) {
    return QTest::qWaitFor([&] { return !view.Busy(); }, PollWait);
}
[[nodiscard]] inline bool WaitUntilShown(const CMainFrame& frame) {
    return QTest::qWaitFor(
        [&] {
            return !frame.LookingUp() && !frame.LeftView()->Busy() &&
                   !frame.LeftView()->Revealing() && !frame.RightView()->Busy();
        },
        PollWait);
}
[[nodiscard]] inline bool Expand(CLeftView& view, const QModelIndex& item) {
    view.ExpandItem(item);
    return WaitUntilListed(view);
}
[[nodiscard]] inline bool Refresh(CLeftView& view, const QModelIndex& item) {
    view.RefreshSubtree(item);
    return WaitUntilListed(view);
}
[[nodiscard]] inline bool List(CQuarrowView& view, const ResourceNode* node) {
    view.ListChildren(node);
    return WaitUntilListed(view);
}
[[nodiscard]] inline bool GoTo(CMainFrame& frame, const QString& address) {
    frame.GoToAddress(address);
    return WaitUntilShown(frame);
}

// A point on the label of an item, and one right of every label on its row.
inline QPoint OnLabel(const QTreeView& view, const QModelIndex& item) {
    const QRect rect = view.visualRect(item);
    return QPoint(rect.left() + 20, rect.center().y());
}
inline QPoint BesideLabel(const QTreeView& view, const QModelIndex& item) {
    return QPoint(view.viewport()->width() - 4, view.visualRect(item).center().y());
}

inline void Click(QTreeView& view, const QModelIndex& item,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(view.viewport(), button, modifiers, OnLabel(view, item));
}

// The labels of the selected visible items in visible order, "|"-separated.
inline QString SelectedLabels(const CMultiTree& tree) {
    QStringList labels;
    for (QModelIndex item = tree.FirstSelectedItem(); item.isValid();
         item = tree.NextSelectedItem(item))
        labels.append(item.data().toString());
    return labels.join('|');
}

// The one selected row of the right list (its name), or empty when not exactly one is.
inline QString SelectedRow(CMainFrame& frame) {
    const QModelIndexList rows = frame.RightView()->DetailsView()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().data().toString() : QString();
}

} // namespace quarrow::test
