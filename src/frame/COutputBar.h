#pragma once

#include "search/ResultTree.h"

#include <QDockWidget>
#include <QModelIndex>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

namespace quarrow {

class CTreeListCtrl;
class DesktopSession;
class ResultTreeModel;

// The output panel: a dock widget titled "Output" (bottom edge only, floatable, closable)
// filled by a CTreeListCtrl over the engine's result tree. It reads its column widths
// ("ColumnOutput0..2" in "UI") and its sizes (section "Output-SCBar-123") when made and
// writes them when destroyed. The Size column shows each item's share of its parent as a bar
// and a percentage (SizeShareDelegate). Its context menu offers Expand All, Collapse All and
// the treemap of the results, after Open, Open Containing Folder, Copy Path and Copy Name for
// the item under the pointer; items drag out as their URLs and paths. A double
// click on a result asks the frame to show it (resultActivated). A timer picks up the tree's
// changes in batches. The menu also leads to the places the last run could not read
// (skippedPlacesRequested), enabled while there are some. Escape hides the panel only while
// the focus is inside it. User-interface thread only.
class COutputBar : public QDockWidget {
    Q_OBJECT
public:
    COutputBar(ResultTree& results, QWidget* parent);
    ~COutputBar() override;

    [[nodiscard]] CTreeListCtrl* ResultTreeCtrl() const { return resultTree_; }
    [[nodiscard]] ResultTreeModel* Model() const { return model_; }
    [[nodiscard]] QMenu* ContextMenu() const { return menu_; }
    // The docked (bottom) and floating sizes read at creation.
    [[nodiscard]] QSize DockedSize() const { return horz_; }
    [[nodiscard]] QSize FloatingSize() const { return float_; }

    void ExpandAll();
    void CollapseAll();
    // Picks up the tree's changes now rather than at the next tick: all of them, or (Some) as
    // many as one tick may take.
    void Refresh();
    void RefreshSome();
    // The context menu's entries: the frame's Expand All, Collapse All and Treemap commands.
    void SetContextMenuActions(QAction* expandAll, QAction* collapseAll, QAction* treemap);
    // Gives the menu the actions on the item under the pointer (ItemActions), which hand the
    // desktop what session opens. Open on a container shows it (resultActivated); why the
    // desktop could not do what was asked comes back through failed.
    void SetItemActions(DesktopSession* session, std::function<void(const QString&)> failed);
    // Fills the context menu for the item at globalPos (none: only the panel's entries) and
    // shows it there.
    void ShowContextMenu(const QPoint& globalPos);
    // Makes an item the current one, opening the levels above it; false for an id the tree
    // no longer holds.
    bool SelectResult(ResultItemId item);
    // The current item, ResultTree::Root for none.
    [[nodiscard]] ResultItemId CurrentResult() const;
    // Gives the panel the frame's Hide Output command; its key works only inside the panel.
    void SetHideAction(QAction* hideOutput);
    // How many places the last run could not read: enables the menu's Skipped Places entry.
    void SetSkippedCount(uint64_t count);
    [[nodiscard]] QAction* SkippedPlacesAction() const { return skippedPlaces_; }

Q_SIGNALS:
    void resultActivated(ResultItemId item);
    // The current item changed (ResultTree::Root: none).
    void currentResultChanged(ResultItemId item);
    void skippedPlacesRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadSizes();
    void WriteSizes();
    // Widths with which every column shows its texts whole (the size with its share), for a run
    // with none stored.
    void FitColumnsToTexts();
    // The item's actions (none for an invalid index), then the panel's own entries.
    void FillContextMenu(const QModelIndex& at);
    void RepaintShares();
    // Tells of a new current item (currentResultChanged), however it became current.
    void FollowCurrent();

    ResultTree& results_;          // not owned: the engine's tree outlives the panel
    uint64_t paintedRevision_ = 0; // the tree's revision when the rows were last repainted
    ResultItemId shownCurrent_;    // the current item currentResultChanged last told of
    CTreeListCtrl* resultTree_;    // owned (Qt child)
    ResultTreeModel* model_;       // owned (Qt child)
    QMenu* menu_;                  // owned (Qt child)
    QAction* skippedPlaces_;       // owned (Qt child)
    // The panel's own entries, after those of the item (owned, Qt children; null for a
    // separator).
    std::vector<QAction*> panelEntries_;
    DesktopSession* session_ = nullptr; // not owned: outlives the window; null: no item actions
    std::function<void(const QString&)> failed_;
    std::array<int, 3> columnWidths_{500, 100, 100};
    QSize horz_;
    QSize vert_;
    QSize float_;
};

} // namespace quarrow
