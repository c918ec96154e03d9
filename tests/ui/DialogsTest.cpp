// The Find Files dialog's recent patterns and options, the Options dialog's ranges and what the
// login dialog says.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"
#include "ui/CFindFilesDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/LoginDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Tests the Find Files dialog's list of recent patterns and its three option boxes, the Options
// dialog's number boxes and their ranges, and the text the login dialog shows. Confirm builds a
// Find Files dialog, fills it and clicks one of its buttons. StoredPatterns then reads back what
// the dialog wrote to the profile: the "RecentFind" list, capped at 20, newest first. init resets
// the profile before every slot and data row, so each starts with no remembered patterns.
QStringList StoredPatterns() {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    return RecentList(*settings, "RecentFind", 20).NewestFirst();
}

// Opens the dialog, types text, checks the named boxes and confirms (or cancels).
CFindFilesDlg* Confirm(const QString& text, bool confirm = true, QStringList boxes = {}) {
    // The caller owns the returned dialog; it is never shown, so the click alone sets its result.
    auto* dialog = new CFindFilesDlg;
    dialog->PatternCombo()->setEditText(text);
    for (const QString& box : boxes)
        dialog->findChild<QCheckBox*>(box)->setChecked(true);
    // The button is looked up by object name: findButton confirms and cancelButton rejects.
    dialog->findChild<QPushButton*>(confirm ? "findButton" : "cancelButton")->click();
    return dialog;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetProfile(); }

    // A first refusal asks for a login; a refused password says whose it was and keeps the user.
    void loginDialogSaysWhatWasRefused_data() {
        QTest::addColumn<QString>("refusedUser");
        QTest::addColumn<QString>("why");
        // With no refused user, the wording is the one for a first refusal and the user box stays
        // empty.
        QTest::newRow("a guest") << QString() << "The server srv refused access. Log in as:";
        QTest::newRow("a password") << "alice"
                                    << "The server srv refused the password of alice. Log in as:";
    }
    void loginDialogSaysWhatWasRefused() {
        QFETCH(QString, refusedUser);
        QFETCH(QString, why);
        LoginRequest request;
        request.server = "srv";
        request.refusedUser = refusedUser.toStdString();
        // The label and boxes are filled on construction, so the dialog is checked without being
        // shown.
        const LoginDialog dialog(request, nullptr);
        QCOMPARE(dialog.findChild<QLabel*>("why")->text(), why);
        QCOMPARE(dialog.findChild<QLineEdit*>("user")->text(), refusedUser);
        QCOMPARE(dialog.findChild<QLineEdit*>("password")->text(), QString());
    }

    void findFilesStartsEmptyAndCleared() {
        CFindFilesDlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("Find Files"));
        QCOMPARE(dialog.PatternCombo()->count(), 0);
        QCOMPARE(dialog.PatternCombo()->currentText(), QString());
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked());
        // Exactly three boxes: regularExpression, matchCase and expandWhenFound, which the tests
        // below name.
        QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 3);
    }

    void findFilesRemembersPatterns_data() {
        // Confirmed in order; "!x" types x and cancels; "?" confirms an empty text, which the
        // dialog refuses.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expected"); // newest first
        QTest::newRow("one") << QStringList{"*.txt"} << QStringList{"*.txt"};
        // Entering "a" again moves it to the front instead of adding a second copy, giving a, b.
        QTest::newRow("moves to the top") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
        // Patterns differing only in case are kept apart; the newer "*.txt" comes first.
        QTest::newRow("case counts")
            << QStringList{"*.TXT", "*.txt"} << QStringList{"*.txt", "*.TXT"};
        QTest::newRow("an empty pattern is refused") << QStringList{"a", "?"} << QStringList{"a"};
        QTest::newRow("cancel keeps the list") << QStringList{"a", "!b"} << QStringList{"a"};
        QStringList many;
        QStringList newest;
        for (int i = 0; i < 21; ++i)
            many.append(QString("p%1").arg(i));
        for (int i = 20; i >= 1; --i)
            newest.append(QString("p%1").arg(i));
        // The 21 patterns p0 to p20 exceed the cap of 20, so p0, the oldest, is dropped and p20
        // down to p1 remain.
        QTest::newRow("limit 20 drops the oldest") << many << newest;
    }
    void findFilesRemembersPatterns() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        for (const QString& text : typed) {
            const bool cancel = text.startsWith('!');
            const bool empty = text == "?";
            // "!b" types "b" and clicks Cancel; "?" types nothing but still clicks Find.
            std::unique_ptr<CFindFilesDlg> dialog(Confirm(cancel  ? text.mid(1)
                                                          : empty ? QString()
                                                                  : text,
                                                          !cancel));
            // Both a cancel and an empty pattern leave the dialog Rejected, and neither reaches
            // the stored list.
            QCOMPARE(dialog->result(),
                     cancel || empty ? int(QDialog::Rejected) : int(QDialog::Accepted));
            // findPattern is only compared for accepted dialogs; a rejected one's value isn't
            // checked here.
            if (!cancel && !empty)
                QCOMPARE(dialog->findPattern, text);
        }
        QCOMPARE(StoredPatterns(), expected);
        // The next opening lists them newest first and shows the newest.
        CFindFilesDlg dialog;
        QStringList shown;
        for (int i = 0; i < dialog.PatternCombo()->count(); ++i)
            shown.append(dialog.PatternCombo()->itemText(i));
        QCOMPARE(shown, expected);
        QCOMPARE(dialog.PatternCombo()->currentText(), expected.front());
    }

    void findFilesOptionsAreReadAndStartAsGiven() {
        std::unique_ptr<CFindFilesDlg> first(
            Confirm("x*", true, {"regularExpression", "matchCase", "expandWhenFound"}));
        QVERIFY(first->useRegularExpression);
        QVERIFY(first->useMatchCase);
        QVERIFY(first->expandWhenFound);
        // The second dialog is built fresh, so only matchCase is set; the first dialog's choices
        // don't carry over.
        std::unique_ptr<CFindFilesDlg> second(Confirm("y*", true, {"matchCase"}));
        QVERIFY(!second->useRegularExpression);
        QVERIFY(second->useMatchCase);
        QVERIFY(!second->expandWhenFound);
        CFindFilesDlg third;
        for (QCheckBox* box : third.findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked());
        // The boxes start as the caller gives them (the frame passes the last ones used).
        CFindFilesDlg fourth(nullptr, {true, false, true});
        QVERIFY(fourth.findChild<QCheckBox*>("regularExpression")->isChecked());
        QVERIFY(!fourth.findChild<QCheckBox*>("matchCase")->isChecked());
        QVERIFY(fourth.findChild<QCheckBox*>("expandWhenFound")->isChecked());
    }

    void findFilesEnterConfirmsAndEscapeCancels() {
        {
            CFindFilesDlg dialog;
            dialog.show();
            // Key clicks only reach a shown, exposed window, so the test waits for exposure before
            // typing.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.PatternCombo()->lineEdit()->setText("*.log");
            QTest::keyClick(dialog.PatternCombo()->lineEdit(), Qt::Key_Return);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.findPattern, QString("*.log"));
        }
        CFindFilesDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.PatternCombo()->lineEdit()->setText("*.tmp");
        QTest::keyClick(dialog.PatternCombo()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.findPattern.isEmpty());
        // The pattern cancelled with Escape isn't stored; only the one confirmed with Enter is.
        QCOMPARE(StoredPatterns(), QStringList{"*.log"});
    }

    // The boxes keep to their ranges as the user types: a key that would leave the range is
    // refused, and a box left empty keeps its number.
    void optionsKeepTheirRanges_data() {
        QTest::addColumn<QString>("workerKeys");
        QTest::addColumn<QString>("timeoutKeys");
        // Keys that would push the value past the maximum are dropped one at a time. "51" gives 5
        // and then refuses 51, leaving 5. "121" gives 12. "999" gives 9. "1200" stops at 120. In
        // "-3x" and "a1b" only the digits stay. Empty rows type nothing, so OK keeps the starting
        // 5 and 30.
        QTest::addColumn<int>("workers"); // taken by OK
        QTest::addColumn<int>("timeout");
        QTest::newRow("in range") << "7"
                                  << "45" << 7 << 45;
        QTest::newRow("zero workers typed") << "0"
                                            << "0" << 0 << 0;
        QTest::newRow("upper bounds") << "50"
                                      << "120" << 50 << 120;
        QTest::newRow("51 workers") << "51"
                                    << "30" << 5 << 30;
        QTest::newRow("timeout 121") << "5"
                                     << "121" << 5 << 12;
        QTest::newRow("999 workers") << "999"
                                     << "1200" << 9 << 120;
        QTest::newRow("signs and letters") << "-3x"
                                           << "a1b" << 3 << 1;
        QTest::newRow("empty keeps the number") << ""
                                                << "" << 5 << 30;
    }
    void optionsKeepTheirRanges() {
        QFETCH(QString, workerKeys);
        QFETCH(QString, timeoutKeys);
        QFETCH(int, workers);
        QFETCH(int, timeout);
        COptionsDlg dialog;
        dialog.workerCount = 5;
        dialog.timeout = 30;
        // exec blocks in its own event loop, so the typing and the OK click are queued to run
        // inside it.
        QTimer::singleShot(0, &dialog, [&] {
            for (const auto& [box, keys] : {std::pair{dialog.WorkerEdit(), workerKeys},
                                            std::pair{dialog.TimeoutEdit(), timeoutKeys}}) {
                box->setFocus();
                // The box is cleared first so the keys build the value from nothing and don't
                // extend the starting number.
                box->Edit()->clear();
                QTest::keyClicks(box, keys);
            }
            dialog.findChild<QPushButton*>("okButton")->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.workerCount, workers);
        QCOMPARE(dialog.timeout, timeout);
        // The boxes show what was taken.
        QCOMPARE(dialog.WorkerEdit()->Edit()->text(), QString::number(workers));
        QCOMPARE(dialog.TimeoutEdit()->Edit()->text(), QString::number(timeout));
        // The workers range is 0 to 50 and the timeout range 0 to 120, matching the data rows'
        // bounds.
        QCOMPARE(dialog.WorkerEdit()->minimum(), 0);
        QCOMPARE(dialog.WorkerEdit()->maximum(), 50);
        QCOMPARE(dialog.TimeoutEdit()->minimum(), 0);
        QCOMPARE(dialog.TimeoutEdit()->maximum(), 120);
        QCOMPARE(dialog.nestingLimit, 1); // the bounds the caller gave, untouched
        QCOMPARE(dialog.listingLimit, 1);
        // Cancel takes nothing.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.WorkerEdit()->Edit()->setText("1");
            dialog.findChild<QPushButton*>("cancelButton")->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.workerCount, workers);
    }

    // The bounds on walks take any number of levels and entries from 1 to a billion.
    void optionsTakeTheBoundsOfWalks() {
        COptionsDlg dialog;
        // The starting limits are larger than what is typed, so the checks show the typed values
        // replacing them.
        dialog.nestingLimit = 100000;
        dialog.listingLimit = 1000000;
        QTimer::singleShot(0, &dialog, [&] {
            for (const auto& [box, keys] : {std::pair{dialog.NestingEdit(), QString("250")},
                                            std::pair{dialog.ListingEdit(), QString("5000")}}) {
                box->setFocus();
                box->Edit()->clear();
                QTest::keyClicks(box, keys);
            }
            dialog.findChild<QPushButton*>("okButton")->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.nestingLimit, 250);
        QCOMPARE(dialog.listingLimit, 5000);
        // Nesting goes up to COptionsDlg::MaxLimit, and the listing limit starts at 1, unlike the
        // 0 floor of the workers and timeout boxes.
        QCOMPARE(dialog.NestingEdit()->maximum(), COptionsDlg::MaxLimit);
        QCOMPARE(dialog.ListingEdit()->minimum(), 1);
    }

    void optionsArrowsAndDigits() {
        COptionsDlg dialog;
        UpDownEdit* workers = dialog.WorkerEdit();
        workers->Edit()->setText("1");
        // Typing 0 into the workers box is accepted, but stepping down from 1 leaves 1.
        workers->stepBy(-1);
        QCOMPARE(workers->Edit()->text(), QString("1")); // the arrows stop at 1
        workers->Edit()->setText("49");
        // 49 + 5 = 54 is clamped to the maximum, 50.
        workers->stepBy(5);
        QCOMPARE(workers->Edit()->text(), QString("50"));
        UpDownEdit* timeout = dialog.TimeoutEdit();
        timeout->Edit()->setText("1");
        // For the timeout, 1 - 3 = -2 is clamped to 0, so its arrows reach 0, unlike the workers
        // box.
        timeout->stepBy(-3);
        QCOMPARE(timeout->Edit()->text(), QString("0"));
        // Only digits can be typed.
        timeout->Edit()->clear();
        timeout->setFocus();
        // The letter and the minus sign are refused, so "1a-2" leaves "12".
        QTest::keyClicks(timeout, "1a-2");
        QCOMPARE(timeout->Edit()->text(), QString("12"));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
