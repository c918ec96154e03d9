#pragma once

// Shared by the catalog's window tests: a start without a catalog, a run the thread manager
// shows, and the result tree in an order of its own.

#include "SearchTestSupport.h"
#include "catalog/CatalogStore.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "session/DesktopCatalog.h"
#include "ui/CNodeDlg.h"

#include <QAction>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

namespace quarrow::test {

// The user's catalog as the program finds it; every test starts without one.
inline void RemoveCatalog() {
    const std::string file = CatalogStore::DefaultFile();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((file + suffix).c_str());
}

// Adds place to the user's catalog and waits until it is read and live; false when it is not
// within the wait.
inline bool IndexLive(CMainFrame& frame, const std::string& place) {
    DesktopCatalog& catalog = frame.UserCatalog();
    catalog.Add(Q(place));
    return QTest::qWaitFor(
        [&] {
            const auto rows = catalog.Rows();
            return !catalog.Busy() && rows.size() == 1 && rows.front().live;
        },
        PollWait);
}

// Empties the results (New), then runs what start begins (a search or a disk-usage run; false
// when it does not begin) held at its first folder while the thread manager shows it, as its
// command opens it, and waits until the run ends. state is what the manager said of the start
// node. False when the run did not begin, reach its first folder or end.
inline bool RunShownInThreadManager(CMainFrame& frame, WorkerGate& gate,
                                    const std::function<bool()>& start, QString& state) {
    frame.Action(command::New)->trigger();
    state.clear();
    gate.Close();
    if (!start() || !gate.WaitUntilHeld()) {
        gate.Open();
        return false;
    }
    AnswerNextDialog<CNodeDlg>([&state](CNodeDlg& dialog) {
        if (dialog.NodeList()->topLevelItemCount() == 1)
            state = dialog.NodeList()->topLevelItem(0)->text(1);
        dialog.accept();
    });
    frame.Action(command::ManageThread)->trigger();
    gate.Open();
    return WaitIdle(frame);
}

// The result tree's rows as "path|size|type" lines in byte order: the walks' workers insert
// them in any order.
inline QStringList ResultRows(CMainFrame& frame) {
    frame.OutputBar()->Refresh();
    ResultTreeModel& model = *frame.OutputBar()->Model();
    model.ExpandAll();
    QStringList rows;
    QStringList above; // the names of the rows above, one per level
    for (int row = 0; row < model.rowCount({}); ++row) {
        const QModelIndex item = model.index(row, 0, {});
        above.resize(model.Depth(item));
        above.append(item.data().toString());
        rows.append("/" + above.join('/') + "|" + item.siblingAtColumn(1).data().toString() + "|" +
                    item.siblingAtColumn(2).data().toString());
    }
    rows.sort();
    return rows;
}

} // namespace quarrow::test
