// A first start (no settings) in English and in French: every column of the right list and of
// the output panel shows a typical row's texts whole, the size's share included, and large
// icons give a label two lines.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "support/TempTree.h"
#include "views/SizeShareDelegate.h"

#include <QHeaderView>
#include <QListView>
#include <QTreeView>

using namespace quarrow;
using namespace quarrow::test;

namespace {

CQuarrowApp& App() {
    return *static_cast<CQuarrowApp*>(QCoreApplication::instance());
}

// The cells of view's rows that the column widths cut, as "row/column: text" lines; a heading
// counts as a row.
QStringList CutCells(QTreeView& view) {
    QStringList cut;
    QHeaderView* header = view.header();
    for (int column = 0; column < header->count(); ++column) {
        if (header->sectionSizeHint(column) > header->sectionSize(column))
            cut.append(QString("heading %1: %2 > %3")
                           .arg(column)
                           .arg(header->sectionSizeHint(column))
                           .arg(header->sectionSize(column)));
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            const QModelIndex index = view.model()->index(row, column);
            // The first column also holds the row's indentation.
            const int room = header->sectionSize(column) -
                             (column == 0 && view.rootIsDecorated() ? view.indentation() : 0);
            if (view.sizeHintForIndex(index).width() > room)
                cut.append(QString("%1/%2: %3 (%4 > %5)")
                               .arg(row)
                               .arg(column)
                               .arg(index.data().toString())
                               .arg(view.sizeHintForIndex(index).width())
                               .arg(room));
        }
    }
    return cut;
}

} // namespace

class FirstStartTest : public QObject {
    Q_OBJECT

    TempTree tree_;

private Q_SLOTS:
    void initTestCase() {
        // A typical folder: a document of some megabytes written today, a photo, a subfolder.
        tree_.Folder("Documents").Folder("Documents/Archives 2025");
        tree_.File("Documents/Rapport annuel du service comptable 2025.pdf",
                   std::string(7312345, 'r'));
        tree_.File("Documents/IMG_20251214_183512.jpg", std::string(2456789, 'i'));
    }
    void cleanup() { App().Translations().Install(UiLanguage::English); }

    void columnsShowTypicalRowsWhole_data() {
        QTest::addColumn<bool>("french");
        QTest::newRow("English") << false;
        QTest::newRow("French") << true;
    }
    void columnsShowTypicalRowsWhole() {
        QFETCH(bool, french);
        qputenv("LANG", french ? "fr_FR.UTF-8" : "en_US.UTF-8");
        App().Translations().Install(french ? UiLanguage::French : UiLanguage::English);
        ResetProfile();
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // The output panel after a disk-usage run, with its rows opened.
        SelectFolders(frame, {tree_.Path("Documents")});
        frame.Action(command::DiskUsage)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return frame.Engine().SearchIdle(); }, PollWait));
        frame.PollSearch();
        frame.OutputBar()->Refresh();
        CTreeListCtrl* results = frame.OutputBar()->ResultTreeCtrl();
        results->ExpandAll();
        QStringList cut;
        const QFontMetrics metrics = results->fontMetrics();
        // The size column shows the share beside the size (see SizeShareDelegate).
        for (QModelIndex index = results->model()->index(0, 1); index.isValid();
             index = results->indexBelow(index)) {
            const QVariant share = index.data(ResultTreeModel::ShareRole);
            if (!share.isValid())
                continue;
            const int needed =
                metrics.horizontalAdvance(index.data().toString()) +
                metrics.horizontalAdvance(SizeShareDelegate::ShareText(share.toDouble())) +
                2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 8;
            if (needed > results->header()->sectionSize(1))
                cut.append("share beside " + index.data().toString());
        }
        // The three columns fill the panel's width, however wide the window opened.
        int filled = 0;
        for (int column = 0; column < 3; ++column)
            filled += results->header()->sectionSize(column);
        QVERIFY2(filled >= results->viewport()->width() - 2,
                 qPrintable(QString("%1 < %2").arg(filled).arg(results->viewport()->width())));
        const int type = results->header()->sectionSize(2);
        for (QModelIndex index = results->model()->index(0, 2); index.isValid();
             index = results->indexBelow(index))
            if (results->sizeHintForIndex(index).width() > type)
                cut.append("type " + index.data().toString());

        // The right list of the folder (a file's address shows its folder), where the name
        // takes the room the others leave.
        QVERIFY(GoTo(frame, Q(tree_.Path("Documents/IMG_20251214_183512.jpg"))));
        QTreeView* details = frame.RightView()->DetailsView();
        QCOMPARE(details->model()->rowCount(), 3);
        cut += CutCells(*details);
        int columns = 0;
        for (int column = 0; column < details->header()->count(); ++column)
            columns += details->header()->sectionSize(column);
        QVERIFY2(columns >= details->viewport()->width() - 2,
                 qPrintable(QString("%1 < %2").arg(columns).arg(details->viewport()->width())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

        // Large icons: the long name wraps onto a second line.
        frame.Action(command::LargeIcons)->trigger();
        QListView* icons = frame.RightView()->IconView();
        QVERIFY(QTest::qWaitFor([&] { return icons->isVisible(); }, PollWait));
        const QModelIndexList longName = icons->model()->match(
            icons->model()->index(0, 0), Qt::DisplayRole, "Rapport annuel", 1, Qt::MatchStartsWith);
        QCOMPARE(longName.size(), 1);
        QVERIFY2(icons->visualRect(longName.front()).height() >=
                     icons->iconSize().height() + 2 * icons->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(icons->visualRect(longName.front()).height())));
    }
};

int main(int argc, char** argv) {
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "en_US.UTF-8");
    CQuarrowApp app(argc, argv);
    FirstStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FirstStartTest.moc"
