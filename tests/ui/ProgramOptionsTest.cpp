// The desktop program's command line, run as the real program: --help and --version answer
// without a window or a display, an unknown option is refused, and a missing display is said
// in one line rather than by an abort.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class ProgramOptionsTest : public QObject {
    Q_OBJECT

    struct Outcome {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the program with arguments where no display can be reached.
    static Outcome Run(const QStringList& arguments, const QString& language = "C.UTF-8") {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(name);
        environment.insert("LANG", language);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QUARROW_PROGRAM, arguments);
        Outcome outcome;
        // Nothing here waits on anything but the program's own start.
        if (!program.waitForFinished(120'000) || program.exitStatus() != QProcess::NormalExit)
            return outcome;
        outcome.exitCode = program.exitCode();
        outcome.out = QString::fromUtf8(program.readAllStandardOutput());
        outcome.err = QString::fromUtf8(program.readAllStandardError());
        return outcome;
    }

private Q_SLOTS:
    void answersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a line stdout holds; empty: stdout is empty
        QTest::addColumn<QString>("err"); // a text stderr holds; empty: stderr is empty
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << QStringLiteral("quarrow " QUARROW_VERSION) << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << QStringLiteral("quarrow " QUARROW_VERSION)
                            << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: " QUARROW_PROGRAM
                                << QString();
        QTest::newRow("-h with an address")
            << QStringList{"/tmp", "-h"} << 0 << "Usage: " QUARROW_PROGRAM << QString();
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << 2 << QString() << "Unknown option 'frobnicate'";
        QTest::newRow("Qt option without its value")
            << QStringList{"-platform"} << 2 << QString() << "Missing value after '-platform'";
        QTest::newRow("no display") << QStringList{} << 1 << QString() << "no display";
        QTest::newRow("no display, an address and a Qt option")
            << QStringList{"-style", "fusion", "/tmp"} << 1 << QString() << "no display";
    }
    void answersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Outcome outcome = Run(arguments);
        QVERIFY2(outcome.exitCode == exitCode,
                 qPrintable(QString("exit %1, stderr: %2").arg(outcome.exitCode).arg(outcome.err)));
        if (out.isEmpty())
            QCOMPARE(outcome.out, QString());
        else
            QVERIFY2(outcome.out.split('\n').contains(out) ||
                         outcome.out.split('\n').first().startsWith(out),
                     qPrintable(outcome.out));
        if (err.isEmpty()) {
            QCOMPARE(outcome.err, QString());
        } else {
            QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
            // One line, and no abort's trail of Qt's own messages.
            if (exitCode == 1)
                QCOMPARE(outcome.err.count('\n'), 1);
        }
    }

    // The help lists the program's options and Qt's, in the session's language.
    void helpListsEveryOption_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << "en_US.UTF-8"
                                 << QStringList{"--version", "-platform <name[:options]>",
                                                "-style <style>", "-reverse",
                                                "Show the version and exit."};
        QTest::newRow("French") << "fr_FR.UTF-8"
                                << QStringList{"--version",
                                               "-platform <nom[:options]>",
                                               "-style <style>",
                                               "-display <hôte:écran>",
                                               "-reverse",
                                               QString::fromUtf8("Affiche la version et quitte.")};
    }
    void helpListsEveryOption() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        const Outcome outcome = Run({"--help"}, language);
        QCOMPARE(outcome.exitCode, 0);
        for (const QString& text : texts)
            QVERIFY2(outcome.out.contains(text), qPrintable(text + " not in\n" + outcome.out));
    }
};

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "ProgramOptionsTest.moc"
