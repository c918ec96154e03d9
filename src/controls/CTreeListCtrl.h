#pragma once

#include <QTreeView>

namespace quarrow {

class ResultTreeModel;

// A tree with columns over a ResultTreeModel: the header, the tree column with its expand
// buttons, and the other columns. A click on a heading sorts every level by that column
// through the model, first ascending and reversed by each further click on it. A double
// click on an item (after the tree's own expand or collapse) and a context-menu request are
// passed up as signals; a right press selects the item under the pointer first. Rows have a
// uniform height. User-interface thread only.
class CTreeListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CTreeListCtrl(QWidget* parent = nullptr);

    void SetResultModel(ResultTreeModel* model);

    // Expands (collapses) every item below every top-level item.
    void ExpandAll();
    void CollapseAll();

    [[nodiscard]] int GetColumnCount() const;
    [[nodiscard]] int GetColumnWidth(int column) const; // 0 for a missing column
    [[nodiscard]] bool SortAscending() const { return sortAscending_; }

Q_SIGNALS:
    // A double click on an item's row.
    void itemDoubleClicked(const QModelIndex& item);
    // A context-menu request: globalPos is the pointer, or the centre of the selected item's
    // label for a request from the keyboard (none is sent then without a selected item).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnHeaderClicked(int column);

    ResultTreeModel* model_ = nullptr; // not owned
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

} // namespace quarrow
