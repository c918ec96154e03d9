#pragma once

#include "search/ResultTree.h"

#include <QDockWidget>
#include <array>
#include <cstdint>

class QMenu;

namespace quarrow {

class CTreeListCtrl;
class ResultTreeModel;

// The output panel: a dock widget titled "Output" (bottom edge only, floatable, closable)
// filled by a CTreeListCtrl over the engine's result tree. It reads its column widths
// ("ColumnOutput0..2" in "UI") and its sizes (section "Output-SCBar-123") when made and
// writes them when destroyed. The Size column shows each item's share of its parent as a bar
// and a percentage (SizeShareDelegate). Its context menu offers Expand All, Collapse All and
// the treemap of the results; a double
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

private:
    void ReadSizes();
    void WriteSizes();
    // Widths with which every column shows its texts whole (the size with its share), for a run
    // with none stored.
    void FitColumnsToTexts();
    void RepaintShares();

    ResultTree& results_;          // not owned: the engine's tree outlives the panel
    uint64_t paintedRevision_ = 0; // the tree's revision when the rows were last repainted
    CTreeListCtrl* resultTree_;    // owned (Qt child)
    ResultTreeModel* model_;       // owned (Qt child)
    QMenu* menu_;                  // owned (Qt child)
    QAction* skippedPlaces_;       // owned (Qt child)
    std::array<int, 3> columnWidths_{500, 100, 100};
    QSize horz_;
    QSize vert_;
    QSize float_;
};

} // namespace quarrow
