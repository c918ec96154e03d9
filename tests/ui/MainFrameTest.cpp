// The main window: command enabling, the About box, the address bar's recent list, typed
// addresses shown in both views, and the settings it keeps.
#include "UiTestSupport.h"
#include "controls/CAddressBar.h"
#include "controls/CAddressCombo.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "platform/EngineLog.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"
#include "support/TempTree.h"
#include "ui/AboutDialog.h"
#include "ui/HelpDialog.h"
#include "views/CQuarrowView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <thread>

using namespace quarrow;
using namespace quarrow::test;

class MainFrameTest : public QObject {
    Q_OBJECT

    static QStringList Recent() {
        // Opens its own profile handle each time, so it reads what a window that has already been
        // destroyed stored; the limit of 10 only bounds what is read back.
        const std::unique_ptr<QSettings> settings = OpenProfile();
        return RecentList(*settings, "RecentPath", 10).NewestFirst();
    }

private Q_SLOTS:
    // Each test starts from an empty profile, so recent paths, panel sizes and frame settings
    // stored by one test never reach the next.
    void init() { ResetProfile(); }

    // A pure table of the enabling rule, checked without a window: each row gives a command, the
    // two frame flags, and the enabled and checked state StateOf must return for them.
    void commandStates_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("searchIdle");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        using namespace quarrow::command;
        QTest::newRow("find from when idle") << int(FindFrom) << false << true << true << false;
        QTest::newRow("find from while searching")
            << int(FindFrom) << true << false << false << false;
        QTest::newRow("stop when idle") << int(StopFinding) << false << true << false << false;
        // Neither searching nor idle stands for a disk usage run: Stop is enabled there, while the
        // idle row above has it disabled.
        QTest::newRow("stop during a disk usage run")
            << int(StopFinding) << false << false << true << false;
        QTest::newRow("manage threads when idle")
            << int(ManageThread) << false << true << false << false;
        QTest::newRow("manage threads while searching")
            << int(ManageThread) << true << false << true << false;
        QTest::newRow("disk usage while searching")
            << int(DiskUsage) << true << false << false << false;
        QTest::newRow("pause when idle") << int(PauseFinding) << false << true << false << false;
        // New stays enabled even while a search runs.
        QTest::newRow("new always") << int(New) << true << false << true << false;
        QTest::newRow("save with no results") << int(Save) << false << true << false << false;
        // Details is checked with default flags because it is the starting view mode; LineUp is
        // disabled in that mode, as the last row says.
        QTest::newRow("details is the current mode")
            << int(Details) << false << true << true << true;
        QTest::newRow("large icons is not") << int(LargeIcons) << false << true << true << false;
        QTest::newRow("line up in details") << int(LineUp) << false << true << false << false;
    }
    void commandStates() {
        QFETCH(int, command);
        QFETCH(bool, searching);
        QFETCH(bool, searchIdle);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        // Only the two flags are set; every other member stays as FrameFlags' default construction
        // leaves it, which the view-mode rows rely on.
        FrameFlags flags;
        flags.searching = searching;
        flags.searchIdle = searchIdle;
        // The extra parentheses keep the comma of the braced CommandState out of QCOMPARE's macro
        // arguments.
        QCOMPARE(StateOf(command, flags), (CommandState{enabled, checked}));
    }

    void actionsFollowTheFlags() {
        CMainFrame frame;
        // UpdateCommands applies the flag-derived states to the real actions; the checks below
        // read the actions themselves, not StateOf.
        frame.UpdateCommands();
        QVERIFY(frame.Action(command::FindFrom)->isEnabled());
        QVERIFY(!frame.Action(command::StopFinding)->isEnabled());
        QVERIFY(!frame.ContextAction(command::StopFinding)->isEnabled());
        QVERIFY(!frame.Action(command::Save)->isEnabled());
        QVERIFY(frame.Action(command::Details)->isChecked());
        // Triggering LargeIcons moves the check off Details and enables LineUp, the window-side
        // counterpart of the table's LineUp row.
        frame.Action(command::LargeIcons)->trigger();
        QVERIFY(frame.Action(command::LargeIcons)->isChecked());
        QVERIFY(!frame.Action(command::Details)->isChecked());
        QVERIFY(frame.Action(command::LineUp)->isEnabled());
        QCOMPARE(frame.Action(command::New)->text(), QString("&New\tCtlr+N"));
        QCOMPARE(frame.Action(command::FindFrom)->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(frame.Action(command::FindFrom)->statusTip(), QString("Find from a tree node"));
        // "Ready" is the status text of a fresh, idle window.
        QCOMPARE(frame.MessageText(), QString("Ready"));
    }

    void aboutBoxClosesWithEscapeAsWithOk() {
        AboutDialog box;
        QCOMPARE(box.windowTitle(), QString("About Quarrow"));
        // singleShot(0) queues the key press so it runs inside exec's modal loop; sent before
        // exec, it would reach a box not yet waiting. Escape must give Accepted, the same result
        // as OK.
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        // The same box is run a second time; its OK button is found by the object name "okButton".
        QTimer::singleShot(0, &box, [&box] {
            QTest::mouseClick(box.findChild<QWidget*>("okButton"), Qt::LeftButton);
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
    }

    // F1 opens the program's help beside the window; the "?" menu leads to it too.
    void f1OpensTheHelp() {
        CMainFrame frame;
        frame.show();
        // The window must be active for the F1 key press to reach its shortcut; the help window
        // does not exist until then.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QVERIFY(frame.Help() == nullptr);
        QTest::keyClick(&frame, Qt::Key_F1);
        QVERIFY(frame.Help() != nullptr);
        // The help window may become visible some event-loop turns after F1, hence the polling
        // check.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Help()->isVisible(), PollWait);
        // Not modal, so the main window keeps taking input beside it.
        QVERIFY(!frame.Help()->isModal());
        const QString text = frame.Help()->Text()->toPlainText();
        for (const char* topic : {"Find From", "Open Containing Folder", "man quarrow"})
            QVERIFY2(text.contains(topic), topic);
        QAction* help = frame.Action(command::HelpTopics);
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        // Looks through every top-level menu for the HelpTopics action, so the check holds
        // whatever title or position the "?" menu has.
        bool inMenu = false;
        for (QAction* menu : frame.menuBar()->actions())
            inMenu = inMenu || (menu->menu() != nullptr && menu->menu()->actions().contains(help));
        QVERIFY(inMenu);
    }

    void recentListRule() {
        const std::unique_ptr<QSettings> settings = OpenProfile();
        // A limit of 3, so the fourth distinct entry pushes out the oldest.
        RecentList list(*settings, "RecentPath", 3);
        for (const char* text : {"a", "b", "c"})
            list.Add(text);
        QCOMPARE(list.NewestFirst(), (QStringList{"c", "b", "a"}));
        list.Add("a"); // moves to the newest place, no second copy
        QCOMPARE(list.NewestFirst(), (QStringList{"a", "c", "b"}));
        list.Add("A"); // letter case counts; the oldest goes
        QCOMPARE(list.NewestFirst(), (QStringList{"A", "a", "c"}));
        // An empty string is kept as an entry like any other.
        list.Add("");
        QCOMPARE(list.NewestFirst(), (QStringList{"", "A", "a"}));
        // A count above the limit is never trimmed: the oldest still goes, the count stays.
        settings->setValue("RecentPath/NumRecent", 5);
        settings->setValue("RecentPath/Recent3", "d");
        settings->setValue("RecentPath/Recent4", "e");
        list.Add("f");
        QCOMPARE(settings->value("RecentPath/NumRecent").toInt(), 5);
        QCOMPARE(list.NewestFirst(), (QStringList{"f", "e", "d", "", "A"}));
    }

    // An address joins the recent list and the box's list once it was reached; the next start
    // shows it first.
    void enterStoresAReachedAddressAndTheListShowsItNextTime() {
        TempTree tree;
        {
            CMainFrame frame;
            QCOMPARE(frame.AddressBar()->Combo()->count(), 0);
            QLineEdit* edit = frame.AddressBar()->Combo()->lineEdit();
            edit->setText(QString::fromStdString(tree.Root()));
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(WaitUntilShown(frame));
            // A path that does not exist: Enter on it must not add an entry, so the box still
            // holds one item afterwards.
            edit->setText(QString::fromStdString(tree.Path("nowhere")));
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(WaitUntilShown(frame));
            QCOMPARE(frame.AddressBar()->Combo()->count(), 1);
            QCOMPARE(frame.AddressBar()->Combo()->itemText(0), QString::fromStdString(tree.Root()));
        }
        // Read after the first window is gone: only the reached root was stored.
        QCOMPARE(Recent(), QStringList{QString::fromStdString(tree.Root())});
        CMainFrame frame;
        QCOMPARE(frame.AddressBar()->Combo()->count(), 1);
        // At the next start the newest entry is also the address bar's text.
        QCOMPARE(frame.AddressBar()->Text(), QString::fromStdString(tree.Root()));
    }

    void engineMessagesReachTheStatusBarAndTheLog() {
        CMainFrame frame;
        frame.show();
        QVERIFY(WaitUntilShown(frame));
        // The engine logs from its own threads; the window shows the message on its own.
        QTest::ignoreMessage(QtWarningMsg, "127.0.0.9 did not answer within 5 s");
        // Logged from another thread and joined before checking, so the text has to reach the
        // window's thread through its event loop, which the polling compare keeps turning.
        std::thread worker([] { LogMessage("127.0.0.9 did not answer within 5 s"); });
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QString("127.0.0.9 did not answer within 5 s"), PollWait);
    }

    // A menu's prompt shows over a failure and leaves it readable when it ends.
    void promptsLeaveTheMessageStanding() {
        CMainFrame frame;
        // The failure text stands in the status bar before any prompt shows.
        frame.SetMessageText("nowhere: No such folder");
        QStatusTipEvent prompt(frame.Action(command::FindFrom)->statusTip());
        QCoreApplication::sendEvent(&frame, &prompt);
        QCOMPARE(frame.MessageText(), QString("Find from a tree node"));
        // An empty status tip marks the end of the prompt; the window then puts the earlier
        // failure back instead of leaving the bar blank.
        QStatusTipEvent ended{QString()};
        QCoreApplication::sendEvent(&frame, &ended);
        QCOMPARE(frame.MessageText(), QString("nowhere: No such folder"));
    }

    void typedAddressShowsBothViews() {
        TempTree tree;
        tree.Folder("one").Folder("one/two").Folder("one/two/three").Folder("one/two/other");
        CMainFrame frame;
        frame.show();
        // Going to a path three levels down puts the tree caret on its parent "two", selects the
        // row "three" in the right list, and shows the parent with a trailing slash in the address
        // bar and title.
        QVERIFY(GoTo(frame, QString::fromStdString(tree.Path("one/two/three"))));
        CLeftView* left = frame.LeftView();
        QCOMPARE(left->currentIndex().data().toString(), QString("two"));
        QVERIFY(left->IsItemSelected(left->currentIndex()));
        QCOMPARE(SelectedRow(frame), QString("three"));
        QCOMPARE(frame.AddressBar()->Text(), QString::fromStdString(tree.Path("one/two/")));
        QCOMPARE(frame.windowTitle(), QString::fromStdString(tree.Path("one/two/")) + " - Quarrow");

        // A missing deepest folder: the views stay, the status bar says why.
        QVERIFY(GoTo(frame, QString::fromStdString(tree.Path("one/two/missing"))));
        QCOMPARE(left->currentIndex().data().toString(), QString("two"));
        QCOMPARE(SelectedRow(frame), QString("three"));
        QCOMPARE(frame.MessageText(),
                 QString::fromStdString(tree.Path("one/two/missing")) + ": No such folder");
    }

    void doubleClickedFolderMovesTheTree() {
        TempTree tree;
        tree.Folder("one").Folder("one/two");
        CMainFrame frame;
        frame.show();
        // The target folder ends up as the selected row of its parent's list; OpenSelectedRow
        // opens it as a double click would, moving the tree caret to "one", whose only child "two"
        // makes one row.
        QVERIFY(GoTo(frame, QString::fromStdString(tree.Path("one"))));
        QCOMPARE(SelectedRow(frame), QString("one"));
        frame.RightView()->OpenSelectedRow();
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(frame.LeftView()->currentIndex().data().toString(), QString("one"));
        QCOMPARE(frame.RightView()->ListModel().RowCount(), 1);
        QCOMPARE(frame.MessageText(), QString("one"));
    }

    // Enter on a folder row opens it as a double click does; Backspace and Alt+Up in either
    // view go up one level.
    void enterOpensAndBackspaceOrAltUpGoUp() {
        TempTree tree;
        tree.Folder("one").Folder("one/two").Folder("one/two/three");
        CMainFrame frame;
        frame.show();
        // After this GoTo the caret is on "one" and "two" is the selected row; Return in the
        // details list opens that row.
        QVERIFY(GoTo(frame, QString::fromStdString(tree.Path("one/two"))));
        CLeftView* left = frame.LeftView();
        QCOMPARE(left->currentIndex().data().toString(), QString("one"));
        QTreeView* list = frame.RightView()->DetailsView();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left->currentIndex().data().toString(), QString("two"));
        QCOMPARE(frame.RightView()->ListModel().RowCount(), 1);

        // Backspace in the list goes back to "one"; Alt+Up in the tree then reaches the temporary
        // root, labelled by its last path segment, and Alt+Up in the list goes one level higher,
        // labelled by the segment before it.
        QTest::keyClick(list, Qt::Key_Backspace);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left->currentIndex().data().toString(), QString("one"));
        QTest::keyClick(left, Qt::Key_Up, Qt::AltModifier);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left->currentIndex().data().toString(),
                 QString::fromStdString(tree.Root()).section('/', -1));
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        QVERIFY(WaitUntilShown(frame));
        const QString above = QString::fromStdString(tree.Root()).section('/', -2, -2);
        QCOMPARE(left->currentIndex().data().toString(), above);
    }

    void launchExplorerUsesTheLastContextItem() {
        TempTree tree;
        tree.Folder("one").Folder("one/two");
        CMainFrame frame;
        frame.show();
        QList<QUrl> opened;
        // The opener records each URL and returns false, so nothing is opened and the window takes
        // its failure path.
        frame.Session().SetUrlOpener([&](const QUrl& url) {
            opened.append(url);
            return false;
        });
        // With no context menu opened yet there is no context item, so the action opens nothing.
        frame.Action(command::LaunchExplorer)->trigger(); // no context menu yet
        QVERIFY(opened.isEmpty());
        QVERIFY(GoTo(frame, QString::fromStdString(tree.Path("one/two"))));
        CLeftView* left = frame.LeftView();
        // Right-clicking the caret's label makes "one" the context item; clicking the root
        // afterwards moves only the caret, and the action still opens "one/".
        QTest::mouseClick(left->viewport(), Qt::RightButton, {},
                          OnLabel(*left, left->currentIndex()));
        left->ContextMenu()->close();
        Click(*left, left->RootItem()); // the caret moves on; the context item stays
        frame.Action(command::LaunchExplorer)->trigger();
        QCOMPARE(opened,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(tree.Path("one/")))});
        QVERIFY(frame.MessageText().contains("could not open")); // said when it fails
    }

    // The docked panel comes back at the height the user left it.
    void outputPanelKeepsItsHeight() {
        // The docked height in pixels set in the first window and expected back in the second.
        constexpr int height = 260;
        {
            CMainFrame frame;
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // The resize reaches the panel's geometry only once the layout has run, hence the
            // polling compare; the first window is closed and destroyed before the second is
            // built, which must restore the height from the profile alone.
            frame.resizeDocks({frame.OutputBar()}, {height}, Qt::Vertical);
            QTRY_COMPARE_WITH_TIMEOUT(frame.OutputBar()->height(), height, PollWait);
            frame.close();
        }
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE_WITH_TIMEOUT(frame.OutputBar()->height(), height, PollWait);
    }

    void frameSettingsRoundTrip() {
        {
            const std::unique_ptr<QSettings> settings = OpenProfile();
            // Seeded before any window is built. The four numbers are read back below as left,
            // top, right and bottom.
            settings->setValue("UI/OutputFloatingPos", "10 20 310 220");
            settings->setValue("UI/OutputMode", 2);
            settings->setValue("UI/OutputVisibility", 0);
            settings->setValue("UI/SearchThreadNumber", 8);
            // The floating panel's size is kept with the panel's own sizes.
            settings->setValue("Output-SCBar-123/sizeFloatCX", 300);
            settings->setValue("Output-SCBar-123/sizeFloatCY", 200);
        }
        {
            CMainFrame frame;
            // The splitter width and search timeout are not seeded, so 200 and 30 are the window's
            // defaults; the worker count 8 comes from SearchThreadNumber.
            QCOMPARE(frame.columnSplitterWidth, 200);
            QCOMPARE(frame.searchTimeout, 30);
            QCOMPARE(frame.workerCount, 8);
            // Shown and exposed so the window has real geometry; by the end of the scope it has
            // written the settings that are read back below.
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
        }
        const std::unique_ptr<QSettings> settings = OpenProfile();
        // The panel's window rectangle: where it was put, its frame around the stored size.
        const QStringList floating = settings->value("UI/OutputFloatingPos").toString().split(' ');
        QCOMPARE(floating.size(), 4);
        QCOMPARE(floating.mid(0, 2), (QStringList{"10", "20"}));
        // The right edge minus the left of 10 must be the stored width 300 plus a frame under 20
        // pixels; the bottom minus 20 allows the 200 height plus up to 39 pixels.
        QVERIFY(floating[2].toInt() - 10 >= 300 && floating[2].toInt() - 10 < 320);
        QVERIFY(floating[3].toInt() - 20 >= 200 && floating[3].toInt() - 20 < 240);
        QCOMPARE(settings->value("UI/OutputMode").toInt(), 2);
        QCOMPARE(settings->value("UI/OutputVisibility").toInt(), 0);
        QCOMPARE(settings->value("UI/SearchThreadNumber").toInt(), 8);
        // SearchTimeout was never seeded yet reads back as 30: the window stores its defaults as
        // well as what it loaded.
        QCOMPARE(settings->value("UI/SearchTimeout").toInt(), 30);
        QCOMPARE(settings->value("UI/WindowPos").toString().split(' ').size(), 4);
    }
};

// The QApplication exists before the test object because every test builds widgets; the
// application identity is set before any test runs.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    MainFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFrameTest.moc"
