// An indexed share whose server refuses the guest, against the test Samba server and a private
// Secret Service (with-keyring.sh): the watches never ask for a login, Update on the Options
// page asks with the login dialog, keeps the login in the keyring, and reads and watches the
// share with it; a later session's Update takes the keyring's login without asking; places of
// one server added together ask once.

#include "CatalogTestSupport.h"
#include "LocalServers.h"
#include "LoginDialogDriver.h"
#include "session/DesktopCatalog.h"
#include "session/KeyringLogins.h"
#include "ui/COptionsDlg.h"
#include "ui/CatalogPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace quarrow::test {
namespace {

constexpr const char* Server = "127.0.0.1";
const std::string Share = "//127.0.0.1/private/";

// The password a fresh object reads for server, as a later session would; empty for none.
QString KeptPassword() {
    KeyringLogins later;
    const std::optional<Credentials> login = later.Read(Server);
    return login ? QString::fromStdString(login->password) : QString();
}

// The page's row of the share, once the catalog has one and no work waits.
QTreeWidgetItem* SettledRow(CMainFrame& frame, CatalogPage& page) {
    QTreeWidget& list = *page.PlaceList();
    const bool settled = QTest::qWaitFor(
        [&] { return list.topLevelItemCount() == 1 && !frame.UserCatalog().Busy(); }, PollWait);
    return settled ? list.topLevelItem(0) : nullptr;
}

// The Options dialog shown with frame's catalog on its Catalog tab.
struct OptionsAtCatalog {
    explicit OptionsAtCatalog(CMainFrame& frame) : dialog(&frame) {
        dialog.SetCatalog(&frame.UserCatalog());
        dialog.show();
    }
    CatalogPage& Page() { return *dialog.CatalogTab(); }
    COptionsDlg dialog;
};

} // namespace

class CatalogLoginTest : public QObject {
    Q_OBJECT

    Credentials login_; // the private share's, from the fixture

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running");
        std::string reason;
        QVERIFY2(ReadAuthenticationFile(
                     (qEnvironmentVariable("QUARROW_SAMBA_DIR") + "/credentials").toStdString(),
                     login_, reason),
                 reason.c_str());
        KeyringLogins keyring;
        QVERIFY2(keyring.Usable(), qPrintable("no Secret Service: " + keyring.Problem()));
    }
    void init() {
        KeyringLogins keyring;
        QVERIFY(keyring.Remove(Server));
        ResetProfile();
        RemoveCatalog();
    }

    void aShareThatWantsALoginIsLoggedInFromTheOptionsPage() {
        int prompts = 0;
        const auto declineLogins = [&prompts](CMainFrame& frame) {
            frame.Session().SetLoginPrompt([&prompts](const LoginRequest&) {
                ++prompts;
                return std::optional<LoginReply>();
            });
        };
        {
            CMainFrame frame;
            declineLogins(frame);
            OptionsAtCatalog options(frame);
            CatalogPage& page = options.Page();

            // Added, the share asks once; declined, it stays unread and not live, with why.
            page.findChild<QLineEdit*>("placeAddressEdit")->setText("//127.0.0.1/private");
            page.findChild<QPushButton*>("addPlaceButton")->click();
            QTreeWidgetItem* row = SettledRow(frame, page);
            QVERIFY(row != nullptr);
            QCOMPARE(prompts, 1);
            QCOMPARE(row->text(CatalogPage::PlaceColumn), Q(Share));
            QCOMPARE(row->text(CatalogPage::ReadColumn), QString("Never"));
            QVERIFY2(row->text(CatalogPage::StateColumn).startsWith("Not live"),
                     qPrintable(row->text(CatalogPage::StateColumn)));
            QTRY_VERIFY_WITH_TIMEOUT(page.Problem().contains("Permission denied"), PollWait);

            // Update asks with the login dialog, offering to keep the login; the share is read
            // with it and watched live.
            const std::shared_ptr<SeenLoginDialog> seen =
                AnswerLoginDialog(frame.Session(), login_, true);
            row->setSelected(true);
            page.findChild<QPushButton*>("updatePlaceButton")->click();
            QTRY_VERIFY_WITH_TIMEOUT(seen->opened, PollWait);
            QVERIFY(seen->rememberEnabled);
            row = SettledRow(frame, page);
            QVERIFY(row != nullptr);
            // The page shows the read at its next refresh, with its files.
            QTRY_VERIFY_WITH_TIMEOUT(row->text(CatalogPage::ReadColumn) != "Never", PollWait);
            QCOMPARE(row->text(CatalogPage::FilesColumn), QString("2"));
            QTRY_COMPARE_WITH_TIMEOUT(row->text(CatalogPage::StateColumn), QString("Live"),
                                      PollWait);
            QCOMPARE(KeptPassword(), QString::fromStdString(login_.password));
        }

        // A later session: the share's watch alone never asks, and is not live without the
        // login; Update takes the keyring's without a dialog.
        prompts = 0;
        CMainFrame frame;
        declineLogins(frame);
        OptionsAtCatalog options(frame);
        CatalogPage& page = options.Page();
        QTreeWidgetItem* row = SettledRow(frame, page);
        QVERIFY(row != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(row->text(CatalogPage::StateColumn).contains("Permission denied"),
                                 PollWait);
        row->setSelected(true);
        page.findChild<QPushButton*>("updatePlaceButton")->click();
        row = SettledRow(frame, page);
        QVERIFY(row != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(row->text(CatalogPage::StateColumn), QString("Live"), PollWait);
        QCOMPARE(prompts, 0);
        QVERIFY(frame.Session().Logins().For(Server).has_value());
    }

    // Two places of the server added at once ask for one login, which both are read with.
    void placesOfOneServerAskOnce() {
        CMainFrame frame;
        int prompts = 0;
        frame.Session().SetLoginPrompt([&](const LoginRequest&) {
            ++prompts;
            return std::optional<LoginReply>(LoginReply{login_, false});
        });
        OptionsAtCatalog options(frame);
        CatalogPage& page = options.Page();
        for (const char* place : {"//127.0.0.1/private", "//127.0.0.1/private/reports"}) {
            page.findChild<QLineEdit*>("placeAddressEdit")->setText(place);
            page.findChild<QPushButton*>("addPlaceButton")->click();
        }
        QTreeWidget& list = *page.PlaceList();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (frame.UserCatalog().Busy() || list.topLevelItemCount() != 2)
                    return false;
                for (int row = 0; row < 2; ++row)
                    if (list.topLevelItem(row)->text(CatalogPage::ReadColumn) == "Never")
                        return false;
                return true;
            },
            PollWait));
        QCOMPARE(prompts, 1);
        QCOMPARE(list.topLevelItem(0)->text(CatalogPage::FilesColumn), QString("2"));
        QCOMPARE(list.topLevelItem(1)->text(CatalogPage::FilesColumn), QString("1"));
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::CatalogLoginTest)
#include "CatalogLoginTest.moc"
