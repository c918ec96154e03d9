#pragma once

// Shared by the window tests of results that follow the catalog: the rows below a folder, and
// a result found by name.

#include "CatalogTestSupport.h"
#include "search/ResultTreeSnapshot.h"

namespace quarrow::test {

// The Output panel's rows below the folder named top (top itself as "."), as "path|size" with
// the path from top, in byte order: the names and the sums at every level.
inline QStringList RowsBelow(CMainFrame& frame, const QString& top) {
    QStringList rows;
    const QString marker = "/" + top;
    for (const QString& row : ResultRows(frame)) {
        const QStringList fields = row.split('|');
        const qsizetype at = fields[0].indexOf(marker + "/");
        if (at < 0 && !fields[0].endsWith(marker))
            continue;
        const QString below = at < 0 ? QString() : fields[0].mid(at + marker.size() + 1);
        rows.append((below.isEmpty() ? QString(".") : below) + "|" + fields[1]);
    }
    rows.sort();
    return rows;
}

inline QStringList Sorted(QStringList rows) {
    rows.sort();
    return rows;
}

// The sum the treemap's picture of the results has at its top.
inline uint64_t PictureTotal(CMainFrame& frame) {
    return frame.Engine().Results().TakeSnapshot().nodes[0].size;
}

// The first result named name, depth first; the root for none.
inline ResultItemId ResultNamed(CMainFrame& frame, const std::string& name) {
    ResultItemId found = ResultTree::Root;
    frame.Engine().Results().Visit([&](const ResultItemData& item, int) {
        if (found == ResultTree::Root && item.name == name)
            found = item.id;
    });
    return found;
}

} // namespace quarrow::test
