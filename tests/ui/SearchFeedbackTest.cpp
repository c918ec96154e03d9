// What the search side of the main window tells the user: the end of a run with the places it
// could not read and the list of them, the thread manager following a run to its end, the
// Find Files dialog keeping its options and refusing unusable patterns, and Escape leaving the
// output panel alone outside it.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "search/FilePattern.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"
#include "support/TempTree.h"
#include "ui/CFindFilesDlg.h"
#include "ui/CNodeDlg.h"
#include "ui/SkippedPlacesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <cerrno>
#include <set>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// While it lives, file permissions apply to this process as to an unprivileged user: root's
// effective user (for every thread) becomes nobody's, and comes back at the end of the scope.
// Does nothing for a process that is not root.
class UnprivilegedScope {
public:
    // Only a root process changes anything. Other processes already have file permissions checked
    // against them, so `dropped_` stays false and `Unprivileged()` still reports true.
    UnprivilegedScope() {
        if (::geteuid() != 0)
            return;
        // The group is changed before the user, because once the effective user is no longer root,
        // changing the effective group is not permitted. `&&` skips `seteuid` if `setegid` fails,
        // and `dropped_` is true only when both calls succeed.
        dropped_ = ::setegid(NobodyId) == 0 && ::seteuid(NobodyId) == 0;
    }
    // The destructor tests the real user id, which stays 0 because only effective ids were
    // changed. It restores the effective user first so that `setegid(0)` is allowed again, the
    // reverse of the constructor's order. Failures are ignored, since a destructor has no way to
    // report them.
    ~UnprivilegedScope() {
        if (::getuid() == 0) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    // Copying is deleted so that one object alone restores the ids when it goes out of scope.
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
    // False only for a root process whose drop failed; the test skips in that case rather than run
    // as root, where mode-0 folders would still be readable.
    [[nodiscard]] bool Unprivileged() const { return dropped_ || ::geteuid() != 0; }

private:
    // Used as both the user id and the group id that root switches to.
    static constexpr uid_t NobodyId = 65534;
    // Set only in the constructor, and only when both ids were switched.
    bool dropped_ = false;
};

// The rows of the skipped-places list as "path|reason", sorted.
QStringList PlaceRows(const SkippedPlacesDialog& dialog) {
    // Column 0 holds the place and column 1 its reason.
    QStringList rows;
    for (int row = 0; row < dialog.PlaceList()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.PlaceList()->topLevelItem(row);
        rows.append(item->text(0) + "|" + item->text(1));
    }
    // Sorted so that the comparison does not depend on the order in which workers reported the
    // places.
    rows.sort();
    return rows;
}

// Column 1 of the thread manager list holds each start node's state. Rows keep their list order,
// one per start node, so the first entry belongs to the first selected folder.
QStringList StatusColumn(const QTreeWidget& list) {
    QStringList states;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        states.append(list.topLevelItem(row)->text(1));
    return states;
}

// A fresh `QSettings` is opened on each call, so it reads what the Find Files dialog actually
// wrote, newest first, up to 20 entries.
QStringList StoredPatterns() {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    return RecentList(*settings, "RecentFind", 20).NewestFirst();
}

} // namespace

