// Drives a real search in the main window over a folder and reports the time from Find From to
// "Search complete", the longest time the event loop went without running and the peak memory.
// With --treemap, runs Disk Usage over the folder instead and then opens the treemap of the
// results: the time until it shows them and the longest event-loop gap meanwhile, the same
// after the window grows, and after a zoom into the largest folder.
// Then Expand All and sorts with every row shown: the time each takes and the longest event-loop
// gap meanwhile; --in-one-go does them on the window's thread in one go instead, as a baseline.
// Usage: window_bench FOLDER PATTERN [--expand-when-found] [--in-one-go]
//        window_bench --treemap FOLDER
// (run with QT_QPA_PLATFORM=offscreen or under xvfb-run)

#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "frame/TreemapFrame.h"
#include "search/SearchEngine.h"
#include "views/CLeftView.h"
#include "views/ResultTreeModel.h"
#include "views/TreemapView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>

using namespace quarrow;

namespace {

// The folder as a left-tree item of its own, selected as the start node.
void SelectFolder(CMainFrame& frame, const std::string& path) {
    CLeftView& view = *frame.LeftView();
    const QModelIndex folder = view.InsertChild(
        view.RootItem(), NewNode(NodeKind::Directory, FolderFlags, path.substr(path.rfind('/') + 1),
                                 path + "/", {}, nullptr));
    view.SetMultiState(folder, CMultiTree::SelectedBit | CMultiTree::CaretBit,
                       CMultiTree::SelectedBit);
}

// Measures the longest time the event loop goes without running: a timer every 2 ms, and the
// longest gap between two of its ticks since the last Restart.
class GapMeter {
public:
    GapMeter() {
        ticker_.setInterval(2);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Restart() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        ticker_.start();
    }
    [[nodiscard]] qint64 Elapsed() const { return clock_.elapsed(); }
    [[nodiscard]] qint64 Longest() const { return std::max(longest_, clock_.elapsed() - last_); }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    QTimer ticker_;
};

// Runs the event loop until done() holds, looking every 2 ms; false after a minute.
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer check;
    QElapsedTimer waited;
    waited.start();
    bool reached = false;
    QObject::connect(&check, &QTimer::timeout, [&] {
        reached = done();
        if (reached || waited.elapsed() > 60000)
            loop.quit();
    });
    check.start(2);
    loop.exec();
    return reached;
}

