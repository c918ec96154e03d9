// Drives a real search in the main window over a folder and reports the time from Find From to
// "Search complete" and the longest time the event loop went without running.
// Usage: window_bench FOLDER PATTERN (run with QT_QPA_PLATFORM=offscreen or under xvfb-run)

#include "frame/CMainFrame.h"
#include "search/SearchEngine.h"
#include "views/CLeftView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace quarrow;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_bench FOLDER PATTERN\n");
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
    std::printf("window search: %.3f s to \"Search complete\", %llu files, longest event-loop "
                "gap %lld ms\n",
                static_cast<double>(clock.elapsed()) / 1000.0,
                static_cast<unsigned long long>(frame.Engine().FilesReported()), longestGap);
    return status;
}