// Each slot builds its own frame and dialogs; `init` resets the profile before every slot, so
// recent patterns start empty.
class SearchFeedbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without this, patterns stored by one slot would appear in `StoredPatterns` in the next.
    void init() { ResetProfile(); }

    // The same unreadable folders must be reported whether the run is a search or a disk-usage
    // measure.
    void runEndsWithWhatItCouldNotRead_data() {
        QTest::addColumn<bool>("diskUsage");
        QTest::newRow("search") << false;
        QTest::newRow("disk usage") << true;
    }
    // Only "s" is selected. It holds `open/a.txt` (one byte), `locked` and `open/shut`, both
    // created with mode 0, so one file is found and two folders fail. `fine` is outside the
    // selection until the second run.
    void runEndsWithWhatItCouldNotRead() {
        QFETCH(bool, diskUsage);
        TempTree tree;
        tree.Folder("s").Folder("s/open").File("s/open/a.txt", "1");
        tree.Folder("s/locked", 0).Folder("s/open/shut", 0);
        tree.Folder("fine").File("fine/b.txt", "2");
        CMainFrame frame;
        frame.show();
        SelectFolders(frame, {tree.Path("s")});
        frame.workerCount = 2;
        {
            // The scope covers only the run. It ends before the checks and before the tree is
            // removed, so clean-up runs with the original ids.
            UnprivilegedScope unprivileged;
            if (!unprivileged.Unprivileged())
                QSKIP("cannot act as an unprivileged user here");
            if (diskUsage) {
                frame.Action(command::DiskUsage)->trigger();
            } else {
                SearchRequest request;
                request.pattern = "*.txt";
                QVERIFY(frame.StartFind(request));
            }
            QVERIFY(WaitIdle(frame));
        }
        // "1 file, 1 B" is `a.txt` with its single byte. The 2 folders are `locked` and
        // `open/shut`.
        const QString message =
            diskUsage ? QStringLiteral("Disk usage complete \u2014 1 file, 1 B (2 folders could "
                                       "not be read)")
                      : QStringLiteral("Search complete \u2014 1 file found (2 folders could not "
                                       "be read)");
        // The message may arrive after the engine is idle, so it is polled rather than read once.
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(), message, PollWait);
        // `fine/b.txt` is not counted because `fine` was not selected for this run.
        QCOMPARE(frame.Engine().FilesReported(), uint64_t{1});

        // Both ways to the list lead to the same rows: each place with its reason.
        auto* link = frame.findChild<QLabel*>("skippedLink");
        QVERIFY(link->isVisible());
        QAction* fromPanel = frame.OutputBar()->SkippedPlacesAction();
        QVERIFY(frame.OutputBar()->ContextMenu()->actions().contains(fromPanel));
        QVERIFY(fromPanel->isEnabled());
        // Each place is listed as a folder path ending in a slash, with the permission error as
        // its reason.
        const QStringList expected{Q(tree.Path("s/locked/")) + "|Permission denied",
                                   Q(tree.Path("s/open/shut/")) + "|Permission denied"};
        // The click lands 8 pixels in from the left at mid-height, inside the link text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
        // The frame keeps this dialog; the panel's action below reopens the same object.
        SkippedPlacesDialog* dialog = frame.SkippedDialog();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QCOMPARE(PlaceRows(*dialog), expected);
        QCOMPARE(dialog->Summary(), QString("2 folders could not be read"));
        dialog->close();
        fromPanel->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(PlaceRows(*dialog), expected);

        // A run that reads everything ends plainly and empties the open list.
        frame.LeftView()->SetMultiState(frame.LeftView()->FirstSelectedItem(), 0,
                                        CMultiTree::SelectedBit);
        // The earlier selection was cleared just above, so only `fine` is searched and every
        // folder in it can be read.
        SelectFolders(frame, {tree.Path("fine")});
        SearchRequest request;
        request.pattern = "*.txt";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        QTRY_COMPARE_WITH_TIMEOUT(frame.MessageText(),
                                  QStringLiteral("Search complete \u2014 1 file found"), PollWait);
        // The clean run hides the link, disables the panel action and empties the dialog that is
        // still held, all at once.
        QVERIFY(!link->isVisible());
        QVERIFY(!fromPanel->isEnabled());
        QCOMPARE(dialog->PlaceList()->topLevelItemCount(), 0);
        QCOMPARE(dialog->Summary(), QString("Nothing was skipped."));
    }

    void countTextAndAShortenedList() {
        // One takes the singular "folder"; any other count takes "folders".
        QCOMPARE(SkippedPlacesDialog::CountText(1), QString("1 folder could not be read"));
        QCOMPARE(SkippedPlacesDialog::CountText(12), QString("12 folders could not be read"));
        SkippedPlacesDialog dialog;
        // The dialog words the reason itself, in the program's language.
        dialog.SetPlaces({{"//127.0.0.2/", "", ReasonOf(ECONNREFUSED, "//127.0.0.2/", 0)}}, 3);
        // The reason is built from `ECONNREFUSED` and the server address, then shown with the
        // address alone in the wording.
        QCOMPARE(PlaceRows(dialog), QStringList{"//127.0.0.2/|127.0.0.2 refused the connection"});
        // Three places are reported in total but only one is passed in, so the summary says how
        // many are listed.
        QCOMPARE(dialog.Summary(), QString("3 folders could not be read (the first 1 are listed)"));
    }

    // The thread manager opened on a run held in its first start node, then the run ends in
    // one of three ways; the rows show where each start node ended.
    void threadManagerShowsTheEnd_data() {
        // `ending` is one of "none", "pass" or "stop".
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("summary"); // how the summary line starts
        // 51 is every file under "big" plus the one in "small".
        QTest::newRow("runs to the end") << "none" << QStringList{"Done", "Done"}
                                         << QStringLiteral("Search complete \u2014 51 files found");
        QTest::newRow("first node passed")
            << "pass" << QStringList{"Passed", "Done"} << QStringLiteral("Search complete \u2014 ");
        QTest::newRow("stopped") << "stop" << QStringList{"Done", "Unsearched"}
                                 << QStringLiteral("Search stopped \u2014 ");
    }
    // The gate holds the run inside "big", so the first row reads "Searching" and "small" has not
    // started. The chosen ending is applied, then the gate is opened and the states are checked.
    void threadManagerShowsTheEnd() {
        QFETCH(QString, ending);
        QFETCH(QStringList, states);
        QFETCH(QString, summary);
        TempTree tree;
        ManyFolders(tree, "big", 50);
        tree.Folder("small").File("small/s.txt", "12");
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        // The gate is installed before the run starts, so the first start node is held until
        // `gate.Open()`.
        QVERIFY(StartHeldSearch(frame, gate, {tree.Path("big"), tree.Path("small")})); // in "big"

        CNodeDlg dialog(frame.Engine(), &frame);
        dialog.show();
        QTreeWidget* list = dialog.NodeList();
        QCOMPARE(StatusColumn(*list), (QStringList{"Searching", "Unsearched"}));
        QCOMPARE(dialog.Summary(), QString());
        // The worker's column shows its text whole.
        QVERIFY(!list->topLevelItem(0)->text(2).isEmpty());
        // The header section must be at least as wide as the text's size hint, otherwise the
        // worker text would be cut off.
        const int needed = list->sizeHintForIndex(list->model()->index(0, 2)).width();
        QVERIFY2(list->header()->sectionSize(2) >= needed,
                 qPrintable(QString("%1 < %2").arg(list->header()->sectionSize(2)).arg(needed)));

        // "pass" selects the held node and presses Pass. "stop" stops the whole run, leaving
        // "small" unsearched. "none" lets the run finish.
        if (ending == "pass") {
            list->topLevelItem(0)->setSelected(true);
            dialog.findChild<QPushButton*>("passButton")->click();
        } else if (ending == "stop") {
            frame.Action(command::StopFinding)->trigger();
        }
        // Opening the gate lets the held worker go on, so each ending can finish.
        gate.Open();
        QVERIFY(WaitIdle(frame));
        // The dialog's own refresh catches the end: nothing reads "Searching" any more.
        QTRY_COMPARE_WITH_TIMEOUT(StatusColumn(*list), states, PollWait);
        QCOMPARE(list->topLevelItem(0)->text(2), QString());
        QVERIFY(!dialog.findChild<QPushButton*>("passButton")->isEnabled());
        QVERIFY2(dialog.Summary().startsWith(summary), qPrintable(dialog.Summary()));
        // An explicit refresh must give the same states, so the final rows stay stable.
        dialog.RefreshRows();
        QCOMPARE(StatusColumn(*list), states);
    }

    void findFilesRefusesUnusablePatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regularExpression");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unbalanced parenthesis") << "(a" << true;
        // 4097 characters, one more than 4096.
        QTest::newRow("wildcards too long") << QString(4097, '[') << false;
        QTest::newRow("bracket cut off after '-'") << "[a-" << true;
        QTest::newRow("back-reference") << "(a)\\1" << true;
    }
    void findFilesRefusesUnusablePatterns() {
        QFETCH(QString, pattern);
        QFETCH(bool, regularExpression);
        {
            // This first dialog records "*.old", so the test can check that a refused pattern
            // leaves the stored list unchanged. It is deleted before the second dialog opens.
            auto* first = new CFindFilesDlg;
            first->PatternCombo()->setEditText("*.old");
            first->findChild<QPushButton*>("findButton")->click();
            delete first;
        }
        CFindFilesDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.PatternCombo()->setEditText(pattern);
        dialog.findChild<QCheckBox*>("regularExpression")->setChecked(regularExpression);
        dialog.findChild<QPushButton*>("findButton")->click();
        // A refused pattern keeps the dialog open and unanswered, with no pattern taken.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.findPattern.isEmpty());
        QVERIFY(!dialog.PatternError().isEmpty());
        auto* reasonLabel = dialog.findChild<QLabel*>("patternError");
        QVERIFY(reasonLabel->isVisible());
        // Every line of the reason shows, inside the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(
            reasonLabel->height() >= reasonLabel->heightForWidth(reasonLabel->width()), PollWait);
        QVERIFY(dialog.rect().contains(
            QRect(reasonLabel->mapTo(&dialog, QPoint(0, 0)), reasonLabel->size())));
        // An empty pattern is refused by the dialog itself, so only non-empty patterns are
        // compared with the compiler's reason.
        if (!pattern.isEmpty()) {
            // The reason is the one the search gives for the same pattern.
            FilePattern compiled;
            std::string reason;
            QVERIFY(
                !compiled.CompilePattern(pattern.toStdString(), regularExpression, false, reason));
            QVERIFY2(dialog.PatternError().contains(Q(reason)), qPrintable(dialog.PatternError()));
        }
        QCOMPARE(StoredPatterns(), QStringList{"*.old"});
        QCOMPARE(dialog.PatternCombo()->currentText(), pattern);

        // Corrected, the same dialog finds and records the pattern.
        dialog.PatternCombo()->setEditText("x.new");
        // Editing the text clears the previous error right away.
        QVERIFY(dialog.PatternError().isEmpty());
        // Return in the field acts like the Find button.
        QTest::keyClick(dialog.PatternCombo()->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.findPattern, QString("x.new"));
        QCOMPARE(StoredPatterns(), (QStringList{"x.new", "*.old"}));
    }

    void findFilesKeepsTypingAsTyped() {
        // Each earlier dialog records its pattern and is deleted at the end of its iteration,
        // leaving "*.log" as the newest.
        for (const char* text : {"*.txt", "*.log"}) {
            std::unique_ptr<CFindFilesDlg> earlier(new CFindFilesDlg);
            earlier->PatternCombo()->setEditText(text);
            earlier->findChild<QPushButton*>("findButton")->click();
        }
        CFindFilesDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* edit = dialog.PatternCombo()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, "*.t");
        QCOMPARE(edit->text(), QString("*.t"));
        // No selected text means no completion was inserted into the field and highlighted.
        QVERIFY(!edit->hasSelectedText());
        // Matching recent patterns are offered, not written into the field.
        QCompleter* completer = dialog.PatternCombo()->completer();
        QVERIFY(completer != nullptr);
        QCOMPARE(completer->completionMode(), QCompleter::PopupCompletion);
        completer->popup()->hide();

        // A listed pattern in other letter case stays as typed on Enter.
        edit->clear();
        QTest::keyClicks(edit, "*.TXT");
        completer->popup()->hide();
        QCOMPARE(edit->text(), QString("*.TXT"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.findPattern, QString("*.TXT"));
        // "*.TXT" is stored as a new entry alongside "*.txt", so patterns differing only in letter
        // case are kept apart.
        QCOMPARE(StoredPatterns(), (QStringList{"*.TXT", "*.log", "*.txt"}));
    }

    void findFromReopensWithTheLastOptions() {
        TempTree tree;
        tree.Folder("f").File("f/a.txt");
        // Returns the names of whichever of the three option boxes are checked, in a fixed order.
        const auto boxes = [](CFindFilesDlg& dialog) {
            QStringList checked;
            for (const char* name : {"regularExpression", "matchCase", "expandWhenFound"})
                if (dialog.findChild<QCheckBox*>(name)->isChecked())
                    checked.append(name);
            return checked;
        };
        QStringList seen;
        {
            CMainFrame frame;
            SelectFolders(frame, {tree.Path("f")});
            // The answer is registered before the action is triggered, so it runs when the dialog
            // opens.
            AnswerNextDialog<CFindFilesDlg>([&](CFindFilesDlg& dialog) {
                seen = boxes(dialog);
                dialog.PatternCombo()->setEditText("a\\.txt");
                dialog.findChild<QCheckBox*>("regularExpression")->setChecked(true);
                dialog.findChild<QCheckBox*>("expandWhenFound")->setChecked(true);
                dialog.findChild<QPushButton*>("findButton")->click();
            });
            frame.Action(command::FindFrom)->trigger();
            QCOMPARE(seen, QStringList{});
            QVERIFY(WaitIdle(frame));
            QCOMPARE(frame.Engine().FilesReported(), uint64_t{1});
            // The next opening waits until Find From is enabled again after the run.
            QTRY_VERIFY_WITH_TIMEOUT(frame.Action(command::FindFrom)->isEnabled(), PollWait);

            // Cancelling keeps what was last confirmed.
            for (int i = 0; i < 2; ++i) {
                seen.clear();
                AnswerNextDialog<CFindFilesDlg>([&](CFindFilesDlg& dialog) {
                    seen = boxes(dialog);
                    dialog.findChild<QCheckBox*>("matchCase")->setChecked(true);
                    // `matchCase` is ticked but the dialog is rejected. The second pass still sees
                    // only the confirmed two boxes, so a cancelled change is not kept.
                    dialog.reject();
                });
                frame.Action(command::FindFrom)->trigger();
                QCOMPARE(seen, (QStringList{"regularExpression", "expandWhenFound"}));
            }
        }
        // A new session starts cleared.
        CMainFrame frame;
        // A second frame in the same test opens with no box checked, even though the first frame
        // confirmed two.
        AnswerNextDialog<CFindFilesDlg>([&](CFindFilesDlg& dialog) {
            seen = boxes(dialog);
            dialog.reject();
        });
        frame.Action(command::FindFrom)->trigger();
        QCOMPARE(seen, QStringList{});
    }

    void escapeHidesTheOutputPanelOnlyFromInsideIt() {
        TempTree tree;
        tree.Folder("e");
        CMainFrame frame;
        SelectFolders(frame, {tree.Path("e")});
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        COutputBar* panel = frame.OutputBar();
        panel->show();
        QVERIFY(panel->isVisible());

        frame.LeftView()->setFocus();
        QTRY_VERIFY(frame.LeftView()->hasFocus());
        // Escape pressed outside the panel must leave it shown.
        QTest::keyClick(frame.LeftView(), Qt::Key_Escape);
        QVERIFY(panel->isVisible());

        panel->ResultTreeCtrl()->setFocus();
        QTRY_VERIFY(panel->ResultTreeCtrl()->hasFocus());
        // Escape from inside the results hides the panel and also unchecks its toggle action.
        QTest::keyClick(panel->ResultTreeCtrl(), Qt::Key_Escape);
        QVERIFY(panel->isHidden());
        QVERIFY(!frame.Action(command::OutputPanel)->isChecked());
    }
};

// `QTEST_MAIN` creates the application object and runs every slot.
QTEST_MAIN(SearchFeedbackTest)
#include "SearchFeedbackTest.moc"