int RunTreemap(const std::string& path) {
    CMainFrame frame;
    frame.show();
    SelectFolder(frame, path);
    GapMeter meter;
    meter.Restart();
    frame.Action(command::DiskUsage)->trigger();
    if (!RunUntil([&] { return frame.Engine().SearchIdle(); }))
        return 2;
    std::printf("disk usage in the window: %.3f s, %llu files, longest event-loop gap %lld ms\n",
                static_cast<double>(meter.Elapsed()) / 1000.0,
                static_cast<unsigned long long>(frame.Engine().FilesReported()), meter.Longest());
    frame.OutputBar()->Refresh();

    const auto measure = [&](const char* what, const std::function<void()>& start) {
        TreemapView* view = frame.Treemap() != nullptr ? frame.Treemap()->View() : nullptr;
        QElapsedTimer total;
        total.start();
        start();
        // The command itself (making and showing the window the first time) is one stretch on
        // the event loop; the gaps are measured from its end, while the worker lays out.
        const qint64 command = total.elapsed();
        meter.Restart();
        if (view == nullptr)
            view = frame.Treemap()->View();
        // The first check comes after the event loop ran, so the request is under way.
        const bool shown = RunUntil([&] { return view->UpToDate(); });
        view->repaint();
        std::printf("treemap, %s: %.3f s to lay out and show %dx%d (the command itself %lld ms), "
                    "longest event-loop gap %lld ms%s\n",
                    what, static_cast<double>(total.elapsed()) / 1000.0, view->width(),
                    view->height(), command, meter.Longest(),
                    shown ? "" : " (not shown within a minute)");
        return shown;
    };
    if (!measure("opened", [&] { frame.ShowTreemap(); }))
        return 2;
    TreemapFrame& window = *frame.Treemap();
    if (!measure("resized", [&] { window.resize(window.width() + 400, window.height() + 300); }))
        return 2;
    // The child of the start folder under the middle of the picture (the largest lies there
    // or near), when it is a folder.
    TreemapView& view = *window.View();
    const ResultTree& results = frame.Engine().Results();
    ResultItemId inner = view.ItemAt(view.rect().center());
    while (inner != ResultTree::Root && results.Parent(inner) != view.ZoomRoot())
        inner = results.Parent(inner);
    if (inner != ResultTree::Root && !inner.IsFile() &&
        !measure("zoomed in", [&] { view.ZoomTo(inner); }))
        return 2;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--treemap") {
        QApplication app(argc, argv);
        return RunTreemap(argv[2]);
    }
    bool expandWhenFound = false;
    bool inOneGo = false;
    for (int i = 3; i < argc; ++i) {
        const std::string flag = argv[i];
        expandWhenFound = expandWhenFound || flag == "--expand-when-found";
        inOneGo = inOneGo || flag == "--in-one-go";
        if (flag != "--expand-when-found" && flag != "--in-one-go")
            argc = 0; // refused below
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window_bench FOLDER PATTERN [--expand-when-found] [--in-one-go]\n"
                     "       window_bench --treemap FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    CMainFrame frame;
    frame.show();

    SelectFolder(frame, argv[1]); // Find From's start node

    // A timer every 2 ms: the longest gap between two of its ticks is the longest time the
    // event loop did not run.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    SearchRequest request;
    request.pattern = argv[2];
    request.expandOnFound = expandWhenFound;
    QTimer::singleShot(0, [&] {
        clock.start();
        ticker.start();
        if (!frame.StartFind(request))
            app.exit(2);
    });
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (clock.isValid() && frame.Engine().SearchIdle() &&
            frame.MessageText().startsWith("Search complete"))
            app.exit(0);
    });
    done.start();
    const int status = app.exec();
    done.stop(); // its exit would end every event loop that follows
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("window search: %.3f s to \"Search complete\", %llu files, longest event-loop "
                "gap %lld ms, peak memory %.1f MB\n",
                static_cast<double>(clock.elapsed()) / 1000.0,
                static_cast<unsigned long long>(frame.Engine().FilesReported()), longestGap,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (status != 0)
        return status;

    // Then Expand All, which makes every result a row of the view, and a click on the Size
    // heading, which re-sorts every level with every row shown: for each, the time until the
    // window has shown it and the longest event-loop gap meanwhile (mark: 100 ms).
    CTreeListCtrl& ctrl = *frame.OutputBar()->ResultTreeCtrl();
    if (inOneGo) {
        // For comparison: Expand All and the sort on the window's thread, each in one go.
        frame.OutputBar()->Model()->SetBackgroundItems(SIZE_MAX);
    }
    GapMeter meter;
    const auto measure = [&](const char* what, const std::function<void()>& command) {
        meter.Restart();
        command();
        const bool settled = RunUntil([&] { return !ctrl.Arranging(); });
        frame.repaint();
        const qint64 longest = meter.Longest();
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        std::printf("%s: %.3f s, longest event-loop gap %lld ms%s, peak memory %.1f MB%s\n", what,
                    static_cast<double>(meter.Elapsed()) / 1000.0, longest,
                    longest > 100 ? " (over the 100 ms mark)" : "",
                    static_cast<double>(now.ru_maxrss) / 1024.0,
                    settled ? "" : " (not settled within a minute)");
        return settled;
    };
    if (!measure("expand all", [&] { frame.Action(command::ExpandAll)->trigger(); }))
        return 2;
    if (!measure("sort by size", [&] { Q_EMIT ctrl.header()->sectionClicked(1); }))
        return 2;
    if (!measure("sort by name", [&] { Q_EMIT ctrl.header()->sectionClicked(0); }))
        return 2;
    if (!measure("collapse all", [&] { frame.Action(command::CollapseAll)->trigger(); }))
        return 2;
    return 0;
}
