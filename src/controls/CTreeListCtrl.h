#pragma once

#include <QTreeView>

class QTimer;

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

    // Expands (collapses) every item below every top-level item. A tree too large to open in
    // one go is opened a slice at a time between the window's other work, and shown expanded
    // once it is all open (Arranging() until then); Collapse All ends that.
    void ExpandAll();
    void CollapseAll();

    [[nodiscard]] int GetColumnCount() const;
    [[nodiscard]] int GetColumnWidth(int column) const; // 0 for a missing column
    [[nodiscard]] bool SortAscending() const { return sortAscending_; }
    // Whether an Expand All or a sort is still being carried out, a step at a time.
    [[nodiscard]] bool Arranging() const;
    // How long one slice of Expand All may take, in milliseconds.
    static constexpr int ExpandSlice = 40;
    void SetExpandSlice(int milliseconds) { expandSlice_ = milliseconds; }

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
    void ContinueExpandAll();

    ResultTreeModel* model_ = nullptr; // not owned
    QTimer* expandTimer_;              // owned (Qt child): the next slice of an Expand All
    int expandSlice_ = ExpandSlice;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

} // namespace quarrow
