// Without a Secret Service: no session bus at all, and one that never answers. The keyring
// gives up at once or after its wait, says so once, and the login dialog offers no "remember"
// but still logs in for the session. Runs with DBUS_SESSION_BUS_ADDRESS naming no socket.
#include "LocalServers.h"
#include "LoginDialogDriver.h"
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "session/DesktopSession.h"
#include "session/KeyringLogins.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::test;

class KeyringAbsentTest : public QObject {
    Q_OBJECT

    QString state_ = qEnvironmentVariable("QUARROW_SAMBA_DIR");

private Q_SLOTS:
    void initTestCase() { QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running"); }
    void init() { ResetProfile(); }

    void noBusMeansNoKeyring() {
        KeyringLogins keyring;
        QVERIFY(!keyring.Read("server").has_value());
        QVERIFY(!keyring.Usable());
        QVERIFY(!keyring.Problem().isEmpty());
        QVERIFY(!keyring.Write("server", {"user", "", "password"}));
        QVERIFY(!keyring.Remove("server"));
    }

    // The real dialog: the box is off and says why; the login still opens the share for this
    // session.
    void theDialogStillLogsInForTheSession() {
        Credentials login;
        std::string reason;
        QVERIFY(ReadAuthenticationFile((state_ + "/credentials").toStdString(), login, reason));
        CMainFrame frame;
        frame.show();
        const std::shared_ptr<SeenLoginDialog> seen =
            AnswerLoginDialog(frame.Session(), login, true);
        QVERIFY(GoTo(frame, "smb://127.0.0.1/private/reports"));
        QVERIFY(seen->opened);
        QVERIFY(!seen->rememberEnabled);
        QVERIFY(!seen->rememberChecked);
        QVERIFY(seen->rememberTip.contains("session only"));
        QCOMPARE(SelectedRow(frame), QString("reports"));
        QVERIFY(frame.Session().Logins().For("127.0.0.1").has_value());
    }

    // Last: a job that never ends holds up QtKeychain's queue for the rest of the process.
    void aSilentBusIsGivenUpAfterTheWait() {
        // A socket that takes connections (into its backlog) and never says a word.
        QTemporaryDir folder;
        const QByteArray path = folder.filePath("bus").toUtf8();
        const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(silent >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(),
                    std::min<size_t>(path.size(), sizeof(address.sun_path) - 1));
        QVERIFY(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(silent, 8) == 0);
        const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        const std::chrono::milliseconds wait(300);
        KeyringLogins keyring("Quarrow", wait);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!keyring.Read("server").has_value());
        QVERIFY(!keyring.Usable());
        QVERIFY(keyring.Problem().contains("in time"));
        QVERIFY(!keyring.Write("server", {"user", "", "password"}));
        // Each call waits at most `wait`; D-Bus's own 25 s, waited out, would go past the bound.
        QVERIFY(waited.elapsed() < WaitBound(2 * wait).count());
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
        ::close(silent);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    KeyringAbsentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyringAbsentTest.moc"
