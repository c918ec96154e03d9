// A run whose catalog does not answer: another program holds the file's write lock and this
// program's own writer waits for it, holding the catalog. The run starts within the window's
// wait for the catalog, walks, and says so; once the lock is gone, runs answer from the catalog
// again.

#include "CatalogTestSupport.h"
#include "catalog/CatalogLister.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"

#include <QAction>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

namespace quarrow::test {

class CatalogWaitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        ResetProfile();
        RemoveCatalog();
    }

    void aCatalogThatDoesNotAnswerIsPassedBy() {
        TempTree tree;
        tree.Folder("a").File("a/x.txt", "abc").File("z.txt", "1");
        const std::string place = tree.Path("a");
        CMainFrame frame;
        DesktopCatalog& catalog = frame.UserCatalog();
        catalog.Add(Q(place));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto rows = catalog.Rows();
                return !catalog.Busy() && rows.size() == 1 && rows.front().state.place.lastFullRead;
            },
            PollWait));
        catalog.SetAnswerWait(std::chrono::milliseconds(200));
        SelectFolders(frame, {place});
        const auto diskUsage = [&] {
            frame.Action(command::New)->trigger();
            frame.Action(command::DiskUsage)->trigger();
            QVERIFY(WaitIdle(frame));
            frame.PollSearch();
        };

        // Another connection holds the write lock; this program's writer waits for it (its
        // busy timeout is seconds) with the catalog taken, which a probe finds taken.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(catalog.File().c_str(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::shared_ptr<Catalog> held = catalog.Get();
        auto writer = std::async(std::launch::async, [held] {
            held->NoteWatch(PlaceWatch{"/nowhere/", ::getpid(), std::time(nullptr), false, ""});
        });
        std::vector<std::future<bool>> probes;
        bool taken = false;
        for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
            probes.push_back(std::async(std::launch::async, [held] { return held->Covers("/"); }));
            taken = probes.back().wait_for(std::chrono::milliseconds(100)) ==
                    std::future_status::timeout;
        }
        QVERIFY(taken);

        // Waiting out the writer would answer from the catalog: the run walks instead.
        diskUsage();
        QCOMPARE(frame.RunLister(), nullptr);
        QCOMPARE(frame.Engine().LastRun().files, uint64_t{1});
        QVERIFY2(frame.MessageText().contains("The catalog did not answer in time"),
                 qPrintable(frame.MessageText()));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        writer.wait();
        probes.clear();

        // The catalog answers again once its late answer is in.
        QVERIFY(frame.Session().WaitForBackground(PollWait));
        diskUsage();
        QVERIFY(frame.RunLister() != nullptr);
        QVERIFY(frame.RunLister()->FoldersAnswered() > 0);
        QCOMPARE(frame.Engine().LastRun().files, uint64_t{1});
        QVERIFY(!frame.MessageText().contains("The catalog did not answer in time"));
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::CatalogWaitTest)
#include "CatalogWaitTest.moc"
