#pragma once

#include "resources/QuarrowDoc.h"
#include "views/ResourceListModel.h"

#include <QPersistentModelIndex>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QListView;
class QMenu;
class QStackedLayout;
class QTreeView;
class QAbstractItemView;

namespace quarrow {

class DesktopSession;
struct ListingOutcome;

// The right pane: the children of the node selected in the left tree, listed through the
// frame's document, in one of four modes (details, small icons, large icons, list) with the
// container or folder layout of columns, sorted by column with a remembered column and
// direction per layout. Details is a QTreeView, the three icon modes one QListView; both show
// the same model and selection. Reads its "UI" settings when created and writes them when
// destroyed. User-interface thread only; listing runs on a background thread
// (DesktopSession::ListInBackground) while the list shows "Listing…" and the window goes on
// answering; a failed listing shows why, in the list and through statusMessage. A new listing
// or Escape drops the one under way.
class CQuarrowView : public QWidget {
    Q_OBJECT
public:
    enum Mode { Details = 0, SmallIcons = 1, LargeIcons = 2, List = 3 };

    CQuarrowView(DesktopSession& session, std::shared_ptr<CQuarrowDoc> document,
                 QWidget* parent = nullptr);
    ~CQuarrowView() override;

    [[nodiscard]] CQuarrowDoc& Document() { return *document_; }
    [[nodiscard]] ResourceListModel& ListModel() { return *model_; }
    [[nodiscard]] QTreeView* DetailsView() const { return details_; }
    [[nodiscard]] QListView* IconView() const { return icons_; }
    [[nodiscard]] QAbstractItemView* CurrentView() const;

    // Replaces the rows by the children of node, when they arrive; with none, lists the last
    // listed node again. treeItem is the left tree's item that shows node, which the rows lead
    // back into when opened (none: they lead nowhere). The view keeps its own copy of the
    // listed node and follows the item as the tree changes, so a refresh of the left tree that
    // deletes the original leaves nothing dangling.
    void ListChildren(const ResourceNode* node, const QModelIndex& treeItem = {});
    // The node whose children the list shows (its own copy); null before the first listing.
    [[nodiscard]] const ResourceNode* ListedNode() const { return lastListed_.get(); }
    // Lists the shown node again, the selected row (the first) selected again once listed.
    void Relist();
    // Shows node as listed, with reason (why it could not be listed) in place of its rows;
    // drops a listing under way. The rows lead nowhere.
    void ShowFailure(const ResourceNode& node, const QString& reason);
    // Drops the listing under way; the list says so. False when there was none.
    bool CancelListing();
    [[nodiscard]] bool Busy() const { return busy_; }

    // The list window's mode (what the frame switches) and the view's reaction to a switch.
    [[nodiscard]] int ControlMode() const { return controlMode_; }
    void SetControlMode(int mode);
    void OnViewModeChanged(int oldMode, int newMode);
    [[nodiscard]] int ViewMode() const { return viewMode_; }
    // Lines the icons up on the grid (icon modes only).
    void ArrangeIcons();

    // A click on column header c: the same column flips the direction.
    void OnColumnClick(int column);

    // Selects the first row whose name equals name ignoring case, scrolls it into view and
    // takes the focus; false when there is none.
    bool SelectRowByName(const std::string& name);
    // The same once the listing under way has arrived, or now when there is none.
    void SelectRowWhenListed(const std::string& name);
    // The double-click action on the first selected row in list order.
    void OpenSelectedRow();

Q_SIGNALS:
    void rowClicked(ResourceNode* node);
    // A container row was opened: treeItem is the left tree's item whose children the list
    // showed (invalid when there is none, or no more).
    void rowOpened(ResourceNode* node, const QModelIndex& treeItem);
    void titleChanged(const QString& title);
    void statusMessage(const QString& text);
    // Alt+Up or Backspace: the user asks for the parent of the shown node.
    void parentRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SortState {
        int column = 0;
        bool ascending = true;
    };
    void ReadSettings();
    void WriteSettings() const;
    void StoreColumnWidths();
    // Sizes each column to its heading and texts (sizes and times as the language and locale
    // write them), and gives the name the width left over in the pane.
    void FitColumns();
    void ApplyColumnWidths();
    void ShowSortIndicator();
    // Shows node as the listed one: lists it, or with failure (why it cannot be listed) shows
    // that in place of its rows.
    void ShowNode(const ResourceNode* node, const QModelIndex& treeItem, const QString& failure);
    void ShowRows(ListLayout layout, ListingOutcome outcome);
    void ShowBusyCursor();
    void ShowContextMenu(const QModelIndex& row, const QPoint& globalPos);
    void OpenNode(ResourceNode* node, const QModelIndex& treeItem);

    DesktopSession& session_; // not owned: outlives the window
    // The frame's document, shared with the listings under way.
    std::shared_ptr<CQuarrowDoc> document_;
    ResourceListModel* model_;
    QStackedLayout* stack_;
    QTreeView* details_;
    QListView* icons_;
    QMenu* menu_;

    std::unique_ptr<ResourceNode> lastListed_;
    QPersistentModelIndex listedTreeItem_; // the left tree's item that shows lastListed_
    uint64_t generation_ = 0; // of the listing whose rows are wanted; a new one drops the old
    bool busy_ = false;
    std::string selectWhenListed_; // a row to select when the listing under way arrives
    std::array<int, 4> columnWidths_{100, 100, 100, 100};
    // No widths stored yet: the columns fit the rows shown and the pane, until the user sizes one.
    bool fitColumns_ = false;
    bool sizingColumns_ = false; // the view itself sizes them; no user's choice

    int viewMode_ = Details;
    int controlMode_ = Details;
    SortState containerSort_;
    SortState folderSort_;
    SortState* sort_ = nullptr; // the pair of the layout shown last
};

} // namespace quarrow
