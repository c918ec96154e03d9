// Results that follow the catalog on the private Samba server: with a disk-usage run of an
// indexed folder of the writable share open in the Output panel, what a second SMB client (the
// smbclient program) creates, renames and deletes, and a folder it moves out, reach the rows
// and the sums at every level.

#include "LiveResultsSupport.h"
#include "LocalServers.h"
#include "SearchTestSupport.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"
#include "support/RunProgram.h"

#include <QAction>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace quarrow::test {
namespace {

// The state folder of the private Samba server that ctest started.
std::string SambaDir() {
    return qEnvironmentVariable("QUARROW_SAMBA_DIR").toStdString();
}

// Runs smbclient on the writable share with commands; its errors when it fails.
std::string Smbclient(const std::string& commands) {
    const std::string dir = SambaDir();
    const ProgramOutcome outcome =
        RunProgram("/usr/bin/smbclient",
                   {"//127.0.0.1/live", "-p",
                    QString::fromStdString(ReadWholeFile(dir + "/port")).trimmed().toStdString(),
                    "-s", dir + "/client.conf", "-N", "-c", commands},
                   {"HOME=" + dir + "/client-home", "PATH=/usr/bin:/bin"});
    return outcome.status == 0 ? std::string() : commands + "\n" + outcome.out + outcome.err;
}

} // namespace

class SambaLiveResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(UsePrivateSambaServer(), "the samba fixture is not running"); }
    void init() {
        ResetProfile();
        RemoveCatalog();
    }

    void changesThroughAnotherClientReachTheOpenResults() {
        const std::string name = "results-" + std::to_string(::getpid());
        const std::string place = "//127.0.0.1/live/" + name + "/";
        TempTree files;
        files.File("three", "abc").File("five", "defgh");
        const std::string in = name + "\\";
        QCOMPARE(Smbclient("mkdir " + name + "; mkdir " + in + "sub; put " + files.Path("three") +
                           " " + in + "a.txt; put " + files.Path("five") + " " + in +
                           "sub\\b.txt; mkdir " + name + "-outside"),
                 std::string());
        struct Cleanup {
            std::string disk;
            ~Cleanup() {
                std::error_code ignored;
                std::filesystem::remove_all(disk, ignored);
                std::filesystem::remove_all(disk + "-outside", ignored);
            }
        } cleanup{SambaDir() + "/shares/live/" + name};

        CMainFrame frame;
        QVERIFY(IndexLive(frame, place));
        // The folder in the left tree, selected alone.
        QVERIFY(GoTo(frame, Q(place.substr(0, place.size() - 1))));
        CLeftView& tree = *frame.LeftView();
        const QModelIndex folder = tree.FindChildByName(name, tree.currentIndex());
        QVERIFY(folder.isValid());
        tree.SelectAllVisible(false);
        tree.SetMultiState(folder, CMultiTree::SelectedBit | CMultiTree::CaretBit,
                           CMultiTree::SelectedBit);
        frame.Action(command::DiskUsage)->trigger();
        QVERIFY(WaitIdle(frame));
        const QString top = Q(name);
        QCOMPARE(RowsBelow(frame, top), Sorted({".|8 B", "a.txt|3 B", "sub|5 B", "sub/b.txt|5 B"}));

        struct Step {
            const char* what;
            std::string commands;
            QStringList rows;
        };
        const std::vector<Step> steps = {
            {"a file created",
             "put " + files.Path("five") + " " + in + "sub\\c.txt",
             {".|13 B", "a.txt|3 B", "sub|10 B", "sub/b.txt|5 B", "sub/c.txt|5 B"}},
            {"a file renamed",
             "rename " + in + "a.txt " + in + "d.txt",
             {".|13 B", "d.txt|3 B", "sub|10 B", "sub/b.txt|5 B", "sub/c.txt|5 B"}},
            {"a file deleted",
             "del " + in + "sub\\b.txt",
             {".|8 B", "d.txt|3 B", "sub|5 B", "sub/c.txt|5 B"}},
            {"a folder moved out",
             "rename " + in + "sub " + name + "-outside\\sub",
             {".|3 B", "d.txt|3 B"}},
        };
        for (const Step& step : steps) {
            QCOMPARE(Smbclient(step.commands), std::string());
            QTRY_VERIFY2_WITH_TIMEOUT(
                RowsBelow(frame, top) == Sorted(step.rows),
                qPrintable(QString(step.what) + ":\n" + RowsBelow(frame, top).join('\n')),
                PollWait);
        }
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::SambaLiveResultsTest)
#include "SambaLiveResultsTest.moc"
