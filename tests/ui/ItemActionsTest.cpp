// What can be done with an item in the three lists (left tree, right list, output panel): the
// context menu's entries per kind of item, what they put on the clipboard or hand the desktop,
// and what a drag carries out.
#include "session/ItemActions.h"

#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "session/DesktopSession.h"
#include "support/TempTree.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"
#include "views/ResultTreeModel.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>
#include <memory>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Only these names count as item actions. ItemEntries filters a menu down to them, so the tree's
// and the panel's own entries do not matter, and comparing the result with this list checks both
// which entries are present and their order.
const QStringList AllEntries{"openItem", "showInFolder", "copyPath", "copyName"};

// The item actions a menu holds, by name, in order.
QStringList ItemEntries(const QMenu& menu) {
    QStringList names;
    for (const QAction* action : menu.actions())
        if (AllEntries.contains(action->objectName()))
            names.append(action->objectName());
    return names;
}

// Returns the first action of the menu with that object name, or nullptr when there is none, which
// is what the checks for the panel's own entries test.
QAction* Entry(const QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QUrl LocalUrl(const std::string& path) {
    return QUrl::fromLocalFile(Q(path));
}

} // namespace

class ItemActionsTest : public QObject {
    Q_OBJECT

    // Folder f with a sub-folder and a text file; the desktop's openings are recorded.
    std::unique_ptr<TempTree> tree_;
    // Made afresh in init for each test and destroyed in cleanup before the temporary tree.
    std::unique_ptr<CMainFrame> frame_;
    // Every URL the session hands to the opener set in init, instead of reaching the desktop.
    QList<QUrl> opened_;

    // Copy Path and Copy Name put the item's path and name on the clipboard; Open Containing
    // Folder, with no session bus to reach a file manager on, opens the folder that holds it.
    void CheckEntries(const QMenu& menu, const std::string& path, const QString& name,
                      const std::string& folder) {
        Entry(menu, "copyPath")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), Q(path));
        Entry(menu, "copyName")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), name);
        // Emptied first so that only the opening from Open Containing Folder is compared.
        opened_.clear();
        Entry(menu, "showInFolder")->trigger();
        // Retried until PollWait, so the opening may arrive after trigger has returned.
        QTRY_COMPARE_WITH_TIMEOUT(opened_, QList<QUrl>{LocalUrl(folder)}, PollWait);
    }

