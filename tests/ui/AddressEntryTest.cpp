// Addresses typed into the address bar, in every form the command line takes: where the views
// go, what the bar holds and what the recent list keeps, for reached addresses and for those
// that fail. The refused server is a socket of this test on 127.0.0.2 that does not listen.
#include "LocalServers.h"
#include "UiTestSupport.h"
#include "controls/CAddressBar.h"
#include "controls/CAddressCombo.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"
#include "support/TempTree.h"

#include <QLineEdit>
#include <memory>
#include <optional>

using namespace quarrow;
using namespace quarrow::test;

class AddressEntryTest : public QObject {
    Q_OBJECT

    static QStringList Recent() {
        // The profile is opened anew on each call, so the list is read back from the settings
        // rather than from the frame's memory.
        const std::unique_ptr<QSettings> settings = OpenProfile();
        return RecentList(*settings, "RecentPath", CAddressBar::RecentLimit).NewestFirst();
    }

    // Declared before port_, so by default it is destroyed after it; cleanupTestCase keeps that
    // order too, dropping the override before the socket.
    std::unique_ptr<LocalSocket> refusing_;
    std::optional<PortOverride> port_;
    QByteArray home_; // the executable's own HOME, back after the tests

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(WriteClientConfiguration());
        refusing_ = std::make_unique<LocalSocket>("127.0.0.2", false);
        // A port of 0 means the socket has none, and the override and the refused row would have
        // nothing to point at.
        QVERIFY(refusing_->Port() != 0);
        port_.emplace(refusing_->Port());
        // Read once, before any test changes HOME, so cleanup always restores the value the
        // executable started with.
        home_ = qgetenv("HOME");
    }
    void cleanupTestCase() {
        port_.reset();
        refusing_.reset();
    }
    void init() { ResetProfile(); }
    // typedAddress points HOME into a fixture that lives only for one row; putting it back keeps
    // the next row and the next test away from that folder.
    void cleanup() { qputenv("HOME", home_); }

    // "{tree}" stands for the fixture's root; HOME is the fixture's "home" folder. The views
    // start at the fixture's "other/inner" (caret "other", row "inner"), where a failed
    // address leaves them. A caret and row of "" mean the Desktop as caret with no row.
    void typedAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QString>("caret");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("bar");     // afterwards
        QTest::addColumn<QString>("message"); // the status bar, for a failed address

        QTest::newRow("missing local path") << "{tree}/no/such" << false << "other"
                                            << "inner"
                                            << "{tree}/no/such"
                                            << "{tree}/no/such: No such folder";
        QTest::newRow("refused server") << "//127.0.0.2/x" << false << "other"
                                        << "inner"
                                        << "//127.0.0.2/x"
                                        << "//127.0.0.2/x: 127.0.0.2 refused the connection";
        // "//" has an empty server part.
        QTest::newRow("no server named") << "//" << false << "other"
                                         << "inner"
                                         << "//"
                                         << "//: no server named";
        // Addresses no server can answer are refused in words before anything is asked.
        const auto refusedInWords = [](const char* row, const QString& typed, const QString& why) {
            // Every row built here expects the views to stay at other/inner and the bar to keep
            // the typed text, with the message "typed: why".
            QTest::newRow(row) << typed << false << "other"
                               << "inner" << typed << typed + ": " + why;
        };
        refusedInWords("no IPv4 address", "//999.1.1.1/x",
                       "999.1.1.1 is not an IPv4 address: that is four numbers from 0 to 255");
        refusedInWords("a 5,000-character server name", "//" + QString(5000, 'a') + "/x",
                       "the server name is 5000 characters long; a server name has at most 253");
        refusedInWords("a Windows local path", R"(\\?\C:\x)",
                       R"(\\?\ is Windows' form of a local path, not a network address)");
        refusedInWords("an IPv6 address", "//[::1]/tree",
                       "[::1]: IPv6 addresses cannot be reached here; type the server's name or "
                       "its IPv4 address");
        refusedInWords("a port out of range", "//127.0.0.2:99999/x",
                       "127.0.0.2:99999: the port after ':' must be a number from 1 to 65535");
        refusedInWords("a level above the share", "//127.0.0.2/tree/../../etc",
                       "a network address cannot hold a \"..\" level; type the path without it");
        refusedInWords("the remote call share", "//127.0.0.2/IPC$",
                       "IPC$ is the server's channel for remote calls, not a share with files");
        // "~" is the fixture's home folder: the caret lands on its parent, the fixture root (named
        // {name}), with "home" as the row, and the bar shows that parent's path with a trailing
        // slash.
        QTest::newRow("home folder") << "~" << true << "{name}"
                                     << "home"
                                     << "{tree}/" << QString();
        QTest::newRow("below the home folder") << "~/sub" << true << "home"
                                               << "sub"
                                               << "{tree}/home/" << QString();
        // Same pattern one level down: "~/sub/notes.txt" puts the caret on "sub", the row on
        // "notes.txt", and the bar at "{tree}/home/sub/".
        QTest::newRow("a file below the home folder") << "~/sub/notes.txt" << true << "sub"
                                                      << "notes.txt"
                                                      << "{tree}/home/sub/" << QString();
        QTest::newRow("Work Area") << "Work Area" << true << "Desktop"
                                   << "Work Area"
                                   << "Desktop" << QString();
        // The Desktop name matches regardless of case; the row shows its own spelling, "All
        // Network".
        QTest::newRow("a Desktop name in capitals") << "ALL NETWORK" << true << "Desktop"
                                                    << "All Network"
                                                    << "Desktop" << QString();
        // "desktop" selects the Desktop itself, so there is no row: the "" case described above.
        QTest::newRow("desktop in lower case") << "desktop" << true << "Desktop"
                                               << ""
                                               << "Desktop" << QString();
    }
    void typedAddress() {
        QFETCH(QString, typed);
        QFETCH(bool, reached);
        QFETCH(QString, caret);
        QFETCH(QString, row);
        QFETCH(QString, bar);
        QFETCH(QString, message);
        TempTree tree;
        tree.Folder("home").Folder("home/sub").File("home/sub/notes.txt");
        tree.Folder("other").Folder("other/inner");
        const QString root = QString::fromStdString(tree.Root());
        // The root's last path component, e.g. root "/tmp/q-abc" gives "q-abc", the caret text for
        // the "~" row.
        const QString name = root.mid(root.lastIndexOf('/') + 1);
        // Placeholders are replaced in the typed text and in each expected string, so rows can be
        // written before the tree exists.
        for (QString* text : {&typed, &caret, &bar, &message})
            text->replace("{tree}", root).replace("{name}", name);
        qputenv("HOME", tree.Path("home").c_str());

        CMainFrame frame;
        frame.show();
        // A known starting place, which a failed address must leave unchanged.
        QVERIFY(GoTo(frame, root + "/other/inner"));
        CLeftView* left = frame.LeftView();
        QCOMPARE(left->currentIndex().data().toString(), QString("other"));
        QCOMPARE(SelectedRow(frame), QString("inner"));
        // Empty before typing, so a count of 1 afterwards can only be the typed address.
        QCOMPARE(frame.AddressBar()->Combo()->count(), 0); // the frame's own lookups stay out

        QLineEdit* edit = frame.AddressBar()->Combo()->lineEdit();
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitUntilShown(frame));

        QCOMPARE(left->currentIndex().data().toString(), caret);
        QVERIFY(left->IsItemSelected(left->currentIndex()));
        QCOMPARE(SelectedRow(frame), row);
        QCOMPARE(frame.AddressBar()->Text(), bar);
        QVERIFY(!frame.AddressBar()->Busy());
        if (reached) {
            // A failure message has the form "address: reason", so a ':' would mark one.
            QVERIFY2(!frame.MessageText().contains(':'), qPrintable(frame.MessageText()));
            QCOMPARE(Recent(), QStringList{typed});
            QCOMPARE(frame.AddressBar()->Combo()->count(), 1);
            QCOMPARE(frame.AddressBar()->Combo()->itemText(0), typed);
        } else {
            QCOMPARE(frame.MessageText(), message);
            // The failed text stays selected, so typing replaces it.
            QCOMPARE(edit->selectedText(), typed); // ready to be corrected
            // Only a server that was asked becomes a node.
            const std::vector<std::string> added = frame.Document().Added().Under("All Network");
            QCOMPARE(added.size(), typed.startsWith("//127.0.0.2/x") ? 1u : 0u);
            // A failed address never enters the recent list or the combo.
            QCOMPARE(Recent(), QStringList{});
            QCOMPARE(frame.AddressBar()->Combo()->count(), 0);
        }
    }

    // A corrected address goes where the failed one would have: the bar takes the next try.
    void correctedAddressIsReachedAndRemembered() {
        TempTree tree;
        tree.Folder("one").Folder("one/two");
        CMainFrame frame;
        frame.show();
        QLineEdit* edit = frame.AddressBar()->Combo()->lineEdit();
        // "one/tow" does not exist, so this first Return fails and leaves the text selected for
        // correction.
        edit->setText(QString::fromStdString(tree.Path("one/tow")));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(edit->selectedText(), QString::fromStdString(tree.Path("one/tow")));
        edit->setText(QString::fromStdString(tree.Path("one/two")));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(frame.LeftView()->currentIndex().data().toString(), QString("one"));
        QCOMPARE(SelectedRow(frame), QString("two"));
        // Only the reached address is remembered; the failed try is not.
        QCOMPARE(Recent(), QStringList{QString::fromStdString(tree.Path("one/two"))});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before qExec, so it is in place before any test slot runs.
    CQuarrowApp::SetApplicationIdentity();
    AddressEntryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AddressEntryTest.moc"
