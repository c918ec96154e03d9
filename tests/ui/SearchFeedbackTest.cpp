// What the search side of the main window tells the user: the thread manager following a run
// to its end, and the Find Files dialog keeping its options and refusing unusable patterns.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "search/FilePattern.h"
#include "support/TempTree.h"
#include "ui/CFindFilesDlg.h"
#include "ui/CNodeDlg.h"
#include "ui/ProfileSettings.h"
#include "ui/RecentList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace quarrow;
using namespace quarrow::test;

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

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

QStringList StoredPatterns() {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    return RecentList(*settings, "RecentFind", 20).NewestFirst();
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

    void findFilesRefusesUnusablePatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regularExpression");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unbalanced parenthesis") << "(a" << true;
        QTest::newRow("open bracket in wildcards") << "[" << false;
        QTest::newRow("back-reference") << "(a)\\1" << true;
    }
    void findFilesRefusesUnusablePatterns() {
        QFETCH(QString, pattern);
        QFETCH(bool, regularExpression);
        {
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
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.findPattern.isEmpty());
        QVERIFY(!dialog.PatternError().isEmpty());
        QVERIFY(dialog.findChild<QLabel*>("patternError")->isVisible());
        if (!pattern.isEmpty()) {
            // The reason is the one the search gives for the same pattern.
            FilePattern compiled;
            std::string reason;
            QVERIFY(!compiled.Compile(
                ExpressionForPattern(pattern.toStdString(), regularExpression), false, reason));
            QVERIFY2(dialog.PatternError().contains(Q(reason)), qPrintable(dialog.PatternError()));
        }
        QCOMPARE(StoredPatterns(), QStringList{"*.old"});
        QCOMPARE(dialog.PatternCombo()->currentText(), pattern);

        // Corrected, the same dialog finds and records the pattern.
        dialog.PatternCombo()->setEditText("x.new");
        QVERIFY(dialog.PatternError().isEmpty());
        QTest::keyClick(dialog.PatternCombo()->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.findPattern, QString("x.new"));
        QCOMPARE(StoredPatterns(), (QStringList{"x.new", "*.old"}));
    }

    void findFilesKeepsTypingAsTyped() {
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
        QCOMPARE(StoredPatterns(), (QStringList{"*.TXT", "*.log", "*.txt"}));
    }

    void findFromReopensWithTheLastOptions() {
        TempTree tree;
        tree.Folder("f").File("f/a.txt");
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
            QTRY_VERIFY_WITH_TIMEOUT(frame.Action(command::FindFrom)->isEnabled(), 5000);

            // Cancelling keeps what was last confirmed.
            for (int i = 0; i < 2; ++i) {
                seen.clear();
                AnswerNextDialog<CFindFilesDlg>([&](CFindFilesDlg& dialog) {
                    seen = boxes(dialog);
                    dialog.findChild<QCheckBox*>("matchCase")->setChecked(true);
                    dialog.reject();
                });
                frame.Action(command::FindFrom)->trigger();
                QCOMPARE(seen, (QStringList{"regularExpression", "expandWhenFound"}));
            }
        }
        // A new session starts cleared.
        CMainFrame frame;
        AnswerNextDialog<CFindFilesDlg>([&](CFindFilesDlg& dialog) {
            seen = boxes(dialog);
            dialog.reject();
        });
        frame.Action(command::FindFrom)->trigger();
        QCOMPARE(seen, QStringList{});
    }
};

QTEST_MAIN(SearchFeedbackTest)
#include "SearchFeedbackTest.moc"
