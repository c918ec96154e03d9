// Screenshots of disk usage to look at: runs Disk Usage over a folder in the main window, then
// saves the window with the output panel (sorted by size, the first levels open) and the
// treemap window. Not a test: a tool to look at the pictures by eye.
// Usage: treemap_shots FOLDER OUTPUT_FOLDER (under xvfb-run or QT_QPA_PLATFORM=offscreen)
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/COutputBar.h"
#include "frame/TreemapFrame.h"
#include "views/TreemapView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <cstdio>

using namespace quarrow;
using namespace quarrow::test;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: treemap_shots FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[2]);
    CMainFrame frame;
    frame.resize(1100, 760);
    frame.show();
    SelectFolders(frame, {argv[1]});
    frame.Action(command::DiskUsage)->trigger();
    if (!QTest::qWaitFor([&] { return frame.Engine().SearchIdle(); }, 120000))
        return 1;
    COutputBar& panel = *frame.OutputBar();
    panel.Refresh();
    CTreeListCtrl& ctrl = *panel.ResultTreeCtrl();
    Q_EMIT ctrl.header()->sectionClicked(1); // by size, twice: the largest first
    Q_EMIT ctrl.header()->sectionClicked(1);
    ctrl.setColumnWidth(0, 420);
    ctrl.setColumnWidth(1, 170);
    frame.resizeDocks({&panel}, {430}, Qt::Vertical);
    ResultTreeModel& model = *panel.Model();
    model.SetExpanded(model.index(0, 0, {}), true);
    QTest::qWait(50);
    const QModelIndex first = model.ChildRows(model.index(0, 0, {})).value(0);
    model.SetExpanded(first, true);
    ctrl.setCurrentIndex(model.ChildRows(first).value(1));
    QTest::qWait(300);
    if (!frame.grab().save(output + "/panel-bars.png"))
        return 1;

    frame.ShowTreemap();
    TreemapFrame& window = *frame.Treemap();
    window.resize(1000, 700);
    TreemapView& view = *window.View();
    if (!QTest::qWaitFor([&] { return view.UpToDate(); }, 60000))
        return 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(view.rect().center()),
                     QPointF(view.mapToGlobal(view.rect().center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::qWait(300);
    if (!window.grab().save(output + "/treemap.png"))
        return 1;
    // Zoomed into the folder under the middle of the picture.
    const ResultTree& results = frame.Engine().Results();
    ResultItemId inner = view.ItemAt(view.rect().center());
    while (inner != ResultTree::Root && results.Parent(inner) != view.ZoomRoot())
        inner = results.Parent(inner);
    if (inner != ResultTree::Root && !inner.IsFile()) {
        view.ZoomTo(inner);
        if (!QTest::qWaitFor([&] { return view.UpToDate() && view.ZoomRoot() == inner; }, 60000))
            return 1;
        if (!window.grab().save(output + "/treemap-zoomed.png"))
            return 1;
    }
    std::printf("saved in %s\n", argv[2]);
    return 0;
}
