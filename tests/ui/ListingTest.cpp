// Listings in the background: a failed listing says why in the list and the status bar, and
// the window goes on answering while a typed address waits on a server that never answers.
// Servers here are sockets of this test on 127.0.0.2 and 127.0.0.3; the library reads a client
// configuration that keeps it off every other address.
#include "LocalServers.h"
#include "UiTestSupport.h"
#include "controls/CAddressBar.h"
#include "controls/CAddressCombo.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// What a window shows for a folder that cannot be listed, or why not: the folder, put into
// the tree, made the caret (the right list lists it) and expanded (the tree lists it).
QString ProblemShowingFailure(const std::string& path, const QString& expected) {
    CMainFrame frame;
    frame.show();
    CLeftView& left = *frame.LeftView();
    if (!WaitUntilShown(frame))
        return "the Desktop was not listed";
    const QModelIndex folder = AddFolderToTree(left, path);
    Click(left, folder);
    if (!WaitUntilShown(frame))
        return "the right list was not listed";
    const ResourceListModel& list = frame.RightView()->ListModel();
    if (list.Message() != expected || list.RowCount() != 0 || list.rowCount({}) != 1)
        return "the list shows \"" + list.Message() + "\" in " +
               QString::number(list.rowCount({})) + " rows";
    if (list.index(0, 0).data().toString() != expected)
        return "the list's row reads \"" + list.index(0, 0).data().toString() + "\"";
    if (frame.MessageText() != expected)
        return "the status bar says \"" + frame.MessageText() + "\"";
    if (!Expand(left, folder))
        return "the tree did not list the folder";
    const QModelIndex row = left.model()->index(0, 0, folder);
    if (left.model()->rowCount(folder) != 1 || row.data().toString() != expected)
        return "the tree shows \"" + row.data().toString() + "\" below the folder";
    return {};
}

} // namespace

class ListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (::geteuid() != 0 && qEnvironmentVariableIsSet("QUARROW_TEST_UNPRIVILEGED"))
            return; // the unreadable-folder case alone, which reaches no server
        QVERIFY(WriteClientConfiguration());
    }
    void init() { ResetProfile(); }

    void failedListingSaysWhyInTheListAndStatusBar_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vanished folder") << "vanished"
                                         << "No such folder";
        QTest::newRow("unreadable folder") << "unreadable"
                                           << "Permission denied";
    }
    void failedListingSaysWhyInTheListAndStatusBar() {
        QFETCH(QString, make);
        QFETCH(QString, expected);
        TempTree tree;
        std::string path = tree.Path("gone");
        if (make == "unreadable") {
            if (::geteuid() == 0) {
                // Root reads every folder: this case runs again in a process of its own that
                // gives up root before it starts (a fork of a process with threads may hang).
                QProcess child;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert("QUARROW_TEST_UNPRIVILEGED", "1");
                child.setProcessEnvironment(environment);
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(
                    QCoreApplication::applicationFilePath(),
                    {QString(QTest::currentTestFunction()) + ":" + QTest::currentDataTag()});
                if (!child.waitForFinished(60000)) {
                    child.kill();
                    child.waitForFinished(5000);
                    QFAIL("the unprivileged run did not end");
                }
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                QCOMPARE(child.exitCode(), 0);
                return;
            }
            tree.Folder("locked", 0);
            path = tree.Path("locked");
        }
        const QString problem = ProblemShowingFailure(path, expected);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The status bar says why; the list stays where it was (the address bar's own tests tell
    // the rest).
    void refusedServerSaysSoInTheStatusBar() {
        const LocalSocket closed("127.0.0.2", false);
        QVERIFY(closed.Port() != 0);
        const PortOverride port(closed.Port());
        CMainFrame frame;
        frame.show();
        QVERIFY(GoTo(frame, "//127.0.0.2/share/folder"));
        const QString said = frame.MessageText();
        QVERIFY2(said.contains("127.0.0.2") && said.contains("refused"), qPrintable(said));
        QVERIFY(!frame.RightView()->ListModel().Message().contains("127.0.0.2"));
        QVERIFY(!frame.AddressBar()->Busy());
    }

    void windowAnswersWhileATypedAddressWaits() {
        LocalSocket silent("127.0.0.3", true);
        QVERIFY(silent.Port() != 0);
        const PortOverride port(silent.Port());
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(WaitUntilShown(frame));

        QLineEdit* edit = frame.AddressBar()->Combo()->lineEdit();
        edit->setText("//127.0.0.3/share/folder");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(frame.LookingUp());
        QVERIFY(frame.AddressBar()->Busy());
        QVERIFY(frame.MessageText().startsWith("Looking up"));

        // A menu opens on a click while the server keeps the lookup waiting, for the network
        // timeout the window sets: a window that waited with it would open the menu only once
        // the lookup had ended.
        QMenuBar* bar = frame.menuBar();
        QAction* first = bar->actions().value(0);
        QVERIFY(first != nullptr && first->menu() != nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
        QTRY_VERIFY_WITH_TIMEOUT(first->menu()->isVisible(), frame.searchTimeout * 1000 / 2);
        first->menu()->close();
        QVERIFY(frame.LookingUp()); // the server has not answered: the check above meant it

        // Escape in the address bar ends the lookup at once.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!frame.LookingUp());
        QVERIFY(!frame.AddressBar()->Busy());
        QCOMPARE(frame.MessageText(), QString("Cancelled"));

        // What the lookup reports when the server goes away is dropped.
        silent.Close();
        QVERIFY(frame.Session().WaitForBackground(60000));
        QTest::qWait(100); // its posts arrive
        QVERIFY(!frame.LookingUp());
        QCOMPARE(frame.MessageText(), QString("Cancelled"));
        QVERIFY(!frame.RightView()->ListModel().Message().contains("127.0.0.3"));
    }

    // A window closed while its listing waits on a server: the listing ends later, into
    // nothing (the address sanitizer sees any use of what the window freed).
    void closingAViewWhileItListsIsSafe_data() {
        QTest::addColumn<bool>("tree");
        QTest::newRow("tree") << true;
        QTest::newRow("right list") << false;
    }
    void closingAViewWhileItListsIsSafe() {
        QFETCH(bool, tree);
        LocalSocket silent("127.0.0.3", true);
        QVERIFY(silent.Port() != 0);
        const PortOverride port(silent.Port());
        DesktopSession session;
        auto server =
            NewNode(NodeKind::Server, ContainerFlags, "127.0.0.3", "//127.0.0.3/", {}, nullptr);
        if (tree) {
            auto left = std::make_unique<CLeftView>(session);
            QVERIFY(WaitUntilListed(*left));
            const QModelIndex item = left->InsertChild(left->RootItem(), std::move(server));
            left->ExpandItem(item);
            QVERIFY(left->Busy());
            QCOMPARE(left->model()->index(0, 0, item).data().toString(), QString("Listing…"));
        } else {
            auto document = std::make_shared<CQuarrowDoc>(session.Local(), &session.Network());
            auto list = std::make_unique<CQuarrowView>(session, document);
            list->ListChildren(server.get());
            QVERIFY(list->Busy());
            QCOMPARE(list->ListModel().Message(), QString("Listing…"));
        }
        // Both went out of scope above; the server goes away, the listing ends.
        silent.Close();
        QVERIFY(session.WaitForBackground(60000));
        QTest::qWait(100);
    }
};

int main(int argc, char** argv) {
    // The run that the unreadable-folder case starts of itself when the suite runs as root.
    if (qEnvironmentVariableIsSet("QUARROW_TEST_UNPRIVILEGED") && !DropPrivileges())
        return 3;
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    ListingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListingTest.moc"
