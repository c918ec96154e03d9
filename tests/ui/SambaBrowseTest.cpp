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

    // However a share was reached (typed in any form, in other capitals, or listed by its
    // server), the server shows it once, with the comment the server gives it.
    void aShareReachedByAddressIsListedOnce_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("backslashes") << QStringList{R"(\\127.0.0.1\public)"};
        QTest::newRow("smb URL, then slashes")
            << QStringList{"smb://127.0.0.1/public/docs", "//127.0.0.1/public"};
        QTest::newRow("other capitals") << QStringList{"//127.0.0.1/PUBLIC/docs"};
        QTest::newRow("a hidden share beside")
            << QStringList{"//127.0.0.1/hidden$", "//127.0.0.1/public"};
    }
    void aShareReachedByAddressIsListedOnce() {
        QFETCH(QStringList, typed);
        CMainFrame frame;
        frame.show();
        int prompts = 0;
        DeclineLogins(frame, prompts);
        for (const QString& address : typed)
            QVERIFY2(GoTo(frame, address), qPrintable(address));
        CLeftView* left = frame.LeftView();
        const QModelIndex network = left->FindChildByName("All Network", left->RootItem());
        const QModelIndex server = left->FindChildByName("127.0.0.1", network);
        QVERIFY(server.isValid());
        QVERIFY(Refresh(*left, server));
        QStringList shares;
        for (int row = 0; row < left->model()->rowCount(server); ++row)
            shares.append(left->model()->index(row, 0, server).data().toString());
        QCOMPARE(shares.filter("public", Qt::CaseInsensitive), QStringList{"public"});
        QCOMPARE(shares.count("private"), 1);
        Click(*left, left->FindChildByName("public", server));
        QCOMPARE(frame.MessageText(), QString("public (Quarrow public test share)"));
        // The right list of the server, from the frame's own document, likewise; a server
        // without a comment shows its name alone.
        Click(*left, server);
        QCOMPARE(frame.MessageText(), QString("127.0.0.1"));
        QVERIFY(WaitUntilShown(frame));
        const QAbstractItemModel* list = frame.RightView()->DetailsView()->model();
        QStringList rows;
        for (int row = 0; row < list->rowCount(); ++row)
            rows.append(list->index(row, 0).data().toString());
        QCOMPARE(rows.filter("public", Qt::CaseInsensitive), QStringList{"public"});
    }

    // A port written after the server reaches that port, whatever port the program uses
    // otherwise; the server is one item of its own, named with its port.
    void aPortInTheAddressIsReached() {
        const QByteArray port = qgetenv("QUARROW_SMB_PORT");
        const LocalSocket refusing("127.0.0.1", false);
        qputenv("QUARROW_SMB_PORT", QByteArray::number(refusing.Port()));
        CMainFrame frame;
        qputenv("QUARROW_SMB_PORT", port);
        frame.show();
        const QString server = "127.0.0.1:" + QString::fromLatin1(port);
        QVERIFY(GoTo(frame, "//" + server + "/public/docs"));
        CLeftView* left = frame.LeftView();
        QCOMPARE(left->currentIndex().data().toString(), QString("public"));
        QCOMPARE(left->currentIndex().parent().data().toString(), server);
        QCOMPARE(SelectedRow(frame), QString("docs"));
        // The program's own port is refused: without the port, the server is not reached.
        QVERIFY(GoTo(frame, "//127.0.0.1/public"));
        QCOMPARE(frame.MessageText(),
                 QString("//127.0.0.1/public: 127.0.0.1 refused the connection"));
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
        while (!model.ChildRows(file).isEmpty())
            file = model.ChildRows(file).front();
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

    // A login the server refuses asks again, with the user kept and the password empty, as
    // often as the user tries; declining ends the attempt with the reason.
    void aRefusedLoginAsksAgainUntilRightOrDeclined_data() {
        QTest::addColumn<QStringList>("answers"); // "wrong", "right" or "cancel", in turn
        QTest::addColumn<bool>("listed");
        QTest::newRow("right at the third try") << QStringList{"wrong", "wrong", "right"} << true;
        QTest::newRow("declined after a wrong one") << QStringList{"wrong", "cancel"} << false;
        QTest::newRow("declined at once") << QStringList{"cancel"} << false;
    }
    void aRefusedLoginAsksAgainUntilRightOrDeclined() {
        QFETCH(QStringList, answers);
        QFETCH(bool, listed);
        Credentials login;
        QVERIFY(FixtureLogin(login));
        CMainFrame frame;
        frame.show();
        QList<LoginRequest> requests;
        frame.Session().SetLoginPrompt([&](const LoginRequest& request) {
            requests.append(request);
            const QString answer = answers.value(static_cast<int>(requests.size()) - 1, "cancel");
            if (answer == "cancel")
                return std::optional<LoginReply>();
            Credentials typed = login;
            if (answer == "wrong")
                typed.password = "not-" + login.password;
            return std::optional<LoginReply>(LoginReply{typed, false});
        });
        const QString address = "//127.0.0.1/private/reports";
        QVERIFY(GoTo(frame, address));
        QCOMPARE(requests.size(), answers.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests[i].server, std::string("127.0.0.1"));
            // The user refused is offered again; the password never is.
            QCOMPARE(requests[i].refusedUser, i == 0 ? std::string() : login.user);
        }
        if (listed) {
            QCOMPARE(SelectedRow(frame), QString("reports"));
        } else {
            QCOMPARE(frame.MessageText(), address + ": Permission denied");
        }
        QVERIFY(!frame.MessageText().contains(QString::fromStdString(login.password)));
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
