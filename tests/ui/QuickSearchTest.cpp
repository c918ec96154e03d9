// The tool bar's search field: it lists what the catalog's names hold as the user types, says
// why a pattern cannot be used without a dialog, and Enter runs the whole search of the indexed
// places into the Output panel.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogStore.h"
#include "controls/QuickSearchBar.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "support/TempTree.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <ctime>

using namespace quarrow;
using namespace quarrow::test;

class QuickSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        ResetProfile();
        cache_ = std::make_unique<TempTree>();
        tree_ = std::make_unique<TempTree>();
        tree_->Folder("place").Folder("place/sub");
        tree_->File("place/alpha.c", "aa").File("place/beta.h").File("place/sub/gamma.c", "g");
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache_->Root()));
        // The catalog holds the place as a walk leaves it: a folder's listing, sub-folders and
        // files.
        const std::string place = tree_->Path("place") + "/";
        CatalogStore::OpenResult opened =
            CatalogStore::Open(CatalogStore::DefaultFile(), Catalog::DefaultMaxBytes);
        QVERIFY(opened.store);
        const int64_t now = std::time(nullptr);
        QVERIFY(opened.store->AddPlace(place, now));
        std::vector<CatalogFolder> folders(2);
        folders[0].path = place;
        folders[0].entries = {{.name = "sub", .attributes = AttrDirectory},
                              {.name = "alpha.c", .size = 2},
                              {.name = "beta.h"}};
        folders[1].path = place + "sub/";
        folders[1].entries = {{.name = "gamma.c", .size = 1}};
        for (CatalogFolder& folder : folders)
            folder.readAt = now;
        QCOMPARE(opened.store->WriteFolders(folders), CatalogStore::WriteOutcome::Written);
    }
    void cleanup() { qunsetenv("XDG_CACHE_HOME"); }

    void typingListsTheMatchesOfTheIndexedPlaces() {
        CMainFrame frame;
        frame.show();
        QuickSearchBar& bar = *frame.QuickSearch();
        // Its shortcut is taken by no menu item, and brings the keyboard to the field.
        for (QAction* action : frame.findChildren<QAction*>())
            QVERIFY2(action->shortcut() != QKeySequence(QStringLiteral("Ctrl+K")),
                     qPrintable(action->text()));
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(bar.Field()->hasFocus());

        QTest::keyClicks(bar.Field(), "*.c");
        // A one-worker walk's order: the sub-folder's files before the folder's own.
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar), (QStringList{"gamma.c", "alpha.c"}), PollWait);
        QCOMPARE(bar.Results()->topLevelItem(0)->text(1), Q(tree_->Path("place/sub") + "/"));
        QCOMPARE(bar.Summary()->text(), QStringLiteral("Files found: 2"));
        QVERIFY(bar.Popup()->isVisible());
        // Each keystroke searches again.
        QTest::keyClick(bar.Field(), Qt::Key_Backspace);
        QTest::keyClicks(bar.Field(), "h");
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar), QStringList{"beta.h"}, PollWait);
        QTest::keyClicks(bar.Field(), "x");
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar), QStringList{}, PollWait);
        QTRY_COMPARE(bar.Summary()->text(), QStringLiteral("Files found: 0"));
        // Text without wildcards is looked for anywhere in the names.
        bar.Field()->clear();
        QTest::keyClicks(bar.Field(), "MM");
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar), QStringList{"gamma.c"}, PollWait);
        QCOMPARE(bar.Pattern(), QStringLiteral("*MM*"));
    }

    void anInvalidExpressionSaysWhyWithoutADialog() {
        CMainFrame frame;
        frame.show();
        QuickSearchBar& bar = *frame.QuickSearch();
        bar.ExpressionButton()->click();
        QTest::keyClicks(bar.Field(), "a(");
        QTRY_VERIFY_WITH_TIMEOUT(bar.Summary()->text().contains("cannot be used"), PollWait);
        QVERIFY(bar.Summary()->text().contains("missing )"));
        QCOMPARE(bar.Results()->topLevelItemCount(), 0);
        // Enter starts no run and opens no dialog: the reason stays under the field.
        QTest::keyClick(bar.Field(), Qt::Key_Return);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(frame.Engine().SearchIdle());
        QVERIFY(bar.Summary()->text().contains("cannot be used"));
        // Mended, it lists again.
        QTest::keyClick(bar.Field(), Qt::Key_Backspace);
        QTest::keyClicks(bar.Field(), "\\.c$");
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar), (QStringList{"gamma.c", "alpha.c"}), PollWait);
    }

    void enterRunsTheWholeSearchIntoTheOutputPanel() {
        CMainFrame frame;
        frame.show();
        QuickSearchBar& bar = *frame.QuickSearch();
        QTest::keyClicks(bar.Field(), ".c");
        QTRY_COMPARE_WITH_TIMEOUT(Names(bar).size(), 2, PollWait);
        QTest::keyClick(bar.Field(), Qt::Key_Return);
        QVERIFY(!bar.Popup()->isVisible());
        QVERIFY(WaitIdle(frame));
        QVERIFY(!frame.OutputBar()->isHidden());
        frame.OutputBar()->Refresh();
        const QStringList rows = Rows(*frame.OutputBar()->Model());
        QVERIFY2(rows.join('\n').contains("alpha.c|2 B| File"), qPrintable(rows.join('\n')));
        QVERIFY2(rows.join('\n').contains("gamma.c|1 B| File"), qPrintable(rows.join('\n')));
        QVERIFY(!rows.join('\n').contains("beta.h"));
    }

private:
    static QStringList Names(const QuickSearchBar& bar) {
        QStringList names;
        for (int i = 0; i < bar.Results()->topLevelItemCount(); ++i)
            names << bar.Results()->topLevelItem(i)->text(0);
        return names;
    }

    std::unique_ptr<TempTree> cache_;
    std::unique_ptr<TempTree> tree_;
};

QTEST_MAIN(QuickSearchTest)
#include "QuickSearchTest.moc"
