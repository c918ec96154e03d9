// Logins kept in the desktop's keyring, against a real Secret Service (gnome-keyring-daemon on
// a private session bus, started by with-keyring.sh) and the test Samba server: a login kept in
// one object is read back by a fresh one as a later session would, a kept login opens the
// private share without the dialog, and a refused one asks again and is replaced or forgotten.
#include "LocalServers.h"
#include "LoginDialogDriver.h"
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "session/DesktopSession.h"
#include "session/KeyringLogins.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

using namespace quarrow;
using namespace quarrow::test;

namespace {

constexpr const char* Server = "127.0.0.1";
constexpr const char* Share = "smb://127.0.0.1/private/reports";

// Whether a file under the settings folder holds text.
bool SettingsHold(const QString& text) {
    QDirIterator files(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

// Every message logged while it exists, passed on to the handler before it as well.
class LogCapture {
public:
    LogCapture() {
        captured().clear();
        previous() = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                captured().append(text);
                previous()(type, context, text);
            });
    }
    ~LogCapture() { qInstallMessageHandler(previous()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] bool Holds(const std::string& text) const {
        return captured().join('\n').contains(QString::fromStdString(text));
    }

private:
    static QStringList& captured() {
        static QStringList messages;
        return messages;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

// The password a fresh object reads for server (as a later session would); empty for none.
QString KeptPassword(const std::string& server) {
    KeyringLogins later;
    const std::optional<Credentials> login = later.Read(server);
    return login ? QString::fromStdString(login->password) : QString();
}

} // namespace

class KeyringTest : public QObject {
    Q_OBJECT

    QString state_ = qEnvironmentVariable("QUARROW_SAMBA_DIR");
    Credentials login_; // the private share's, from the fixture

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running");
        std::string reason;
        QVERIFY2(ReadAuthenticationFile((state_ + "/credentials").toStdString(), login_, reason),
                 reason.c_str());
        KeyringLogins keyring;
        QVERIFY2(keyring.Usable(), qPrintable("no Secret Service: " + keyring.Problem()));
    }
    void init() {
        ResetProfile();
        KeyringLogins keyring;
        QVERIFY(keyring.Remove(Server));
    }

    void aKeptLoginIsReadBackByALaterObject() {
        const Credentials kept{"Jürgen", "WORKGROUP", "pa\"ss\\wörd} {x"};
        {
            KeyringLogins keyring;
            QVERIFY(keyring.Write("FileServer.Example", kept));
        }
        KeyringLogins later;
        for (const char* name : {"fileserver.example", "FILESERVER.EXAMPLE"}) {
            const std::optional<Credentials> read = later.Read(name);
            QVERIFY2(read.has_value(), name);
            QCOMPARE(read->user, kept.user);
            QCOMPARE(read->domain, kept.domain);
            QCOMPARE(read->password, kept.password);
        }
        QVERIFY(!later.Read("fileserver").has_value());
        QVERIFY(later.Problem().isEmpty());

        // The entry is the Secret Service's, named by the service and the server; the
        // settings never see the password.
        QProcess lookup;
        lookup.start("secret-tool", {"lookup", "server", "Quarrow", "user", "fileserver.example"});
        QVERIFY(lookup.waitForFinished(PollWait));
        QVERIFY(lookup.readAllStandardOutput().contains("wörd"));
        QVERIFY(!SettingsHold("wörd"));

        QVERIFY(later.Remove("FILESERVER.example"));
        QVERIFY(!KeyringLogins().Read("fileserver.example").has_value());
    }

    // Another program's entry under the same name is no login: it is ignored, not used.
    void anEntryThatIsNoLoginIsIgnored() {
        QProcess store;
        store.start("secret-tool", {"store", "--label=other", "server", "Quarrow", "user",
                                    "odd.example", "type", "plaintext"});
        QVERIFY(store.waitForStarted(PollWait));
        store.write("just a password");
        store.closeWriteChannel();
        QVERIFY(store.waitForFinished(PollWait) && store.exitCode() == 0);
        KeyringLogins keyring;
        QVERIFY(!keyring.Read("odd.example").has_value());
        QVERIFY(keyring.Usable());
        QVERIFY(keyring.Remove("odd.example"));
    }

    void aKeptLoginOpensTheShareWithoutTheDialog() {
        QVERIFY(KeyringLogins().Write(Server, login_));
        CMainFrame frame;
        frame.show();
        int prompts = 0;
        frame.Session().SetLoginPrompt([&prompts](const LoginRequest&) {
            ++prompts;
            return std::optional<LoginReply>();
        });
        QVERIFY(GoTo(frame, Share));
        QCOMPARE(prompts, 0);
        QCOMPARE(SelectedRow(frame), QString("reports"));
        QVERIFY(!SettingsHold(QString::fromStdString(login_.password)));
    }

    // The real dialog, after the kept login was refused: the user is offered again (never the
    // password), the box is ticked, and the login typed replaces the kept one.
    void aRefusedKeptLoginAsksAgainWithTheUser() {
        Credentials stale = login_;
        stale.password = "stale-" + login_.password;
        QVERIFY(KeyringLogins().Write(Server, stale));
        CMainFrame frame;
        frame.show();
        const std::shared_ptr<SeenLoginDialog> seen =
            AnswerLoginDialog(frame.Session(), login_, true);
        QVERIFY(GoTo(frame, Share));
        QVERIFY(seen->opened);
        QCOMPARE(seen->user, QString::fromStdString(login_.user));
        QCOMPARE(seen->password, QString());
        QVERIFY(seen->rememberEnabled);
        QVERIFY(seen->rememberChecked);
        QCOMPARE(SelectedRow(frame), QString("reports"));
        QCOMPARE(KeptPassword(Server), QString::fromStdString(login_.password));
    }

    // What the keyring keeps after the dialog, by what was kept before, what the user answered
    // and whether the box was ticked. A login goes in only once the server took it.
    void theDialogsAnswerDecidesWhatIsKept_data() {
        QTest::addColumn<QString>("kept");   // "", or "stale": a wrong password kept
        QTest::addColumn<QString>("answer"); // "right", "wrong" or "cancel"
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("keptAfter"); // "", "right" or "stale"
        QTest::addColumn<bool>("listed");
        QTest::newRow("remembered") << ""
                                    << "right" << true << "right" << true;
        QTest::newRow("not remembered") << ""
                                        << "right" << false << "" << true;
        QTest::newRow("refused, so not kept") << ""
                                              << "wrong" << true << "" << false;
        QTest::newRow("stale replaced") << "stale"
                                        << "right" << true << "right" << true;
        QTest::newRow("stale unticked: forgotten") << "stale"
                                                   << "right" << false << "" << true;
        QTest::newRow("stale kept when cancelled") << "stale"
                                                   << "cancel" << true << "stale" << false;
    }
    void theDialogsAnswerDecidesWhatIsKept() {
        QFETCH(QString, kept);
        QFETCH(QString, answer);
        QFETCH(bool, tick);
        QFETCH(QString, keptAfter);
        QFETCH(bool, listed);
        const auto password = [this](const QString& which) {
            if (which == "right")
                return login_.password;
            return which.isEmpty() ? std::string() : which.toStdString() + login_.password;
        };
        if (!kept.isEmpty())
            QVERIFY(KeyringLogins().Write(Server, {login_.user, login_.domain, password(kept)}));

        const LogCapture log;
        CMainFrame frame;
        frame.show();
        QList<LoginRequest> requests;
        // A refused answer is asked for again; the second time the user gives up.
        frame.Session().SetLoginPrompt([&](const LoginRequest& request) {
            requests.append(request);
            if (answer == "cancel" || requests.size() > 1)
                return std::optional<LoginReply>();
            return std::optional<LoginReply>(
                LoginReply{{login_.user, login_.domain, password(answer)}, tick});
        });
        QVERIFY(GoTo(frame, Share));
        QCOMPARE(requests.size(), answer == "wrong" ? 2 : 1);
        if (answer == "wrong") {
            QCOMPARE(requests[1].refusedUser, login_.user);
            QCOMPARE(requests[1].remember, tick);
        }
        QCOMPARE(requests[0].server, std::string(Server));
        QVERIFY(requests[0].keyringUsable);
        QCOMPARE(requests[0].remember, !kept.isEmpty());
        QCOMPARE(requests[0].refusedUser, kept.isEmpty() ? std::string() : login_.user);
        QCOMPARE(SelectedRow(frame) == "reports", listed);
        QCOMPARE(KeptPassword(Server), QString::fromStdString(password(keptAfter)));
        QVERIFY(!log.Holds(login_.password));
        QVERIFY(!SettingsHold(QString::fromStdString(login_.password)));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    KeyringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyringTest.moc"
