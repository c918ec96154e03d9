// What the search side of the main window tells the user: the thread manager following a run
// to its end.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "support/TempTree.h"
#include "ui/CNodeDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using namespace quarrow;
using namespace quarrow::test;

namespace {

void SelectFolders(CMainFrame& frame, const std::vector<std::string>& paths) {
    CLeftView& view = *frame.LeftView();
    bool first = true;
    for (const std::string& path : paths) {
        const QModelIndex item = AddFolderToTree(view, path);
        view.SetMultiState(
            item, first ? CMultiTree::SelectedBit | CMultiTree::CaretBit : CMultiTree::SelectedBit,
            CMultiTree::SelectedBit);
        first = false;
    }
}

bool WaitIdle(CMainFrame& frame) {
    return frame.Engine().WaitUntilIdleFor(20000);
}

QStringList StatusColumn(const QTreeWidget& list) {
    QStringList states;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        states.append(list.topLevelItem(row)->text(1));
    return states;
}

} // namespace

class SearchFeedbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetProfile(); }

    // The thread manager opened on a run held in its first start node, then the run ends in
    // one of three ways; the rows show where each start node ended.
    void threadManagerShowsTheEnd_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("runs to the end") << "none" << QStringList{"Done", "Done"};
        QTest::newRow("first node passed") << "pass" << QStringList{"Passed", "Done"};
        QTest::newRow("stopped") << "stop" << QStringList{"Done", "Unsearched"};
    }
    void threadManagerShowsTheEnd() {
        QFETCH(QString, ending);
        QFETCH(QStringList, states);
        TempTree tree;
        tree.Folder("big");
        for (int i = 0; i < 50; ++i)
            tree.Folder("big/d" + std::to_string(i)).File("big/d" + std::to_string(i) + "/f.txt");
        tree.Folder("small").File("small/s.txt", "12");
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        SelectFolders(frame, {tree.Path("big"), tree.Path("small")});
        frame.threadCount = 1;
        SearchRequest request;
        request.pattern = "*.txt";
        gate.Close();
        QVERIFY(frame.StartFind(request));
        QVERIFY(gate.WaitUntilHeld()); // in "big"

        CNodeDlg dialog(frame.Engine(), &frame);
        dialog.show();
        QTreeWidget* list = dialog.NodeList();
        QCOMPARE(StatusColumn(*list), (QStringList{"Searching", "Unsearched"}));
        // The worker's column shows its text whole.
        QVERIFY(!list->topLevelItem(0)->text(2).isEmpty());
        const int needed = list->sizeHintForIndex(list->model()->index(0, 2)).width();
        QVERIFY2(list->header()->sectionSize(2) >= needed,
                 qPrintable(QString("%1 < %2").arg(list->header()->sectionSize(2)).arg(needed)));

        if (ending == "pass") {
            list->topLevelItem(0)->setSelected(true);
            dialog.findChild<QPushButton*>("passButton")->click();
        } else if (ending == "stop") {
            frame.Action(command::StopFinding)->trigger();
        }
        gate.Open();
        QVERIFY(WaitIdle(frame));
        // The dialog's own refresh catches the end: nothing reads "Searching" any more.
        QTRY_COMPARE_WITH_TIMEOUT(StatusColumn(*list), states, 5000);
        QCOMPARE(list->topLevelItem(0)->text(2), QString());
        QVERIFY(!dialog.findChild<QPushButton*>("passButton")->isEnabled());
        dialog.RefreshRows();
        QCOMPARE(StatusColumn(*list), states);
    }
};

QTEST_MAIN(SearchFeedbackTest)
#include "SearchFeedbackTest.moc"
