// Drives a real search in the main window over a folder and reports the time from Find From to
// "Search complete", the longest time the event loop went without running and the peak memory.
// Usage: window_bench FOLDER PATTERN [--expand-when-found]
// (run with QT_QPA_PLATFORM=offscreen or under xvfb-run)

#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "search/SearchEngine.h"
#include "views/CLeftView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <cstdio>
#include <string>
#include <sys/resource.h>

using namespace quarrow;

int main(int argc, char** argv) {
    const bool expandWhenFound = argc == 4 && std::string(argv[3]) == "--expand-when-found";
    if (argc != 3 && !expandWhenFound) {
        std::fprintf(stderr, "usage: window_bench FOLDER PATTERN [--expand-when-found]\n");
        return 2;
    }
    QApplication app(argc, argv);
    CMainFrame frame;
    frame.show();

    // The folder as a left-tree item of its own, selected as Find From's start node.
    const std::string path = argv[1];
    CLeftView& view = *frame.LeftView();
    ResourceNode* desktop = view.NodeOf(view.RootItem());
    ResourceNode* folder = NewNode(NodeKind::Directory, FolderFlags,
                                   path.substr(path.rfind('/') + 1), path + "/", {}, desktop);
    CLeftView::InsertFolderItem(folder, desktop, nullptr);
    view.SetMultiState(view.TreeModel().IndexOf(static_cast<const TreeItem*>(folder->treeItem)),
                       CMultiTree::SelectedBit | CMultiTree::CaretBit, CMultiTree::SelectedBit);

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
            frame.MessageText() == "Search complete")
            app.exit(0);
    });
    done.start();
    const int status = app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("window search: %.3f s to \"Search complete\", %llu files, longest event-loop "
                "gap %lld ms, peak memory %.1f MB\n",
                static_cast<double>(clock.elapsed()) / 1000.0,
                static_cast<unsigned long long>(frame.Engine().FilesReported()), longestGap,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (status != 0)
        return status;

    // Then Expand All, which makes every result a row of the view: the time until the window
    // has painted it, and the memory that takes.
    QElapsedTimer expanding;
    expanding.start();
    frame.Action(command::ExpandAll)->trigger();
    frame.repaint();
    const double expandSeconds = static_cast<double>(expanding.elapsed()) / 1000.0;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("expand all: %.3f s, peak memory %.1f MB\n", expandSeconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0);

    // A click on the Size heading re-sorts every level with every row shown.
    QElapsedTimer sorting;
    sorting.start();
    Q_EMIT frame.OutputBar()->ResultTreeCtrl()->header()->sectionClicked(1);
    frame.repaint();
    std::printf("sort by size: %.3f s\n", static_cast<double>(sorting.elapsed()) / 1000.0);
    return 0;
}
