// A share of the test Samba server kept in the catalog: added by its address on the Options
// page, said not to be live, and its disk usage answered from the catalog with a walk's sums.

#include "CatalogTestSupport.h"
#include "LocalServers.h"
#include "catalog/CatalogLister.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"
#include "ui/CNodeDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/CatalogPage.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace quarrow::test {

class SambaCatalogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running"); }
    void init() {
        ResetProfile();
        RemoveCatalog();
    }

    void anIndexedShareAnswersDiskUsageFromTheCatalog() {
        const std::string share = "//127.0.0.1/public/";
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        {
            COptionsDlg dialog(&frame);
            dialog.SetCatalog(&frame.UserCatalog());
            dialog.show();
            CatalogPage& page = *dialog.CatalogTab();
            page.findChild<QLineEdit*>("placeAddressEdit")->setText("//127.0.0.1/public");
            page.findChild<QPushButton*>("addPlaceButton")->click();
            QTreeWidget& list = *page.PlaceList();
            QTRY_VERIFY_WITH_TIMEOUT(list.topLevelItemCount() == 1 &&
                                         list.topLevelItem(0)->text(CatalogPage::ReadColumn) !=
                                             "Never" &&
                                         !frame.UserCatalog().Busy(),
                                     PollWait);
            QTreeWidgetItem& row = *list.topLevelItem(0);
            QCOMPARE(row.text(CatalogPage::PlaceColumn), Q(share));
            QCOMPARE(row.text(CatalogPage::FilesColumn), QString("6"));
            QTRY_COMPARE_WITH_TIMEOUT(row.text(CatalogPage::StateColumn), QString("Live"),
                                      PollWait);
        }
        const std::shared_ptr<Catalog> catalog = frame.UserCatalog().Get();
        const auto shareFolder = catalog->Find(share);
        QVERIFY(shareFolder != nullptr);
        const int64_t oldest = frame.UserCatalog().Rows().front().state.totals.oldestRead;

        // The share's node in the tree, selected alone: the address leaves the server the
        // tree's caret and the share its row on the right.
        QVERIFY(GoTo(frame, "//127.0.0.1/public"));
        CLeftView& tree = *frame.LeftView();
        const QModelIndex shareItem = tree.FindChildByName("public", tree.currentIndex());
        QVERIFY(shareItem.isValid());
        tree.SelectAllVisible(false);
        tree.SetMultiState(shareItem, CMultiTree::SelectedBit | CMultiTree::CaretBit,
                           CMultiTree::SelectedBit);
        QCOMPARE(tree.NodeOf(tree.FirstSelectedItem())->path, share);

        // Held at its first folder, the run shows in the thread manager as answered from the
        // catalog as it was read, the share not being live.
        QString state;
        const auto measure = [&] {
            return RunShownInThreadManager(
                frame, gate,
                [&] {
                    frame.Action(command::DiskUsage)->trigger();
                    return true;
                },
                state);
        };
        QVERIFY(measure());
        QVERIFY2(state == CNodeDlg::CatalogText(oldest) ||
                     state == CNodeDlg::CatalogText(shareFolder->readAt),
                 qPrintable(state));
        QCOMPARE(frame.RunLister()->FoldersAnswered(), uint64_t{6});
        QCOMPARE(frame.RunLister()->FoldersRead(), uint64_t{0});
        const QStringList answered = ResultRows(frame);
        const RunSummary fromCatalog = frame.Engine().LastRun();
        QCOMPARE(fromCatalog.files, uint64_t{6});

        // The same run walked, once the share is no longer indexed.
        frame.UserCatalog().Remove(share);
        QVERIFY(QTest::qWaitFor([&] { return frame.UserCatalog().Rows().empty(); }, PollWait));
        QVERIFY(measure());
        QCOMPARE(state, QString("Searching"));
        QCOMPARE(frame.RunLister()->FoldersAnswered(), uint64_t{0});
        QCOMPARE(ResultRows(frame), answered);
        QCOMPARE(frame.Engine().LastRun().bytes, fromCatalog.bytes);
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::SambaCatalogTest)
#include "SambaCatalogTest.moc"
