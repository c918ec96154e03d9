// Browsing the test Samba server: a typed share address reaches both views, a share that
// refuses the guest asks for a login once and then lists, and a file found in a share shows in
// both views on a double click.
#include "LocalServers.h"
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CAddressBar.h"
#include "controls/CAddressCombo.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "platform/Credentials.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"
#include "views/CQuarrowView.h"

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTreeView>

using namespace quarrow;
using namespace quarrow::test;

class SambaBrowseTest : public QObject {
    Q_OBJECT

    QString state_ = qEnvironmentVariable("QUARROW_SAMBA_DIR");

    // The private share's login, from the fixture's credentials file.
    [[nodiscard]] bool FixtureLogin(Credentials& login) const {
        std::string reason;
        return ReadAuthenticationFile((state_ + "/credentials").toStdString(), login, reason);
    }
    // Counts the login dialogs the frame would open, answering each with no login.
    static void DeclineLogins(CMainFrame& frame, int& prompts) {
        frame.Session().SetLoginPrompt([&prompts](const LoginRequest&) {
            ++prompts;
            return std::optional<LoginReply>();
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running"); }
    void init() { ResetProfile(); }

    void typedShareAddressShowsBothViews() {
        CMainFrame frame;
        frame.show();
        int prompts = 0;
        DeclineLogins(frame, prompts);
        QVERIFY(GoTo(frame, R"(\\127.0.0.1\public\docs)"));
        CLeftView* left = frame.LeftView();
        QCOMPARE(left->currentIndex().data().toString(), QString("public"));
        QCOMPARE(SelectedRow(frame), QString("docs"));
        QCOMPARE(prompts, 0);
        // The typed server became an item under "All Network" in the tree as well.
        const QModelIndex network = left->FindChildByName("All Network", left->RootItem());
        QVERIFY(left->FindChildByName("127.0.0.1", network).isValid());
    }

    void aResultInAShareShowsInBothViews() {
        CMainFrame frame;
        frame.show();
        QVERIFY(GoTo(frame, R"(\\127.0.0.1\public\docs)"));
        CLeftView* left = frame.LeftView();
        const QModelIndex share = left->currentIndex();
        QCOMPARE(share.data().toString(), QString("public"));
        left->SetMultiState(share, CMultiTree::SelectedBit | CMultiTree::CaretBit,
                            CMultiTree::SelectedBit);
        SearchRequest request;
        request.pattern = "deep.txt";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        frame.OutputBar()->Refresh();
        ResultTreeModel& model = *frame.OutputBar()->Model();
        const QStringList rows = Rows(model);
        QVERIFY2(rows.size() >= 4 && rows.last().trimmed() == "deep.txt|4 KB| File",
                 qPrintable(rows.join('\n')));

        // The deepest row is the file: it shows in its folder, its row selected.
        QModelIndex file = model.index(0, 0, {});
        while (model.rowCount(file) > 0)
            file = model.index(0, 0, file);
        left->MakeCaret(left->RootItem());
        frame.LocateResult(model.IdOf(file));
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(left->currentIndex().data().toString(), QString("level 3"));
        QCOMPARE(left->currentIndex().parent().data().toString(), QString("level 2"));
        QCOMPARE(SelectedRow(frame), QString("deep.txt"));
    }

    void refusedShareAsksForALoginOnce() {
        Credentials login;
        QVERIFY(FixtureLogin(login));
        CMainFrame frame;
        frame.show();
        QStringList asked;
        frame.Session().SetLoginPrompt([&](const LoginRequest& request) {
            asked.append(QString::fromStdString(request.server));
            return std::optional<LoginReply>(LoginReply{login, false});
        });
        QVERIFY(GoTo(frame, "smb://127.0.0.1/private/reports"));
        QCOMPARE(asked, QStringList{"127.0.0.1"});
        QCOMPARE(frame.LeftView()->currentIndex().data().toString(), QString("private"));
        QCOMPARE(SelectedRow(frame), QString("reports"));
        QVERIFY(frame.Session().Logins().For("127.0.0.1").has_value());
    }

    // A login typed into the address is used for its server and never shown or stored: not in
    // the bar, the status bar or the recent addresses.
    void aLoginInTheTypedAddressIsUsedAndNeverShown() {
        Credentials login;
        QVERIFY(FixtureLogin(login));
        const QString password = QString::fromStdString(login.password);
        CMainFrame frame;
        frame.show();
        int prompts = 0;
        DeclineLogins(frame, prompts);
        QLineEdit* edit = frame.AddressBar()->Combo()->lineEdit();
        edit->setText(QString("//%1:%2@127.0.0.1/private/reports")
                          .arg(QString::fromStdString(login.user), password));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(prompts, 0);
        QCOMPARE(frame.LeftView()->currentIndex().data().toString(), QString("private"));
        QCOMPARE(SelectedRow(frame), QString("reports"));
        QVERIFY(!frame.AddressBar()->Text().contains(password));
        QVERIFY(!frame.MessageText().contains(password));
        const std::unique_ptr<QSettings> settings = OpenProfile();
        const QStringList recent =
            RecentList(*settings, "RecentPath", CAddressBar::RecentLimit).NewestFirst();
        QCOMPARE(recent, QStringList{"//127.0.0.1/private/reports"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    SambaBrowseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SambaBrowseTest.moc"
