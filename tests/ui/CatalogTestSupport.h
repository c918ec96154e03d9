#pragma once

// Shared by the catalog's window tests: a start without a catalog, and the result tree in an
// order of its own.

#include "SearchTestSupport.h"
#include "catalog/CatalogStore.h"
#include "frame/COutputBar.h"

#include <cstdio>

namespace quarrow::test {

// The user's catalog as the program finds it; every test starts without one.
inline void RemoveCatalog() {
    const std::string file = CatalogStore::DefaultFile();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((file + suffix).c_str());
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
