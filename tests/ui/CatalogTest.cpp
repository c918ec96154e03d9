// The catalog in the main window: the Options page's places, runs answered from the catalog,
// the thread manager saying so, and the watches that keep a place live.

#include "CatalogTestSupport.h"
#include "SearchTestSupport.h"
#include "catalog/CatalogLister.h"
#include "controls/UpDownEdit.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"
#include "ui/CNodeDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/CatalogPage.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace quarrow::test {
namespace {

// Whether the catalog's listing of folder names an entry.
bool Holds(DesktopCatalog& catalog, const std::string& folder, const std::string& name) {
    const std::shared_ptr<Catalog> open = catalog.Get();
    const auto kept = open ? open->Find(folder) : nullptr;
    if (!kept)
        return false;
    const auto entries = UnpackEntries(kept->entries);
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&](const DirectoryEntry& entry) { return entry.name == name; });
}

// Adds path as a place and waits until it is read and live, as the catalog says to every
// program.
bool Index(CMainFrame& frame, const std::string& path) {
    return IndexLive(frame, path) &&
           QTest::qWaitFor(
               [&] {
                   const std::vector<std::string> live = frame.UserCatalog().Get()->LivePlaces();
                   return std::find(live.begin(), live.end(), path + "/") != live.end();
               },
               PollWait);
}

// A small tree of files in two levels: 3 files, 9 bytes.
void SmallTree(TempTree& tree) {
    tree.Folder("a").Folder("a/b").File("a/x.txt", "abc").File("a/b/y.txt", "defgh");
    tree.File("z.txt", "1");
}

} // namespace

class CatalogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        ResetProfile();
        RemoveCatalog();
    }

    void optionsPageAddsShowsAndRemovesAPlace() {
        TempTree tree;
        SmallTree(tree);
        CMainFrame frame;
        COptionsDlg dialog(&frame);
        dialog.SetCatalog(&frame.UserCatalog());
        dialog.show();
        CatalogPage& page = *dialog.CatalogTab();
        QTreeWidget& list = *page.PlaceList();
        auto* address = page.findChild<QLineEdit*>("placeAddressEdit");

        // Something that is no folder is refused in words, and nothing is added.
        address->setText(Q(tree.Path("missing")));
        page.findChild<QPushButton*>("addPlaceButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.Problem().isEmpty(), PollWait);
        QVERIFY2(page.Problem().contains(Q(tree.Path("missing"))), qPrintable(page.Problem()));
        QCOMPARE(list.topLevelItemCount(), 0);

        // The first place makes the catalog; the page shows what it holds once read, and that
        // the window keeps it live, which the command line learns from the catalog.
        address->setText(Q(tree.Root()));
        page.findChild<QPushButton*>("addPlaceButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(list.topLevelItemCount() == 1
                                      ? list.topLevelItem(0)->text(CatalogPage::StateColumn)
                                      : QString(),
                                  QString("Live"), PollWait);
        const std::string place = tree.Root() + "/";
        QTreeWidgetItem& row = *list.topLevelItem(0);
        QCOMPARE(row.text(CatalogPage::PlaceColumn), Q(place));
        QCOMPARE(row.text(CatalogPage::FilesColumn), QString("3"));
        QCOMPARE(row.text(CatalogPage::SizeColumn), QString("9 B"));
        QVERIFY(row.text(CatalogPage::ReadColumn) != "Never");
        const auto live = [&] {
            const std::vector<std::string> places = frame.UserCatalog().Get()->LivePlaces();
            return std::find(places.begin(), places.end(), place) != places.end();
        };
        QTRY_VERIFY_WITH_TIMEOUT(live(), PollWait);

        // Removed, the place leaves the page, the catalog and the watches.
        row.setSelected(true);
        page.findChild<QPushButton*>("removePlaceButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(list.topLevelItemCount(), 0, PollWait);
        QVERIFY(frame.UserCatalog().Get()->Places().empty());
        QVERIFY(!live());
        QVERIFY(!Holds(frame.UserCatalog(), place + "a/", "x.txt"));
    }

    // The catalog's settings go from the Options page to the catalog and the settings file.
    void optionsSetTheCheckIntervalAndTheBound() {
        {
            CMainFrame frame;
            QCOMPARE(frame.UserCatalog().CurrentSettings().maxBytes, Catalog::DefaultMaxBytes);
            QCOMPARE(frame.UserCatalog().CurrentSettings().checkInterval, std::chrono::hours(1));
            AnswerNextDialog<COptionsDlg>([](COptionsDlg& dialog) {
                dialog.CatalogTab()->CheckEdit()->setValue(5);
                dialog.CatalogTab()->SizeEdit()->setValue(64);
                dialog.findChild<QPushButton*>("okButton")->click();
            });
            frame.Action(command::Options)->trigger();
            QCOMPARE(frame.UserCatalog().CurrentSettings().maxBytes, uint64_t{64} << 20);
            QCOMPARE(frame.UserCatalog().CurrentSettings().checkInterval, std::chrono::minutes(5));
        }
        CMainFrame again;
        QCOMPARE(again.UserCatalog().CurrentSettings().maxBytes, uint64_t{64} << 20);
        QCOMPARE(again.catalogCheckMinutes, 5);
    }

    // A search and a disk-usage run below an indexed place list nothing: the catalog answers,
    // with the rows and sums a walk gives, and the thread manager says so.
    void runsBelowAnIndexedPlaceAnswerFromTheCatalog() {
        TempTree tree;
        SmallTree(tree);
        WorkerGate gate;
        CMainFrame frame;
        gate.Install(frame.Engine());
        QVERIFY(Index(frame, tree.Root()));

        // Each run is held at its first folder while the thread manager shows it; what it said
        // of the start node is kept in state.
        QString state;
        const auto run = [&](bool diskUsage) {
            const auto start = [&] {
                SearchRequest request;
                request.pattern = "*.txt";
                if (!diskUsage)
                    return frame.StartFind(request);
                frame.Action(command::DiskUsage)->trigger();
                return true;
            };
            QVERIFY(RunShownInThreadManager(frame, gate, start, state));
            QCOMPARE(frame.Engine().LastRun().diskUsage, diskUsage);
        };
        SelectFolders(frame, {tree.Path("a")});
        for (const bool diskUsage : {false, true}) {
            const char* name = diskUsage ? "disk usage" : "search";
            const int64_t before = std::time(nullptr);
            run(diskUsage);
            const int64_t after = std::time(nullptr);
            QVERIFY2(frame.RunLister() != nullptr, name);
            QVERIFY2(frame.RunLister()->FoldersAnswered() == 2, name);
            QVERIFY2(frame.RunLister()->FoldersRead() == 0, name);
            const QStringList answered = ResultRows(frame);
            QVERIFY2(answered.join('\n').contains("y.txt|5 B"), qPrintable(answered.join('\n')));
            QVERIFY2(state == CNodeDlg::CatalogText(before) ||
                         state == CNodeDlg::CatalogText(after),
                     qPrintable(state));
            QVERIFY(state.startsWith("From the catalog, verified "));

            // The same run walked, once the place is no longer indexed.
            frame.UserCatalog().Remove(tree.Root() + "/");
            QVERIFY(QTest::qWaitFor([&] { return frame.UserCatalog().Rows().empty(); }, PollWait));
            run(diskUsage);
            QVERIFY2(frame.RunLister()->FoldersAnswered() == 0, name);
            QCOMPARE(ResultRows(frame), answered);
            QCOMPARE(state, QString("Searching"));
            QVERIFY(Index(frame, tree.Root()));
        }
    }

    void aFileCreatedInALivePlaceReachesTheCatalog() {
        TempTree tree;
        SmallTree(tree);
        CMainFrame frame;
        QVERIFY(Index(frame, tree.Root()));
        QSignalSpy changed(&frame, &CMainFrame::catalogFoldersChanged);
        const std::string folder = tree.Path("a/b") + "/";
        QVERIFY(!Holds(frame.UserCatalog(), folder, "new.txt"));
        tree.File("a/b/new.txt", "1234");
        QTRY_VERIFY_WITH_TIMEOUT(Holds(frame.UserCatalog(), folder, "new.txt"), PollWait);
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), PollWait);
        const auto folders = changed.front().front().value<std::vector<std::string>>();
        QVERIFY(std::find(folders.begin(), folders.end(), folder) != folders.end());
        // The page's count follows.
        QTRY_COMPARE_WITH_TIMEOUT(frame.UserCatalog().Rows().front().state.totals.files,
                                  uint64_t{4}, PollWait);
    }

    // A catalog file that cannot be read is named, set aside, and searches go on.
    void aDamagedCatalogIsNamedAndSetAside() {
        const std::string file = CatalogStore::DefaultFile();
        QVERIFY(QDir().mkpath(QFileInfo(Q(file)).absolutePath()));
        std::ofstream(file) << std::string(8192, 'x');
        TempTree tree;
        SmallTree(tree);
        CMainFrame frame;
        QTRY_VERIFY_WITH_TIMEOUT(frame.MessageText().contains(Q(file)), PollWait);
        QVERIFY2(frame.MessageText().contains("set aside"), qPrintable(frame.MessageText()));
        SelectFolders(frame, {tree.Root()});
        SearchRequest request;
        request.pattern = "*.txt";
        QVERIFY(frame.StartFind(request));
        QVERIFY(WaitIdle(frame));
        QCOMPARE(frame.Engine().LastRun().files, uint64_t{3});
    }
};

} // namespace quarrow::test

QTEST_MAIN(quarrow::test::CatalogTest)
#include "CatalogTest.moc"
