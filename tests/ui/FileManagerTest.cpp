// Open Containing Folder on a private session bus (the test runs under dbus-run-session): a
// file manager that serves org.freedesktop.FileManager1 is asked to show the item; with none on
// the bus, the folder that holds the item is opened instead.
#include "UiTestSupport.h"
#include "session/DesktopSession.h"
#include "session/ItemActions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <memory>

using namespace quarrow;
using namespace quarrow::test;

// The desktop's file manager as far as ShowItems goes.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        (void)startupId;
        shown.append(uris);
    }
};

class FileManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopSession> session_;
    QList<QUrl> opened_;

private Q_SLOTS:
    void init() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        session_ = std::make_unique<DesktopSession>();
        session_->SetUrlOpener([this](const QUrl& url) {
            opened_.append(url);
            return true;
        });
        opened_.clear();
    }
    void cleanup() { session_.reset(); }

    void theFileManagerShowsTheItem() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeFileManager manager;
        QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.FileManager1"));
        QObject context;
        ShowInContainingFolder(*session_, {"/tmp/some folder/a.txt", "a.txt", NodeKind::File},
                               &context, {});
        QTRY_COMPARE_WITH_TIMEOUT(manager.shown.size(), 1, PollWait);
        QCOMPARE(manager.shown.front(), QStringList{"file:///tmp/some%20folder/a.txt"});
        // A network item goes by its smb:// address.
        ShowInContainingFolder(*session_, {"//127.0.0.1/share/d/", "d", NodeKind::NetDirectory},
                               &context, {});
        QTRY_COMPARE_WITH_TIMEOUT(manager.shown.size(), 2, PollWait);
        QCOMPARE(manager.shown.back(), QStringList{"smb://127.0.0.1/share/d/"});
        QCOMPARE(opened_, QList<QUrl>{});
        bus.unregisterService("org.freedesktop.FileManager1");
        bus.unregisterObject("/org/freedesktop/FileManager1");
    }

    void withoutOneTheFolderOpens() {
        QObject context;
        QString failure;
        ShowInContainingFolder(*session_, {"/tmp/some folder/a.txt", "a.txt", NodeKind::File},
                               &context, [&](const QString& why) { failure = why; });
        QTRY_COMPARE_WITH_TIMEOUT(opened_, QList<QUrl>{QUrl::fromLocalFile("/tmp/some folder/")},
                                  PollWait);
        QCOMPARE(failure, QString());
        // When nothing opens the folder either, the caller learns why.
        session_->SetUrlOpener([](const QUrl&) { return false; });
        ShowInContainingFolder(*session_, {"/tmp/some folder/a.txt", "a.txt", NodeKind::File},
                               &context, [&](const QString& why) { failure = why; });
        QTRY_VERIFY_WITH_TIMEOUT(failure.contains("/tmp/some folder/a.txt"), PollWait);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    FileManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileManagerTest.moc"
