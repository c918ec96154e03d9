// The session's language in the desktop program: its own texts, Qt's stock texts and sizes.
// The program starts here as a user's session would start it, in French.
#include "UiTestSupport.h"
#include "frame/CommandState.h"
#include "session/FailureMessage.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"
#include "support/TempTree.h"
#include "ui/AboutDialog.h"
#include "ui/SkippedPlacesDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The cast holds only because main() creates a CQuarrowApp, not a plain QApplication, before the
// tests run.
CQuarrowApp& App() {
    return *static_cast<CQuarrowApp*>(QCoreApplication::instance());
}

// Sets the session's language variables (an empty value unsets one).
void SetSession(const QByteArray& language, const QByteArray& lcAll, const QByteArray& lang) {
    // An empty value unsets the variable instead of setting it empty, so a case can leave a
    // variable out just as a session without it would.
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("LANGUAGE", language);
    set("LC_ALL", lcAll);
    // LC_MESSAGES is always cleared, so the language chosen rests only on the three variables each
    // case gives and not on whatever the test's own environment set.
    qunsetenv("LC_MESSAGES");
    set("LANG", lang);
}

// What the windows show, one text of each kind; made after the language was installed.
struct ShownTexts {
    // The frame's message text before anything has been done.
    QString idle;
    QString aboutCommand;
    QString aboutTitle;
    // The right list's column 1 heading and two.bin's cell in that column: 2048 bytes read as "2
    // KB" or "2 Ko".
    QString sizeHeading;
    QString size;
    QString closeButton; // Qt's own
    QString cancelButton;
    QString refused;       // why a listing failed
    QString browseRefused; // why a fixed container's browse list failed: its name translated
    QString provider;      // the SMB network's node below All Network
};

