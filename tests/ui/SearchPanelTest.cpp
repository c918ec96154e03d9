// Searching from the main window: the output panel's model over the result tree, Find From
// from several tree nodes, pause, stop, Pass This Node, disk usage, saving, showing a result
// in both views, and the panel's settings.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CAddressBar.h"
#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "session/ProfileSettings.h"
#include "support/TempTree.h"
#include "ui/CFindFilesDlg.h"
#include "ui/CNodeDlg.h"
#include "ui/COptionsDlg.h"
#include "views/CQuarrowView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <cstdio>
#include <utility>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Searches folder for every name matching pattern from the window, waits until the search
// ends, and has the panel pick up its rows. False when the search did not start or end.
bool SearchShown(CMainFrame& frame, const std::string& folder, const std::string& pattern) {
    SelectFolders(frame, {folder});
    SearchRequest request;
    request.pattern = pattern;
    if (!frame.StartFind(request) || !WaitIdle(frame))
        return false;
    frame.OutputBar()->Refresh();
    return true;
}

} // namespace

class SearchPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetProfile(); }

    void searchFromTwoNodesMergesIntoOneTree() {
        TempTree tree;
        tree.Folder("a").Folder("a/sub").Folder("b");
        tree.File("a/x.txt", "abc").File("a/sub/y.txt", "hello").File("a/skip.dat", "zz");
        tree.File("b/z.txt", "1234567");
        CMainFrame frame;
        QAbstractItemModelTester tester(frame.OutputBar()->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        SelectFolders(frame, {tree.Path("b"), tree.Path("a")});
        SearchRequest request;
        request.pattern = "*.txt";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QStringLiteral("Search complete \u2014 3 files found"), PollWait);
        // The workers report in any order: sort by name (a header click) to compare. Every
        // level sums its files.
        Q_EMIT frame.OutputBar()->ResultTreeCtrl()->header()->sectionClicked(0);
        QCOMPARE(Rows(*frame.OutputBar()->Model()),
                 (QStringList{"a|8 B| Directory", "  sub|5 B| Directory", "    y.txt|5 B| File",
                              "  x.txt|3 B| File", "b|7 B| Directory", "  z.txt|7 B| File"}));
        QVERIFY(frame.Action(command::Save)->isEnabled());
        QVERIFY(!frame.OutputBar()->isHidden());

        // A second search adds to the same tree; New empties it.
        request.pattern = "*.dat";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        frame.OutputBar()->Refresh();
        QCOMPARE(Rows(*frame.OutputBar()->Model()),
                 (QStringList{"a|10 B| Directory", "  sub|5 B| Directory", "    y.txt|5 B| File",
                              "  x.txt|3 B| File", "  skip.dat|2 B| File", "b|7 B| Directory",
                              "  z.txt|7 B| File"}));
        frame.Action(command::New)->trigger();
        QCOMPARE(frame.OutputBar()->Model()->rowCount({}), 0);
        frame.UpdateCommands();
        QVERIFY(!frame.Action(command::Save)->isEnabled());
    }

    void modelFollowsALargeSearchInBatches() {
        TempTree tree;
        ManyFolders(tree, "big", 400);
        CMainFrame frame;
        ResultTreeModel& model = *frame.OutputBar()->Model();
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        SelectFolders(frame, {tree.Path("big")});
        SearchRequest request;
        request.pattern = "*";
        request.expandOnFound = true;
        QVERIFY(frame.StartFind(request));
        // The panel's timer picks the results up while the workers run; expand when found
        // opens the folders as they come.
        QTRY_COMPARE_WITH_TIMEOUT(model.ChildRows(model.index(0, 0, {})).size(), 400, PollWait);
        QVERIFY(WaitIdle(frame));
        const QPersistentModelIndex big = model.index(0, 0, {});
        QCOMPARE(big.sibling(big.row(), 1).data().toString(), QString("400 B"));
        QTRY_VERIFY_WITH_TIMEOUT(model.IsExpanded(big), PollWait);
        const auto child = [&](const QModelIndex& parent, int row) {
            return model.ChildRows(parent).value(row);
        };

        // Sorting by size, then by size again reverses; names break no ties here, so check
        // the top level's order by name instead.
        CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
        Q_EMIT ctrl->header()->sectionClicked(0);
        QCOMPARE(child(big, 0).data().toString(), QString("d0"));
        Q_EMIT ctrl->header()->sectionClicked(0);
        QCOMPARE(child(big, 0).data().toString(), QString("d99"));
        QVERIFY(!ctrl->SortAscending());

        // A large tree sorts on a thread of its own: the rows take the new order when it is
        // done, the open levels stay open, and a click meanwhile is carried out after it.
        model.SetBackgroundItems(0);
        Q_EMIT ctrl->header()->sectionClicked(0); // ascending
        QVERIFY(ctrl->Arranging());
        Q_EMIT ctrl->header()->sectionClicked(0); // descending, once the first is done
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl->Arranging(), PollWait);
        QCOMPARE(child(big, 0).data().toString(), QString("d99"));
        QVERIFY(model.IsExpanded(big));
        Q_EMIT ctrl->header()->sectionClicked(0);
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl->Arranging(), PollWait);
        QCOMPARE(child(big, 0).data().toString(), QString("d0"));

        model.SetBackgroundItems(ResultTreeModel::BackgroundItems);
        frame.Action(command::CollapseAll)->trigger();
        QVERIFY(!model.IsExpanded(big));
        QCOMPARE(model.rowCount({}), 1);
        frame.Action(command::ExpandAll)->trigger();
        const QModelIndex folder = child(big, 0);
        QVERIFY(model.IsExpanded(folder));
        QCOMPARE(model.ChildRows(folder).size(), 1);
        QCOMPARE(model.rowCount({}), 801);

        // Too large to list here, Expand All goes on while the window answers; Collapse All
        // ends it.
        frame.Action(command::CollapseAll)->trigger();
        model.SetBackgroundItems(0);
        frame.Action(command::ExpandAll)->trigger();
        QVERIFY(ctrl->Arranging());
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl->Arranging(), PollWait);
        QVERIFY(model.IsExpanded(big));
        QVERIFY(model.IsExpanded(child(big, 99)));
        QCOMPARE(model.rowCount({}), 801);
        frame.Action(command::CollapseAll)->trigger();
        frame.Action(command::ExpandAll)->trigger();
        QVERIFY(ctrl->Arranging());
        frame.Action(command::CollapseAll)->trigger();
        QVERIFY(!ctrl->Arranging());
        QTest::qWait(50);
        QVERIFY(!model.IsExpanded(big));
        QCOMPARE(model.rowCount({}), 1);
    }

    void containersOpenOnlyWhenShown() {
        TempTree tree;
        ManyFolders(tree, "big", 50);
        CMainFrame frame;
        ResultTreeModel& model = *frame.OutputBar()->Model();
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(SearchShown(frame, tree.Path("big"), "*"));
        // Only the top level is shown; "big" has an arrow to open it.
        QCOMPARE(model.rowCount({}), 1);
        const QPersistentModelIndex big = model.index(0, 0, {});
        QCOMPARE(big.sibling(0, 1).data().toString(), QString("50 B"));
        QCOMPARE(big.data(ResultTreeModel::BranchRole).toInt(), int(ResultTreeModel::Closed));
        QVERIFY(model.ChildRows(big).isEmpty());

        // Opening it from the keyboard shows its folders, not theirs.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
        ctrl->setCurrentIndex(big);
        QTest::keyClick(ctrl, Qt::Key_Right);
        QCOMPARE(model.ChildRows(big).size(), 50);
        QCOMPARE(big.data(ResultTreeModel::BranchRole).toInt(), int(ResultTreeModel::Open));
        Q_EMIT ctrl->header()->sectionClicked(0);
        const QPersistentModelIndex d0 = model.ChildRows(big).value(0);
        QCOMPARE(d0.data().toString(), QString("d0"));
        QVERIFY(model.ChildRows(d0).isEmpty());

        // A later search adds to an open and to a closed container: the open one shows its new
        // row at the next pick-up, the closed one shows both files once opened; the sums move.
        tree.File("big/new.txt", "abc").File("big/d0/g.txt", "12345");
        SearchRequest request;
        request.pattern = "^(new|g)\\.txt$";
        request.regularExpression = true;
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        frame.OutputBar()->Refresh();
        QCOMPARE(model.ChildRows(big).size(), 51);
        QCOMPARE(model.ChildRows(big).value(50).data().toString(), QString("new.txt"));
        QVERIFY(model.ChildRows(d0).isEmpty());
        QCOMPARE(d0.sibling(d0.row(), 1).data().toString(), QString("6 B"));
        QCOMPARE(big.sibling(big.row(), 1).data().toString(), QString("58 B"));
        model.SetExpanded(d0, true);
        QCOMPARE(Rows(model, d0), (QStringList{"f.txt|1 B| File", "g.txt|5 B| File"}));
    }

    void rowsOpenCloseAndKeepTheCurrentItem() {
        TempTree tree;
        tree.Folder("r").Folder("r/a").Folder("r/b");
        tree.File("r/a/x.txt", "1")
            .File("r/a/y.txt", "12345")
            .File("r/b/z.txt", std::string(20, 'z'));
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        ResultTreeModel& model = *frame.OutputBar()->Model();
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(SearchShown(frame, tree.Path("r"), "*"));
        CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
        Q_EMIT ctrl->header()->sectionClicked(0); // by name
        // The rows shown, each indented by its depth.
        const auto shown = [&] {
            QStringList rows;
            for (int row = 0; row < model.rowCount({}); ++row)
                rows.append(QString(2 * model.Depth(model.index(row, 0, {})), ' ') +
                            model.index(row, 0, {}).data().toString());
            return rows;
        };
        const auto current = [&] {
            return ctrl->currentIndex().siblingAtColumn(0).data().toString();
        };
        const auto key = [&](Qt::Key pressed) { QTest::keyClick(ctrl, pressed); };
        QCOMPARE(shown(), QStringList{"r"});
        ctrl->setFocus();
        ctrl->setCurrentIndex(model.index(0, 0, {}));

        // Right opens, then goes to the first item; Left goes up, then closes.
        key(Qt::Key_Right);
        QCOMPARE(shown(), (QStringList{"r", "  a", "  b"}));
        QCOMPARE(current(), QString("r"));
        key(Qt::Key_Right);
        QCOMPARE(current(), QString("a"));
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        QCOMPARE(shown(), (QStringList{"r", "  a", "    x.txt", "    y.txt", "  b"}));
        QCOMPARE(current(), QString("x.txt"));
        key(Qt::Key_Left);
        QCOMPARE(current(), QString("a"));
        key(Qt::Key_Left);
        QCOMPARE(shown(), (QStringList{"r", "  a", "  b"}));
        key(Qt::Key_End);
        QCOMPARE(current(), QString("b"));
        key(Qt::Key_Home);
        QCOMPARE(current(), QString("r"));
        QTest::keyClicks(ctrl, "b"); // type-ahead
        QCOMPARE(current(), QString("b"));

        // A click on the arrow opens and closes without moving the current item; a double
        // click on the row opens it and passes the double click up.
        const auto arrowOf = [&](const QString& name) {
            const QModelIndex item =
                model.match(model.index(0, 0, {}), Qt::DisplayRole, name, 1, Qt::MatchExactly)
                    .value(0);
            const QRect cell = ctrl->visualRect(item);
            return QPoint(cell.left() + model.Depth(item) * ctrl->indentation() +
                              ctrl->indentation() / 2,
                          cell.center().y());
        };
        QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, arrowOf("a"));
        QCOMPARE(shown(), (QStringList{"r", "  a", "    x.txt", "    y.txt", "  b"}));
        QCOMPARE(current(), QString("b"));
        QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, arrowOf("a"));
        QCOMPARE(shown(), (QStringList{"r", "  a", "  b"}));
        QSignalSpy doubleClicked(ctrl, &CTreeListCtrl::itemDoubleClicked);
        QTest::mouseDClick(ctrl->viewport(), Qt::LeftButton, {},
                           arrowOf("a") + QPoint(ctrl->indentation() * 2, 0));
        QCOMPARE(shown(), (QStringList{"r", "  a", "    x.txt", "    y.txt", "  b"}));
        QCOMPARE(doubleClicked.size(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).value<QModelIndex>().data().toString(), QString("a"));

        // A sort keeps the current item, its selection and the open containers.
        ctrl->setCurrentIndex(model.index(3, 0, {}));
        QCOMPARE(current(), QString("y.txt"));
        Q_EMIT ctrl->header()->sectionClicked(1); // by size
        Q_EMIT ctrl->header()->sectionClicked(1); // the largest first
        QTRY_VERIFY(!ctrl->Arranging());
        QCOMPARE(shown(), (QStringList{"r", "  b", "  a", "    y.txt", "    x.txt"}));
        QCOMPARE(current(), QString("y.txt"));
        QVERIFY(ctrl->selectionModel()->isRowSelected(ctrl->currentIndex().row(), {}));

        // Collapse All makes the container shown above the current item current, and says so
        // to the treemap; * opens a whole branch again.
        QSignalSpy currentChanged(frame.OutputBar(), &COutputBar::currentResultChanged);
        frame.Action(command::CollapseAll)->trigger();
        QCOMPARE(shown(), QStringList{"r"});
        QCOMPARE(current(), QString("r"));
        QCOMPARE(currentChanged.size(), 1);
        QCOMPARE(currentChanged.at(0).at(0).value<ResultItemId>(),
                 model.IdOf(model.index(0, 0, {})));
        key(Qt::Key_Asterisk);
        QCOMPARE(shown(), (QStringList{"r", "  b", "    z.txt", "  a", "    y.txt", "    x.txt"}));
    }

    void pauseResumeAndStop() {
        TempTree tree;
        ManyFolders(tree, "big", 200);
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        SelectFolders(frame, {tree.Path("big")});
        frame.workerCount = 1;
        SearchRequest request;
        request.pattern = "*";
        const auto pauseRunningSearch = [&] {
            const uint64_t entered = frame.Engine().FoldersEntered();
            gate.Close();
            QVERIFY(frame.StartFind(request));
            QVERIFY(gate.WaitUntilHeld()); // in "big", before any of its folders
            frame.Action(command::PauseFinding)->trigger();
            gate.Open();
            QVERIFY(frame.Engine().Paused());
            QVERIFY(frame.Action(command::PauseFinding)->isChecked());
            QVERIFY(!frame.Action(command::FindFrom)->isEnabled());
            QVERIFY(frame.Action(command::StopFinding)->isEnabled());
            // The worker comes to rest at its next folder and enters no more.
            QTest::qWait(100);
            QCOMPARE(frame.Engine().FoldersEntered(), entered + 1);
            QVERIFY(frame.Engine().Searching());
        };

        // Stopped while paused: the search ends at once, with none of the files.
        pauseRunningSearch();
        frame.Action(command::StopFinding)->trigger();
        QVERIFY(WaitIdle(frame));
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QStringLiteral("Search stopped \u2014 0 files found"), PollWait);
        QCOMPARE(frame.Engine().FilesReported(), uint64_t{0});
        QTRY_VERIFY_WITH_TIMEOUT(frame.Action(command::FindFrom)->isEnabled(), PollWait);
        QVERIFY(!frame.Action(command::StopFinding)->isEnabled());
        QVERIFY(!frame.Action(command::PauseFinding)->isChecked());

        // Resumed: the search goes on to the end and finds every file.
        frame.Action(command::New)->trigger();
        pauseRunningSearch();
        frame.Action(command::PauseFinding)->trigger();
        QVERIFY(!frame.Action(command::PauseFinding)->isChecked());
        QVERIFY(WaitIdle(frame));
        QCOMPARE(frame.Engine().FilesReported(), uint64_t{200});
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QStringLiteral("Search complete \u2014 200 files found"),
                                  PollWait);
        frame.OutputBar()->Refresh();
        QCOMPARE(frame.OutputBar()->Model()->index(0, 1, {}).data().toString(), QString("200 B"));
    }

    void passThisNodeMovesTheWorkerOn() {
        TempTree tree;
        ManyFolders(tree, "big", 200);
        tree.Folder("small").File("small/s.txt", "12");
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        QVERIFY(StartHeldSearch(frame, gate, {tree.Path("big"), tree.Path("small")})); // in "big"

        CNodeDlg dialog(frame.Engine(), &frame);
        QTreeWidget* list = dialog.NodeList();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("big"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("Searching"));
        QVERIFY(QRegularExpression("^0 \\(0x[0-9a-f]{8}\\)$")
                    .match(list->topLevelItem(0)->text(2))
                    .hasMatch());
        QCOMPARE(list->topLevelItem(1)->text(1), QString("Unsearched"));
        QCOMPARE(list->topLevelItem(1)->text(2), QString());

        // Passing an unsearched row does nothing; passing the searched one ends its walk.
        list->topLevelItem(1)->setSelected(true);
        dialog.OnPassThisNode();
        QCOMPARE(list->topLevelItem(0)->text(1), QString("Searching"));
        QCOMPARE(list->topLevelItem(1)->text(1), QString("Unsearched"));
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(1)->setSelected(false);
        dialog.findChild<QPushButton*>("passButton")->click();
        gate.Open();
        QVERIFY(WaitIdle(frame));
        QCOMPARE(frame.Engine().FilesReported(), uint64_t{1});
        frame.OutputBar()->Refresh();
        const QStringList rows = Rows(*frame.OutputBar()->Model());
        QVERIFY2(rows.contains("  s.txt|2 B| File"), qPrintable(rows.join('\n')));

        // The queue is empty now: the rows show how each start node ended, and keep it.
        for (int refresh = 0; refresh < 2; ++refresh) {
            dialog.RefreshRows();
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->topLevelItem(0)->text(1), QString("Passed"));
            QCOMPARE(list->topLevelItem(1)->text(1), QString("Done"));
        }

        // Widening keeps the buttons 10 pixels from the right edge and widens the list.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(800, 400);
        QTRY_COMPARE(dialog.width(), 800);
        auto* pass = dialog.findChild<QPushButton*>("passButton");
        QCOMPARE(pass->geometry().right() + 1, 800 - 10);
        QCOMPARE(list->geometry().right() + 1, pass->x() - 10);
        // The run's summary line sits under the list, 10 pixels from the bottom edge.
        auto* summary = dialog.findChild<QLabel*>("runSummary");
        QCOMPARE(summary->geometry().bottom() + 1, 400 - 10);
        QVERIFY(list->geometry().bottom() < summary->y());
        QCOMPARE(summary->width(), list->width());
    }

    void diskUsageOfAFolder() {
        TempTree tree;
        tree.Folder("du").Folder("du/inner");
        tree.File("du/one", "1234").File("du/inner/two", std::string(2048, 'x'));
        CMainFrame frame;
        SelectFolders(frame, {tree.Path("du")});
        frame.workerCount = 0; // still runs on a worker
        frame.Action(command::DiskUsage)->trigger();
        QVERIFY(!frame.Action(command::FindFrom)->isEnabled() ||
                frame.Engine().SearchIdle()); // may already be done
        QVERIFY(WaitIdle(frame));
        frame.OutputBar()->Refresh();
        QCOMPARE(Rows(*frame.OutputBar()->Model()),
                 (QStringList{"du|2 KB| Directory", "  inner|2 KB| Directory", "    two|2 KB| File",
                              "  one|4 B| File"}));
        // The status bar says how it ended, with the total.
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QStringLiteral("Disk usage complete \u2014 2 files, 2 KB"),
                                  PollWait);
        QTRY_VERIFY_WITH_TIMEOUT(frame.Action(command::DiskUsage)->isEnabled(), PollWait);
    }

    void stopFindingEndsADiskUsageRun() {
        TempTree tree;
        ManyFolders(tree, "du", 50);
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        SelectFolders(frame, {tree.Path("du")});
        gate.Close();
        frame.Action(command::DiskUsage)->trigger();
        QVERIFY(gate.WaitUntilHeld()); // in "du", before any of its folders
        frame.UpdateCommands();
        QVERIFY(frame.Action(command::StopFinding)->isEnabled());
        QVERIFY(!frame.Action(command::DiskUsage)->isEnabled());
        QVERIFY(!frame.Action(command::FindFrom)->isEnabled());
        frame.Action(command::StopFinding)->trigger();
        gate.Open();
        QVERIFY(WaitIdle(frame));
        QCOMPARE(frame.Engine().FilesReported(), uint64_t{0});
        QTRY_VERIFY_WITH_TIMEOUT(frame.Action(command::DiskUsage)->isEnabled(), PollWait);
        QVERIFY(!frame.Action(command::StopFinding)->isEnabled());
    }

    void saveWritesThePathsAndReportsFailure() {
        TempTree tree;
        tree.Folder("s").Folder("s/in").File("s/b.txt").File("s/in/a.txt").File("s/c.log");
        CMainFrame frame;
        frame.workerCount = 1; // one walk: the paths come (and are saved) in its order
        SelectFolders(frame, {tree.Path("s")});
        SearchRequest request;
        request.pattern = "*.txt";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        const QString target = Q(tree.Path("out.txt"));
        QVERIFY(frame.SaveResultsTo(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(),
                 (Q(tree.Path("s/in/a.txt")) + "\r\n" + Q(tree.Path("s/b.txt")) + "\r\n").toUtf8());

        QString message;
        AnswerNextMessageBox(message);
        const QString nowhere = Q(tree.Path("missing/out.txt"));
        QVERIFY(!frame.SaveResultsTo(nowhere));
        QVERIFY2(message.contains(nowhere), qPrintable(message));
    }

    void invalidPatternShowsTheReason() {
        TempTree tree;
        tree.Folder("p");
        CMainFrame frame;
        SelectFolders(frame, {tree.Path("p")});
        SearchRequest request;
        request.pattern = "(a";
        request.regularExpression = true;
        QString message;
        AnswerNextMessageBox(message);
        QVERIFY(!frame.StartFind(request));
        QVERIFY(!message.isEmpty());
        QVERIFY(frame.Engine().SearchIdle());
        QVERIFY(frame.Action(command::FindFrom)->isEnabled());
    }

    void doubleClickShowsTheResultInBothViews() {
        TempTree tree;
        tree.Folder("loc").Folder("loc/deep").File("loc/deep/target.txt").File("loc/deep/other");
        CMainFrame frame;
        QVERIFY(SearchShown(frame, tree.Path("loc"), "target.txt"));
        ResultTreeModel& model = *frame.OutputBar()->Model();
        model.ExpandAll();
        const QModelIndex deep = model.ChildRows(model.index(0, 0, {})).value(0);
        const QModelIndex file = model.ChildRows(deep).value(0);
        QCOMPARE(file.data().toString(), QString("target.txt"));
        CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
        QSignalSpy activated(frame.OutputBar(), &COutputBar::resultActivated);
        Q_EMIT ctrl->itemDoubleClicked(file);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(activated.size(), 1);
        CLeftView& left = *frame.LeftView();
        QCOMPARE(left.currentIndex().data().toString(), QString("deep"));
        QCOMPARE(left.currentIndex().parent().data().toString(), QString("loc"));
        QCOMPARE(SelectedRow(frame), QString("target.txt"));

        // A folder goes through the address: its parent selected, its own row in the list.
        Q_EMIT ctrl->itemDoubleClicked(deep);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left.currentIndex().data().toString(), QString("loc"));
        QCOMPARE(frame.AddressBar()->Text(), Q(tree.Path("loc/")));
        QCOMPARE(SelectedRow(frame), QString("deep"));
        Q_EMIT ctrl->itemDoubleClicked(file); // back to the fixture's own item
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left.currentIndex().data().toString(), QString("deep"));

        // A file whose folder was renamed: the walk stops at the missing folder and selects
        // nothing.
        const QModelIndex loc = left.currentIndex().parent();
        left.MakeCaret(left.RootItem());
        QVERIFY(std::rename(tree.Path("loc/deep").c_str(), tree.Path("loc/renamed").c_str()) == 0);
        QVERIFY(Refresh(left, loc));
        QVERIFY(!left.FindChildByName("deep", loc).isValid());
        frame.LocateResult(model.IdOf(file));
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left.currentIndex(), left.RootItem());
    }

    void findFromAndOptionsThroughTheirDialogs() {
        TempTree tree;
        tree.Folder("f").File("f/A.TXT", "1").File("f/b.txt", "22");
        {
            CMainFrame frame;
            SelectFolders(frame, {tree.Path("f")});
            AnswerNextDialog<CFindFilesDlg>([](CFindFilesDlg& dialog) {
                dialog.PatternCombo()->setEditText("*.txt");
                dialog.findChild<QCheckBox*>("matchCase")->setChecked(true);
                dialog.findChild<QPushButton*>("findButton")->click();
            });
            frame.Action(command::FindFrom)->trigger();
            QVERIFY(WaitIdle(frame));
            frame.OutputBar()->Refresh();
            QCOMPARE(Rows(*frame.OutputBar()->Model()),
                     (QStringList{"f|2 B| Directory", "  b.txt|2 B| File"}));

            // Cancelling starts nothing.
            AnswerNextDialog<CFindFilesDlg>([](CFindFilesDlg& dialog) { dialog.reject(); });
            frame.Action(command::FindFrom)->trigger();
            QVERIFY(frame.Engine().SearchIdle());
            QCOMPARE(frame.Engine().FilesReported(), uint64_t{1});

            AnswerNextDialog<COptionsDlg>([](COptionsDlg& dialog) {
                QCOMPARE(dialog.WorkerEdit()->Edit()->text(), QString("5"));
                QCOMPARE(dialog.TimeoutEdit()->Edit()->text(), QString("30"));
                dialog.WorkerEdit()->Edit()->setText("3");
                dialog.TimeoutEdit()->Edit()->setText("60");
                auto* allocated = dialog.findChild<QCheckBox*>("allocatedCheck");
                QVERIFY(!allocated->isChecked());
                allocated->setChecked(true);
                dialog.findChild<QPushButton*>("okButton")->click();
            });
            frame.Action(command::Options)->trigger();
            QCOMPARE(frame.workerCount, 3);
            QCOMPARE(frame.searchTimeout, 60);
            QVERIFY(frame.diskUsageAllocated);
        }
        const std::unique_ptr<QSettings> settings = OpenProfile();
        QCOMPARE(settings->value("UI/SearchThreadNumber").toInt(), 3);
        QCOMPARE(settings->value("UI/SearchTimeout").toInt(), 60);
        QCOMPARE(settings->value("UI/DiskUsageAllocated").toInt(), 1);
        CMainFrame again;
        QVERIFY(again.diskUsageAllocated);
    }

    void contextMenuFromTheKeyboardNeedsASelection() {
        TempTree tree;
        tree.Folder("m").File("m/a.txt");
        CMainFrame frame;
        QVERIFY(SearchShown(frame, tree.Path("m"), "*"));
        CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
        QMenu* menu = frame.OutputBar()->ContextMenu();
        QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QApplication::sendEvent(ctrl, &keyboard);
        QVERIFY(!menu->isVisible());
        ctrl->setCurrentIndex(frame.OutputBar()->Model()->index(0, 0, {}));
        QApplication::sendEvent(ctrl, &keyboard);
        QVERIFY(menu->isVisible());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        // The item's actions, then the panel's: after a separator, the treemap and the way to
        // the places the search could not read.
        QCOMPARE(texts, (QStringList{"&Open", "Open Containing &Folder", "Copy &Path", "Copy &Name",
                                     "", "&Expand All", "&Collapse All", "", "&Treemap",
                                     "S&kipped Places..."}));
        menu->actions().at(texts.indexOf("&Expand All"))->trigger(); // the frame's Expand All
        QVERIFY(
            frame.OutputBar()->Model()->IsExpanded(frame.OutputBar()->Model()->index(0, 0, {})));
        menu->close();
    }

    void panelSettingsRoundTrip() {
        {
            CMainFrame frame;
            CTreeListCtrl* ctrl = frame.OutputBar()->ResultTreeCtrl();
            // A first run's widths fit the texts (FirstStartTest checks them against rows).
            QVERIFY(ctrl->GetColumnWidth(0) >= 250);
            for (int column : {1, 2})
                QVERIFY(ctrl->GetColumnWidth(column) >= ctrl->header()->sectionSizeHint(column));
            QCOMPARE(ctrl->GetColumnWidth(3), 0);
            QVERIFY(!frame.OutputBar()->isFloating());
            QVERIFY(!frame.OutputBar()->isHidden());
            QCOMPARE(frame.OutputBar()->windowTitle(), QString("Output"));
            ctrl->header()->resizeSection(1, 150);
            // Floating and hidden at exit.
            frame.OutputBar()->setFloating(true);
            frame.OutputBar()->setGeometry(30, 40, 300, 200);
            frame.Action(command::HideOutput)->trigger();
            QVERIFY(frame.OutputBar()->isHidden());
            frame.UpdateCommands();
            QVERIFY(!frame.Action(command::OutputPanel)->isChecked());
        }
        const std::unique_ptr<QSettings> settings = OpenProfile();
        QCOMPARE(settings->value("UI/ColumnOutput1").toInt(), 150);
        QCOMPARE(settings->value("UI/OutputMode").toInt(), 2);
        QCOMPARE(settings->value("UI/OutputVisibility").toInt(), 0);
        const QStringList rect = settings->value("UI/OutputFloatingPos").toString().split(' ');
        QCOMPARE(rect.size(), 4);
        for (const char* key :
             {"sizeHorzCX", "sizeHorzCY", "sizeVertCX", "sizeVertCY", "sizeFloatCX", "sizeFloatCY"})
            QVERIFY2(settings->contains(QString("Output-SCBar-123/") + key), key);
        QCOMPARE(settings->value("Output-SCBar-123/sizeFloatCX").toInt(), 300);
        {
            CMainFrame frame;
            QCOMPARE(frame.OutputBar()->ResultTreeCtrl()->GetColumnWidth(1), 150);
            QVERIFY(frame.OutputBar()->isFloating());
            QVERIFY(frame.OutputBar()->isHidden());
            QCOMPARE(frame.OutputBar()->frameGeometry().topLeft(),
                     QPoint(rect[0].toInt(), rect[1].toInt()));
            frame.Action(command::OutputPanel)->trigger();
            QVERIFY(!frame.OutputBar()->isHidden());
            frame.OutputBar()->setFloating(false); // docked at exit
        }
        settings->sync();
        QCOMPARE(settings->value("UI/OutputMode").toInt(), 1);
        QCOMPARE(settings->value("UI/OutputVisibility").toInt(), 1);
        // The floating rectangle of the earlier run stays.
        QCOMPARE(settings->value("UI/OutputFloatingPos").toString().split(' '), rect);
    }
};

QTEST_MAIN(SearchPanelTest)
#include "SearchPanelTest.moc"
