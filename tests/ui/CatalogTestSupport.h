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
inline QStringList ResultRows(QAbstractItemModel& model, const QModelIndex& parent = {},
                              const QString& above = {}) {
    QStringList rows;
    if (model.canFetchMore(parent))
        model.fetchMore(parent);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        const QString path = above + "/" + item.data().toString();
        rows.append(path + "|" + item.siblingAtColumn(1).data().toString() + "|" +
                    item.siblingAtColumn(2).data().toString());
        rows += ResultRows(model, item, path);
    }
    rows.sort();
    return rows;
}
inline QStringList ResultRows(CMainFrame& frame) {
    frame.OutputBar()->Refresh();
    return ResultRows(*frame.OutputBar()->Model());
}

} // namespace quarrow::test