private Q_SLOTS:
    void init() {
        ResetProfile();
        tree_ = std::make_unique<TempTree>();
        tree_->Folder("f").Folder("f/sub").File("f/a.txt", "abc").File("f/sub/b.txt", "b");
        frame_ = std::make_unique<CMainFrame>();
        // The opener records the URL and reports success, so no real application is started.
        frame_->Session().SetUrlOpener([this](const QUrl& url) {
            opened_.append(url);
            return true;
        });
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // Openings made while the frame starts up are dropped, so each test sees only its own.
        opened_.clear();
    }
    void cleanup() {
        frame_.reset();
        tree_.reset();
    }

    void rightListRows() {
        CQuarrowView& view = *frame_->RightView();
        // The node's path ends in "/", the form the folder paths take throughout these checks.
        const auto folder =
            NewNode(NodeKind::Directory, FolderFlags, "f", tree_->Path("f") + "/", {}, nullptr);
        QVERIFY(List(view, folder.get()));
        ResourceListModel& model = view.ListModel();
        // The folder is listed before the file, so row 0 is "sub" and row 1 is "a.txt".
        QCOMPARE(model.NodeAt(0)->name, std::string("sub"));
        QCOMPARE(model.NodeAt(1)->name, std::string("a.txt"));
        QTreeView* details = view.DetailsView();
        auto* menu = view.findChild<QMenu*>("rightContextMenu");
        // Sends a mouse context-menu event to the viewport at the centre of the row's first cell,
        // as a right click would.
        const auto openMenu = [&](int row) {
            const QPoint at = details->visualRect(model.index(row, 0)).center();
            QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                      details->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(details->viewport(), &request);
        };

        openMenu(1); // the file
        QCOMPARE(ItemEntries(*menu), AllEntries);
        // A file's containing folder is its parent with a trailing slash: "f/a.txt" gives "f/".
        CheckEntries(*menu, tree_->Path("f/a.txt"), "a.txt", tree_->Path("f") + "/");
        opened_.clear();
        Entry(*menu, "openItem")->trigger(); // in its default application
        QCOMPARE(opened_, QList<QUrl>{LocalUrl(tree_->Path("f/a.txt"))});
        menu->close();

        openMenu(0); // the folder
        QCOMPARE(ItemEntries(*menu), AllEntries);
        // A folder's path keeps its trailing slash while its name does not.
        CheckEntries(*menu, tree_->Path("f/sub") + "/", "sub", tree_->Path("f") + "/");
        menu->close();

        // A drag of both rows (several columns of one row count once) carries their URLs and
        // paths, in row order.
        QVERIFY(details->dragEnabled());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
        // The indexes are out of row order and row 0 appears twice, once per column; the result
        // holds each row once, sorted by row.
        const std::unique_ptr<QMimeData> data(
            model.mimeData({model.index(1, 0), model.index(0, 1), model.index(0, 0)}));
        QVERIFY(data != nullptr);
        QCOMPARE(data->urls(), (QList<QUrl>{LocalUrl(tree_->Path("f/sub") + "/"),
                                            LocalUrl(tree_->Path("f/a.txt"))}));
        // The text form joins the paths with newlines, in the same order as the URLs.
        QCOMPARE(data->text(), Q(tree_->Path("f/sub") + "/\n" + tree_->Path("f/a.txt")));
    }

    void leftTreeItems() {
        CLeftView& view = *frame_->LeftView();
        const QModelIndex folder = AddFolderToTree(view, tree_->Path("f"));
        view.MakeCaret(folder);
        // The signal carries a global position; the caret set just above decides which item the
        // menu is for.
        Q_EMIT view.treeRightClicked(
            view.viewport()->mapToGlobal(view.visualRect(folder).center()));
        QMenu& menu = *view.ContextMenu();
        // The tree's own entries stay; Launch Explorer is its Open.
        QVERIFY(menu.actions().contains(frame_->ContextAction(command::Expand)));
        QVERIFY(menu.actions().contains(frame_->ContextAction(command::FindFrom)));
        QCOMPARE(ItemEntries(menu), (QStringList{"showInFolder", "copyPath", "copyName"}));
        // The expected folder is the path of "f" cut after its last '/': for "/tmp/x/f" that is
        // "/tmp/x/".
        CheckEntries(menu, tree_->Path("f") + "/", "f",
                     tree_->Path("f").substr(0, tree_->Path("f").rfind('/') + 1));
        menu.close();

        // The selected items drag out.
        const std::unique_ptr<QMimeData> data(view.DragData());
        QVERIFY(data != nullptr);
        QCOMPARE(data->urls(), QList<QUrl>{LocalUrl(tree_->Path("f") + "/")});

        // An item without a place on disk or the network (the Desktop) offers its name only.
        view.MakeCaret(view.RootItem());
        // Any point will do here, since the menu follows the caret, which is now the Desktop.
        Q_EMIT view.treeRightClicked(QPoint(10, 10));
        QCOMPARE(ItemEntries(menu), QStringList{"copyName"});
        menu.close();
    }

    void outputPanelResults() {
        SelectFolders(*frame_, {tree_->Path("f")});
        SearchRequest request;
        request.pattern = "*.txt";
        QVERIFY(frame_->StartFind(request));
        // The results are read only once the search is idle, so the model is complete.
        QVERIFY(WaitIdle(*frame_));
        COutputBar& panel = *frame_->OutputBar();
        // Every result row is expanded so that nested rows have a place in the view.
        panel.ExpandAll();
        ResultTreeModel& model = *panel.Model();
        CTreeListCtrl& ctrl = *panel.ResultTreeCtrl();
        // The first row, depth first, of the result named name.
        const auto find = [&](const QString& name) -> QModelIndex {
            // A single exact match on the display text; found.value(0) gives an invalid index when
            // nothing matches, which the check below catches.
            const QModelIndexList found =
                model.match(model.index(0, 0, {}), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            return found.value(0);
        };
        const QModelIndex file = find("a.txt");
        const QModelIndex folder = find("sub");
        QVERIFY(file.isValid() && folder.isValid());
        const auto openMenu = [&](const QModelIndex& item) {
            // The row is scrolled into the viewport first, so that visualRect gives a real
            // position for the click.
            ctrl.scrollTo(item);
            Q_EMIT ctrl.contextMenuRequested(
                ctrl.viewport()->mapToGlobal(ctrl.visualRect(item).center()));
        };

        QMenu& menu = *panel.ContextMenu();
        openMenu(file);
        QCOMPARE(ItemEntries(menu), AllEntries);
        QVERIFY(Entry(menu, "outputTreemapAction") != nullptr); // the panel's own entries stay
        CheckEntries(menu, tree_->Path("f/a.txt"), "a.txt", tree_->Path("f") + "/");
        opened_.clear();
        Entry(menu, "openItem")->trigger();
        QCOMPARE(opened_, QList<QUrl>{LocalUrl(tree_->Path("f/a.txt"))});
        menu.close();

        openMenu(folder);
        QCOMPARE(ItemEntries(menu), AllEntries);
        CheckEntries(menu, tree_->Path("f/sub") + "/", "sub", tree_->Path("f") + "/");
        menu.close();

        // Below the rows: only the panel's entries.
        Q_EMIT ctrl.contextMenuRequested(
            ctrl.viewport()->mapToGlobal(QPoint(2, ctrl.viewport()->height() - 2)));
        QCOMPARE(ItemEntries(menu), QStringList());
        QVERIFY(Entry(menu, "outputTreemapAction") != nullptr);
        menu.close();

        QVERIFY(ctrl.dragEnabled());
        // The file's two cells count once, giving one URL for the file and then one for the
        // folder.
        const std::unique_ptr<QMimeData> data(
            model.mimeData({file, file.siblingAtColumn(1), folder}));
        QVERIFY(data != nullptr);
        QCOMPARE(data->urls(), (QList<QUrl>{LocalUrl(tree_->Path("f/a.txt")),
                                            LocalUrl(tree_->Path("f/sub") + "/")}));
    }

    // Network items go out as smb:// addresses; a local one as its path.
    void dragTextAndUrls_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        // A local path becomes a file URL with its space percent-encoded ("a b" gives "a%20b"),
        // while the text keeps the plain path.
        QTest::newRow("local file") << "/tmp/a b.txt"
                                    << "file:///tmp/a%20b.txt"
                                    << "/tmp/a b.txt";
        QTest::newRow("local folder") << "/tmp/d/"
                                      << "file:///tmp/d/"
                                      << "/tmp/d/";
        QTest::newRow("network file") << "//127.0.0.1/share/d/f.txt"
                                      << "smb://127.0.0.1/share/d/f.txt"
                                      << "smb://127.0.0.1/share/d/f.txt";
        QTest::newRow("share") << "//srv/public/"
                               << "smb://srv/public/"
                               << "smb://srv/public/";
        QTest::newRow("server") << "//srv/"
                                << "smb://srv/"
                                << "smb://srv/";
    }
    void dragTextAndUrls() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(QString, text);
        // One item of path, name and kind, the same shape as the Desktop item below.
        const std::unique_ptr<QMimeData> data(
            ItemsMimeData({{path.toStdString(), "x", NodeKind::File}}));
        QVERIFY(data != nullptr);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl(url)});
        QVERIFY(data->hasFormat("text/uri-list"));
        QCOMPARE(data->text(), text);
        // The Desktop has no path, so there is nothing to drag and no data is made.
        QVERIFY(ItemsMimeData({{"", "Desktop", NodeKind::Desktop}}) == nullptr);
    }

    void containingFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // The containing folder is the parent with a trailing slash; the root and a bare server
        // have none and give an empty string.
        QTest::newRow("file") << "/a/b.txt"
                              << "/a/";
        QTest::newRow("folder") << "/a/b/"
                                << "/a/";
        QTest::newRow("top folder") << "/a/"
                                    << "/";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("network file") << "//srv/share/d/f"
                                      << "//srv/share/d/";
        // A share's containing folder is its server: "//srv/share/" gives "//srv/".
        QTest::newRow("share") << "//srv/share/"
                               << "//srv/";
        QTest::newRow("server") << "//srv/"
                                << "";
    }
    void containingFolder() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(Q(ContainingFolder(path.toStdString())), folder);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application's identity is set before any test object or frame is created.
    CQuarrowApp::SetApplicationIdentity();
    ItemActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ItemActionsTest.moc"