// Each call builds its own frame and dialogs, so every text comes from whatever translation is
// installed at the time of the call. If GoTo fails, the size fields stay empty and the comparisons
// catch it.
ShownTexts Shown(const TempTree& tree) {
    ShownTexts shown;
    CMainFrame frame;
    shown.idle = frame.MessageText();
    shown.aboutCommand = frame.Action(command::About)->text();
    // The file's folder shows in the list, with the file selected.
    if (GoTo(frame, QString::fromStdString(tree.Path("two.bin")))) {
        const QAbstractItemModel& list = frame.RightView()->ListModel();
        shown.sizeHeading = list.headerData(1, Qt::Horizontal).toString();
        // Searches column 0 from row 0 for the exact name, stopping at one hit.
        const QModelIndexList rows =
            list.match(list.index(0, 0), Qt::DisplayRole, "two.bin", 1, Qt::MatchExactly);
        // With no matching row, size stays empty.
        if (!rows.isEmpty())
            shown.size = rows.front().siblingAtColumn(1).data().toString();
    }
    shown.aboutTitle = AboutDialog().windowTitle();
    SkippedPlacesDialog skipped;
    // The first button of this dialog's button box is its Close button. Its text is Qt's stock
    // one, so this checks that Qt's own translation is loaded too.
    shown.closeButton = skipped.findChild<QDialogButtonBox*>()->buttons().value(0)->text();
    // A box with only Cancel, whose button text also comes from Qt's translations.
    QMessageBox box(QMessageBox::Question, "Quarrow", "?", QMessageBox::Cancel);
    shown.cancelButton = box.button(QMessageBox::Cancel)->text();
    shown.refused = FailureMessage(ECONNREFUSED, "//127.0.0.2/share/", 0);
    // A container name rather than a path: the message speaks of that container's master browser,
    // with the name itself translated.
    shown.browseRefused = FailureMessage(ECONNREFUSED, "Network Neighborhood", 0);
    shown.provider = ShownName(NodeKind::NetProtocol, "Windows Network");
    return shown;
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    TempTree tree_;

private Q_SLOTS:
    // 2048 bytes, so the size reads as 2 KB in English and 2 Ko in French.
    void initTestCase() { tree_.File("two.bin", std::string(2048, 't')); }
    void init() { ResetProfile(); }

    // main() started the program with LANGUAGE=fr:en over an English locale.
    void startsInTheSessionsLanguage() {
        // Nothing is installed here; this relies on the language that main() set up before the
        // application was built.
        const ShownTexts shown = Shown(tree_);
        QCOMPARE(shown.idle, QString::fromUtf8("Prêt"));
        QCOMPARE(shown.aboutTitle, QString::fromUtf8("À propos de Quarrow"));
        QCOMPARE(shown.aboutCommand, QString::fromUtf8("À &propos de Quarrow..."));
        QCOMPARE(shown.sizeHeading, QString("Taille"));
        QCOMPARE(shown.size, QString("2 Ko"));
        QCOMPARE(shown.closeButton, QString("Fermer"));
        QCOMPARE(shown.cancelButton, QString("Annuler"));
        QCOMPARE(shown.refused, QString::fromUtf8("127.0.0.2 a refusé la connexion"));
        QCOMPARE(shown.browseRefused,
                 QString::fromUtf8("L'explorateur principal de Voisinage réseau a refusé la "
                                   "connexion"));
        QCOMPARE(shown.provider, QString::fromUtf8("Réseau Windows"));
    }

    // Rows trace which variable wins. LC_ALL beats LANG, and LANGUAGE beats the locale.
    // LANGUAGE=de has no translation, so the result is English, not LANG's French. LC_ALL=C gives
    // English even with LANGUAGE=fr.
    void textsFollowTheLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("french");
        QTest::newRow("English locale")
            << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << false;
        QTest::newRow("French locale")
            << QByteArray() << QByteArray() << QByteArray("fr_FR.UTF-8") << true;
        QTest::newRow("LC_ALL over LANG")
            << QByteArray() << QByteArray("en_GB.UTF-8") << QByteArray("fr_FR.UTF-8") << false;
        QTest::newRow("LANGUAGE over the locale")
            << QByteArray("fr") << QByteArray() << QByteArray("de_DE.UTF-8") << true;
        QTest::newRow("a language we do not have")
            << QByteArray("de") << QByteArray() << QByteArray("fr_FR.UTF-8") << false;
        QTest::newRow("C locale") << QByteArray("fr") << QByteArray("C") << QByteArray() << false;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
    }
    void textsFollowTheLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lang);
        QFETCH(bool, french);
        SetSession(language, lcAll, lang);
        // Install returns the language it actually installed, which must match the row's
        // expectation.
        QCOMPARE(App().Translations().Install(SessionUiLanguage()),
                 french ? UiLanguage::French : UiLanguage::English);
        const ShownTexts shown = Shown(tree_);
        QCOMPARE(shown.idle, french ? QString::fromUtf8("Prêt") : QString("Ready"));
        QCOMPARE(shown.aboutTitle,
                 french ? QString::fromUtf8("À propos de Quarrow") : "About Quarrow");
        QCOMPARE(shown.aboutCommand,
                 french ? QString::fromUtf8("À &propos de Quarrow...") : "&About Quarrow...");
        QCOMPARE(shown.sizeHeading, french ? QString("Taille") : "Size");
        QCOMPARE(shown.size, french ? QString("2 Ko") : "2 KB");
        QCOMPARE(shown.closeButton, french ? QString("Fermer") : "Close");
        QCOMPARE(shown.cancelButton, french ? QString("Annuler") : "Cancel");
        QCOMPARE(shown.refused, french ? QString::fromUtf8("127.0.0.2 a refusé la connexion")
                                       : "127.0.0.2 refused the connection");
        QCOMPARE(shown.browseRefused,
                 french ? QString::fromUtf8(
                              "L'explorateur principal de Voisinage réseau a refusé la connexion")
                        : "The master browser for Network Neighborhood refused the connection");
        QCOMPARE(shown.provider, french ? QString::fromUtf8("Réseau Windows") : "Windows Network");
    }

    // The window words a failure itself; in English its words are the engine's, which the
    // command line and the logs show.
    void failuresReadAsTheEnginesInEnglish() {
        // With English installed, the window's wording must equal the engine's text converted,
        // case by case.
        QCOMPARE(App().Translations().Install(UiLanguage::English), UiLanguage::English);
        // Each case is an error, a path or container name, and a timeout. Only the ETIMEDOUT cases
        // carry a non-zero timeout; error 0 and an empty path are included as well.
        const struct {
            int error;
            const char* path;
            int timeout;
        } cases[] = {
            {EACCES, "/root/", 0},
            {EPERM, "//srv/share/", 0},
            {ENOENT, "/gone/", 0},
            {ENOENT, "//srv/share/file", 0},
            {ENOTDIR, "/etc/passwd", 0},
            {ETIMEDOUT, "//127.0.0.3/", 5},
            {ETIMEDOUT, "//u:pw@srv/", 0},
            {ECONNREFUSED, "//127.0.0.2/a/", 0},
            {EHOSTUNREACH, "//srv/", 0},
            {ECONNABORTED, "//srv/", 0},
            {ECONNRESET, "//srv/", 0},
            {HelperStoppedError, "//srv/share/", 0},
            {ECONNREFUSED, "Network Neighborhood", 0},
            {ETIMEDOUT, "Workgroup", 5},
            {EPROTO, "//srv/", 0},
            {ELIBACC, "", 0},
            {EIO, "/mnt/", 0},
            {0, "/", 0},
        };
        for (const auto& c : cases)
            QCOMPARE(FailureMessage(c.error, c.path, c.timeout),
                     ToQString(FailureText(c.error, c.path, c.timeout)));
        // Each address must be refused first, so that the comparison below never passes by
        // comparing two texts for an address that had no problem.
        for (const char* address : {"//999.1.1.1/x", "//[::1]/x", "//?/C:/x", "//a:0/x",
                                    "//a/b/../c", "//a/IPC$", "//a|b/x"}) {
            const AddressCheck check = CheckNetworkPath(address);
            QVERIFY(check.problem != AddressProblem::None);
            QCOMPARE(AddressProblemMessage(check), ToQString(AddressProblemText(check)));
        }
        // A 300-character server name is checked on its own.
        const AddressCheck tooLong = CheckNetworkPath("//" + std::string(300, 'a') + "/x");
        QCOMPARE(AddressProblemMessage(tooLong), ToQString(AddressProblemText(tooLong)));
    }

    // Every text the French translation holds is translated and keeps the source's
    // placeholders, so no window shows a half-translated or broken text.
    void theFrenchTranslationIsComplete() {
        // French must be installed so that translate() below returns the loaded French text.
        QVERIFY(App().Translations().Install(UiLanguage::French) == UiLanguage::French);
        QFile ts(QStringLiteral(QUARROW_FRENCH_TS));
        QVERIFY(ts.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ts.readAll());
        // No message may be left unfinished or empty.
        QVERIFY(!text.contains("type=\"unfinished\""));
        QVERIFY(!text.contains("<translation></translation>"));
        QVERIFY(!text.contains("<translation/>"));
        int messages = 0;
        // The file escapes '<' inside texts, so [^<]* spans a whole text. globalMatch walks the
        // file in order, so each source/translation pair falls under the latest <name>.
        static const QRegularExpression message(
            "<name>([^<]*)</name>|<source>([^<]*)</source>\\s*<translation>([^<]*)</translation>");
        QString context;
        for (auto match = message.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            // A match of group 1 is a context name, which then applies to the messages that
            // follow.
            if (!found.captured(1).isEmpty()) {
                context = found.captured(1);
                continue;
            }
            ++messages;
            const QString source = Unescaped(found.captured(2));
            const QString french = Unescaped(found.captured(3));
            // Placeholders, tabs and newlines must appear as often in the French as in the source.
            for (const char* mark : {"%1", "%2", "\t", "\n"})
                QVERIFY2(source.count(mark) == french.count(mark), qPrintable(source));
            // Counted after unescaping, so each "&amp;" counts as one shortcut marker.
            QVERIFY2(source.count('&') == french.count('&'), qPrintable(source));
            // What the program loads is what the file says.
            QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(),
                                                 source.toUtf8().constData()),
                     french);
        }
        // Guards against a pattern that matches nothing and so passes every check above.
        QVERIFY(messages > 50);
    }

private:
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    static QString Unescaped(QString text) {
        return text.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&apos;", "'")
            .replace("&quot;", "\"")
            .replace("&amp;", "&");
    }
};

int main(int argc, char** argv) {
    // A French session, as a user would have one: LANGUAGE over an English locale.
    SetSession("fr:en", {}, "en_US.UTF-8");
    // A CQuarrowApp is needed here because App() casts the instance to it.
    CQuarrowApp app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LanguageTest.moc"
