#pragma once

#include <QTreeView>

namespace quarrow {

class ResultTreeModel;

// A tree with columns over a ResultTreeModel, whose rows are a flat list of the tree's shown
// items: the header, the tree column with each row indented by its depth behind its expand
// arrow, and the other columns. The arrow (a click on it, a double click on the row, Right,
// Left, + and -, * for the whole branch) opens and closes a container through the model;
// Left on a closed row goes to the container above it, Right on an open one to its first
// item. A click on a heading sorts every level by that column through the model, first
// ascending and reversed by each further click on it. A double click on an item (after its
// opening or closing) and a context-menu request are passed up as signals; a right press
// selects the item under the pointer first. Rows have a uniform height. User-interface thread
// only.
class CTreeListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CTreeListCtrl(QWidget* parent = nullptr);

    void SetResultModel(ResultTreeModel* model);

    // Opens (closes) every container, through the model: a large tree is listed on a thread
    // of its own meanwhile (Arranging()); Collapse All ends an Expand All under way.
    void ExpandAll();
    void CollapseAll();

    [[nodiscard]] int GetColumnCount() const;
    [[nodiscard]] int GetColumnWidth(int column) const; // 0 for a missing column
    [[nodiscard]] bool SortAscending() const { return sortAscending_; }
    // Whether an Expand All or a sort is still being carried out.
    [[nodiscard]] bool Arranging() const;

Q_SIGNALS:
    // A double click on an item's row.
    void itemDoubleClicked(const QModelIndex& item);
    // A context-menu request: globalPos is the pointer, or the centre of the selected item's
    // label for a request from the keyboard (none is sent then without a selected item).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnHeaderClicked(int column);
    // Whether a point of the viewport is on the expand arrow of a row that has one.
    [[nodiscard]] bool OnArrow(const QModelIndex& item, const QPoint& at) const;
    void Toggle(const QModelIndex& item);

    ResultTreeModel* model_ = nullptr; // not owned
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

} // namespace quarrow
