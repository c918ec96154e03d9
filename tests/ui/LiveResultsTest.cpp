// Results that follow the catalog: with a search of a local indexed place open in the Output
// panel, files created, renamed, grown and deleted and whole folders moved in and out reach
// its rows, the sums at every level and the treemap's picture; the current row of a file that
// goes moves to the row that took its place.

#include "LiveResultsSupport.h"
#include "SearchTestSupport.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"

#include <QAction>
#include <QSignalSpy>
#include <cstdio>
#include <fstream>
#include <functional>

namespace quarrow::test {
namespace {

// Searches the selected folders for pattern into the Output panel and waits until it ends.
bool Find(CMainFrame& frame, const char* pattern) {
    SearchRequest request;
    request.pattern = pattern;
    return frame.StartFind(request) && WaitIdle(frame);
}

// The name the tree's top folder has in the Output panel.
QString TopName(const TempTree& tree) {
    return Q(tree.Root().substr(tree.Root().rfind('/') + 1));
}

bool Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

class LiveResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        ResetProfile();
        RemoveCatalog();
    }

    void localChangesReachTheOpenResults() {
        TempTree tree;
        tree.Folder("a").Folder("a/b");
        tree.File("a/x.txt", "abc").File("a/b/y.txt", "defgh").File("z.txt", "1");
        tree.File("a/n.dat", "not matched");
        TempTree outside;
        outside.Folder("c").Folder("c/e").File("c/d.txt", "12").File("c/e/f.txt", "1234567");
        CMainFrame frame;
        QVERIFY(IndexLive(frame, tree.Root()));
        SelectFolders(frame, {tree.Root()});
        QVERIFY(Find(frame, "*.txt"));
        const QString top = TopName(tree);
        QCOMPARE(RowsBelow(frame, top), Sorted({".|9 B", "a|8 B", "a/b|5 B", "a/b/y.txt|5 B",
                                                "a/x.txt|3 B", "z.txt|1 B"}));

        struct Step {
            const char* what;
            std::function<bool()> change;
            QStringList rows;
        };
        const std::vector<Step> steps = {
            {"a file created, beside one the search does not match",
             [&] {
                 tree.File("a/b/other.dat", "12345678").File("a/b/new.txt", "1234");
                 return true;
             },
             {".|13 B", "a|12 B", "a/b|9 B", "a/b/new.txt|4 B", "a/b/y.txt|5 B", "a/x.txt|3 B",
              "z.txt|1 B"}},
            {"a file renamed",
             [&] { return Rename(tree.Path("a/x.txt"), tree.Path("a/w.txt")); },
             {".|13 B", "a|12 B", "a/b|9 B", "a/b/new.txt|4 B", "a/b/y.txt|5 B", "a/w.txt|3 B",
              "z.txt|1 B"}},
            {"a file grown",
             [&] {
                 std::ofstream(tree.Path("a/w.txt"), std::ios::app) << "4567890";
                 return true;
             },
             {".|20 B", "a|19 B", "a/b|9 B", "a/b/new.txt|4 B", "a/b/y.txt|5 B", "a/w.txt|10 B",
              "z.txt|1 B"}},
            {"a file deleted",
             [&] { return std::remove(tree.Path("a/b/y.txt").c_str()) == 0; },
             {".|15 B", "a|14 B", "a/b|4 B", "a/b/new.txt|4 B", "a/w.txt|10 B", "z.txt|1 B"}},
            {"a folder moved in",
             [&] { return Rename(outside.Path("c"), tree.Path("a/c")); },
             {".|24 B", "a|23 B", "a/b|4 B", "a/b/new.txt|4 B", "a/c|9 B", "a/c/d.txt|2 B",
              "a/c/e|7 B", "a/c/e/f.txt|7 B", "a/w.txt|10 B", "z.txt|1 B"}},
            {"a folder moved out",
             [&] { return Rename(tree.Path("a/c"), outside.Path("c")); },
             {".|15 B", "a|14 B", "a/b|4 B", "a/b/new.txt|4 B", "a/w.txt|10 B", "z.txt|1 B"}},
            {"the last match of a folder deleted",
             [&] { return std::remove(tree.Path("a/b/new.txt").c_str()) == 0; },
             {".|11 B", "a|10 B", "a/w.txt|10 B", "z.txt|1 B"}},
        };
        COutputBar& panel = *frame.OutputBar();
        for (const Step& step : steps) {
            // The file about to go is the current row.
            const bool deleting = std::string(step.what) == "a file deleted";
            if (deleting) {
                panel.Refresh();
                QVERIFY(panel.SelectResult(ResultNamed(frame, "y.txt")));
            }
            QVERIFY2(step.change(), step.what);
            QTRY_VERIFY2_WITH_TIMEOUT(
                RowsBelow(frame, top) == Sorted(step.rows),
                qPrintable(QString(step.what) + ":\n" + RowsBelow(frame, top).join('\n')),
                PollWait);
            const QString total = step.rows.front().section('|', 1).chopped(2);
            QCOMPARE(PictureTotal(frame), total.toULongLong());
            if (deleting) {
                const ResultItemId current = panel.CurrentResult();
                QVERIFY(current != ResultTree::Root);
                const std::string name = frame.Engine().Results().Name(current);
                QVERIFY2(!name.empty() && name != "y.txt", name.c_str());
            }
        }

        // Emptied, the tree follows none of the runs before.
        frame.Action(command::New)->trigger();
        QSignalSpy changed(&frame, &CMainFrame::catalogFoldersChanged);
        tree.File("a/late.txt", "123");
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), PollWait);
        QTest::qWait(500); // what the change would have added, had it been followed
        QVERIFY(frame.Engine().Results().Empty());
    }

    // Two searches into one tree, of one folder: a change there keeps what each matches.
    void theResultsOfEveryRunInAFolderFollow() {
        TempTree tree;
        tree.File("x.txt", "abc").File("y.dat", "defgh");
        CMainFrame frame;
        QVERIFY(IndexLive(frame, tree.Root()));
        SelectFolders(frame, {tree.Root()});
        for (const char* pattern : {"*.txt", "*.dat"}) {
            QVERIFY(Find(frame, pattern));
        }
        const QString top = TopName(tree);
        QCOMPARE(RowsBelow(frame, top), Sorted({".|8 B", "x.txt|3 B", "y.dat|5 B"}));
        tree.File("z.txt", "1").File("w.dat", "12").File("v.log", "123");
        QTRY_VERIFY2_WITH_TIMEOUT(
            RowsBelow(frame, top) ==
                Sorted({".|11 B", "w.dat|2 B", "x.txt|3 B", "y.dat|5 B", "z.txt|1 B"}),
            qPrintable(RowsBelow(frame, top).join('\n')), PollWait);
    }

    // A folder whose name is not UTF-8 (Latin-1 "café") is followed by its bytes.
    void aFolderNamedInOtherBytesFollows() {
        TempTree tree;
        tree.Folder("caf\xe9").File("caf\xe9/h.txt", "12");
        CMainFrame frame;
        QVERIFY(IndexLive(frame, tree.Root()));
        SelectFolders(frame, {tree.Root()});
        QVERIFY(Find(frame, "*.txt"));
        const QString top = TopName(tree);
        const QString folder = QString::fromUtf8("caf\xe9");
        QCOMPARE(RowsBelow(frame, top), Sorted({".|2 B", folder + "|2 B", folder + "/h.txt|2 B"}));
        tree.File("caf\xe9/i.txt", "123");
        QTRY_VERIFY2_WITH_TIMEOUT(
            RowsBelow(frame, top) ==
                Sorted({".|5 B", folder + "|5 B", folder + "/h.txt|2 B", folder + "/i.txt|3 B"}),
            qPrintable(RowsBelow(frame, top).join('\n')), PollWait);
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::LiveResultsTest)
#include "LiveResultsTest.moc"
