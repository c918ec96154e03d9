// Disk usage to look at: the Size column's share bars and the treemap window, after a real
// disk-usage run from the main window.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "frame/TreemapFrame.h"
#include "resources/Formatting.h"
#include "support/TempTree.h"
#include "views/ResultTreeModel.h"
#include "views/SizeShareDelegate.h"
#include "views/TreemapView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The result item of that name (names are unique in the fixtures).
ResultItemId ItemNamed(CMainFrame& frame, const std::string& name) {
    ResultItemId found;
    frame.Engine().Results().Visit([&](const ResultItemData& item, int) {
        if (item.name == name)
            found = item.id;
    });
    return found;
}

// A disk-usage run over a fixture of known sizes: du holds big.bin (60000 bytes), small.txt
// (10000) and sub, which holds mid.dat (30000) and x.dat (5000).
void RunDiskUsage(CMainFrame& frame, TempTree& tree) {
    tree.Folder("du").Folder("du/sub");
    tree.File("du/big.bin", std::string(60000, 'b')).File("du/small.txt", std::string(10000, 's'));
    tree.File("du/sub/mid.dat", std::string(30000, 'm'))
        .File("du/sub/x.dat", std::string(5000, 'x'));
    SelectFolders(frame, {tree.Path("du")});
    frame.Action(command::DiskUsage)->trigger();
    QVERIFY(WaitIdle(frame));
    frame.OutputBar()->Refresh();
}

TreemapView* OpenTreemap(CMainFrame& frame) {
    frame.Action(command::Treemap)->trigger();
    TreemapFrame* window = frame.Treemap();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window->View();
}

} // namespace

class TreemapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetProfile(); }

    void sizeColumnShowsEachItemsShareAsABar() {
        TempTree tree;
        CMainFrame frame;
        RunDiskUsage(frame, tree);
        ResultTreeModel& model = *frame.OutputBar()->Model();
        CTreeListCtrl& ctrl = *frame.OutputBar()->ResultTreeCtrl();
        QVERIFY(qobject_cast<SizeShareDelegate*>(ctrl.itemDelegateForColumn(1)) != nullptr);
        const auto share = [&](const std::string& name) {
            return model.RevealIndex(ItemNamed(frame, name))
                .siblingAtColumn(1)
                .data(ResultTreeModel::ShareRole);
        };
        // The top level against the sum of all of them; the rest against their parents.
        QCOMPARE(share("du").toDouble(), 1.0);
        QCOMPARE(share("big.bin").toDouble(), 60000.0 / 105000.0);
        QCOMPARE(share("mid.dat").toDouble(), 30000.0 / 35000.0);
        QVERIFY(!model.RevealIndex(ItemNamed(frame, "mid.dat"))
                     .data(ResultTreeModel::ShareRole)
                     .isValid()); // the Name column has none
        QCOMPARE(SizeShareDelegate::ShareText(0.42), QString("42.0 %"));
        // The column's text stays the size.
        QCOMPARE(
            model.RevealIndex(ItemNamed(frame, "big.bin")).siblingAtColumn(1).data().toString(),
            Q(FormatSize(60000)));

        // Painted: a bar fills the full share's row from the left and barely starts on a small
        // one. The column is made wide so that the bar's end is far from the texts.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.OutputBar()->ExpandAll();
        ctrl.setColumnWidth(1, 300);
        const QModelIndex whole = model.RevealIndex(ItemNamed(frame, "du")).siblingAtColumn(1);
        const QModelIndex small = model.RevealIndex(ItemNamed(frame, "x.dat")).siblingAtColumn(1);
        ctrl.scrollTo(small);
        const QImage shot = ctrl.viewport()->grab().toImage();
        const auto pixelAt = [&](const QModelIndex& cell, double fraction) {
            const QRect rect = ctrl.visualRect(cell);
            return shot.pixelColor(
                QPoint(rect.left() + int(rect.width() * fraction), rect.center().y()));
        };
        const QColor background = pixelAt(small, 0.6);
        QVERIFY(pixelAt(whole, 0.6) != background);
        QCOMPARE(pixelAt(small, 0.6), pixelAt(small, 0.7));
    }

    void clickingTheTreemapSelectsInThePanelAndBack() {
        TempTree tree;
        CMainFrame frame;
        RunDiskUsage(frame, tree);
        frame.show();
        TreemapView* view = OpenTreemap(frame);
        QVERIFY(view != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate(), PollWait);
        // The picture starts at the folder the run started from.
        const ResultItemId du = ItemNamed(frame, "du");
        QCOMPARE(view->ZoomRoot(), du);
        QVERIFY(frame.Treemap()->RootText().startsWith(Q(tree.Path("du"))));

        // A click on a file's rectangle makes it the panel's current item.
        const ResultItemId big = ItemNamed(frame, "big.bin");
        const QRect bigRect = view->ItemRect(big);
        QVERIFY(!bigRect.isEmpty());
        QCOMPARE(view->ItemAt(bigRect.center()), big);
        QTest::mouseClick(view, Qt::LeftButton, {}, bigRect.center());
        QCOMPARE(frame.OutputBar()->CurrentResult(), big);
        QCOMPARE(frame.OutputBar()->ResultTreeCtrl()->currentIndex().data().toString(),
                 QString("big.bin"));
        // The larger file has the larger rectangle.
        const QRect smallRect = view->ItemRect(ItemNamed(frame, "small.txt"));
        QVERIFY(bigRect.width() * bigRect.height() > 4 * smallRect.width() * smallRect.height());

        // Pointing tells path and size.
        // (QTest::mouseMove moves the cursor, which the offscreen platform does not follow.)
        QMouseEvent move(QEvent::MouseMove, QPointF(smallRect.center()),
                         QPointF(view->mapToGlobal(smallRect.center())), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        const QString smallSize = Q(FormatSize(10000));
        QCOMPARE(frame.Treemap()->HoverText(),
                 Q(tree.Path("du/small.txt")) + QString::fromUtf8("  \u2014  ") + smallSize);
        QCOMPARE(view->DescriptionAt(smallRect.center()),
                 Q(tree.Path("du/small.txt")) + "\n" + smallSize);

        // Selecting in the panel highlights in the treemap.
        const ResultItemId mid = ItemNamed(frame, "mid.dat");
        CTreeListCtrl& ctrl = *frame.OutputBar()->ResultTreeCtrl();
        ctrl.setCurrentIndex(frame.OutputBar()->Model()->RevealIndex(mid));
        QCOMPARE(view->Highlighted(), mid);
        const QRect midRect = view->ItemRect(mid);
        QVERIFY(!midRect.isEmpty());
        // The highlight is drawn on the picture: its outline differs from the file's colour.
        const QImage shot = view->grab().toImage();
        QVERIFY(shot.pixelColor(midRect.topLeft() + QPoint(1, midRect.height() / 2)) !=
                shot.pixelColor(midRect.center()));

        // A double click on a file in sub zooms into sub; Backspace back out.
        const ResultItemId sub = ItemNamed(frame, "sub");
        QTest::mouseDClick(view, Qt::LeftButton, {}, midRect.center());
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate() && view->ZoomRoot() == sub, PollWait);
        const QRect zoomed = view->ItemRect(mid);
        QVERIFY(zoomed.width() * zoomed.height() > 2 * midRect.width() * midRect.height());
        QVERIFY(frame.Treemap()->ZoomOutAction()->isEnabled());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate() && view->ZoomRoot() == du, PollWait);
        QVERIFY(!frame.Treemap()->ZoomOutAction()->isEnabled());
        QVERIFY(!view->ZoomOut()); // the top already
        // A double click on the zoom root's own frame zooms out too.
        view->ZoomTo(sub);
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate() && view->ZoomRoot() == sub, PollWait);
        QCOMPARE(view->ItemAt(QPoint(3, 3)), sub);
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate() && view->ZoomRoot() == du, PollWait);
    }

    void treemapFollowsTheResultTree() {
        TempTree tree;
        CMainFrame frame;
        frame.show();
        // Offered in the View menu and the panel's context menu.
        QAction* command = frame.Action(command::Treemap);
        QVERIFY(command != nullptr);
        bool inViewMenu = false;
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->text() == "&View")
                inViewMenu = menu->menu()->actions().contains(command);
        QVERIFY(inViewMenu);
        QAction* fromPanel = frame.OutputBar()->findChild<QAction*>("outputTreemapAction");
        QVERIFY(fromPanel != nullptr);
        QVERIFY(frame.OutputBar()->ContextMenu()->actions().contains(fromPanel));
        fromPanel->trigger();
        TreemapView* view = frame.Treemap() != nullptr ? frame.Treemap()->View() : nullptr;
        QVERIFY(view != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(frame.Treemap()));
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate(), PollWait);
        QCOMPARE(view->ItemAt(view->rect().center()), ResultTree::Root); // nothing yet

        // A run fills it without being asked; New empties it.
        RunDiskUsage(frame, tree);
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate(), PollWait);
        const ResultItemId big = ItemNamed(frame, "big.bin");
        QVERIFY(!view->ItemRect(big).isEmpty());
        frame.Action(command::New)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(view->UpToDate(), PollWait);
        QVERIFY(view->ItemRect(big).isEmpty());
        QCOMPARE(view->ZoomRoot(), ResultTree::Root);
    }
};

QTEST_MAIN(TreemapTest)
#include "TreemapTest.moc"
