#pragma once

#include "controls/CMultiTree.h"
#include "resources/QuarrowDoc.h"
#include "views/ResourceTreeModel.h"

#include <QList>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace quarrow {

class DesktopSession;
struct ListingOutcome;

// The left pane: the whole resource hierarchy under "Desktop", filled lazily. Every node that
// may have children carries a "Dummy" placeholder until its first expansion lists its
// sub-folders through the view's private document; children come in the right list's order
// by name (CompareItems), except the Desktop's (their fixed order) and the drives (the mount
// table's order). When a plain click or plain key makes a node the caret, nodeSelected tells
// the main frame. Listing runs on a background thread (DesktopSession::ListInBackground) while
// the tree goes on answering: the listed item shows a "Listing…" row until its children
// arrive, and a row saying why when the listing failed. Escape drops the listings under way.
// Everything else here runs on the user-interface thread.
class CLeftView : public CMultiTree {
    Q_OBJECT
public:
    CLeftView(DesktopSession& session, QWidget* parent = nullptr);
    ~CLeftView() override;

    // The private document: every expansion and refresh of this view lists through it.
    [[nodiscard]] CQuarrowDoc& Document() { return *document_; }
    [[nodiscard]] ResourceTreeModel& TreeModel() { return *model_; }
    [[nodiscard]] QModelIndex RootItem() const;
    [[nodiscard]] ResourceNode* NodeOf(const QModelIndex& item) const;

    // The first child of parent whose text equals name, ignoring case; invalid when there is
    // none or name or parent is missing.
    [[nodiscard]] QModelIndex FindChildByName(const std::string& name,
                                              const QModelIndex& parent) const;
    // Expands item (an item of this tree; nothing when it is gone) when it is not expanded and
    // makes its child called name the caret (which shows it in the right list), once that
    // child is listed.
    void ExpandAndSelectChild(const QModelIndex& item, const std::string& name);
    // Adds child as the last child of parent, as a listing of parent adds it: with its
    // picture, with the placeholder of a node that may have children, and below a server as a
    // folder. The item takes the node over; returns the new item.
    QModelIndex InsertChild(const QModelIndex& parent, std::unique_ptr<ResourceNode> child);
    // Walks down from item along names (each a child of the one before, compared ignoring
    // case), expanding each level and waiting for its listing where it has none yet, and makes
    // the last one the caret (expanded too with expandLast). Ends without a caret move where a
    // name is not there; revealEnded tells either way. A new reveal, a caret move by other
    // means and Escape end the one under way.
    void RevealPath(const QModelIndex& item, std::vector<std::string> names, bool expandLast);
    void CancelReveal() { reveal_ = {}; }
    [[nodiscard]] bool Revealing() const { return reveal_.at != nullptr; }
    // Drops every listing and reveal under way: an item still waiting for its first listing
    // gets its placeholder back and collapses. True when there was one.
    bool CancelListings();
    // Whether a listing is under way.
    [[nodiscard]] bool Busy() const { return !pending_.empty(); }
    // Makes item the caret as the tree itself does (selected, the old caret cleared), which
    // tells the frame like a plain click does.
    void MakeCaret(const QModelIndex& item);
    // Moves the caret to the parent of the caret's item (nothing at the top); what Alt+Up and
    // Backspace do in either view.
    void GoToParent();
    // Re-lists every expanded node below item, keeping items (and their expansion) whose
    // names are still there, deleting vanished ones and appending new ones, as each listing
    // arrives. A failed listing keeps the items and adds a row saying why.
    void RefreshSubtree(const QModelIndex& item);
    // Re-lists, one level each, the listed items whose children come from the servers that
    // announce themselves (Network Neighborhood, the workgroups, the list of workgroups), so
    // that servers announced since show; one being listed now is listed again once that
    // listing arrives.
    void RefreshAnnouncedServers();
    // Adds to the private document the servers and shares that address resolution added to
    // another document, and shows them under "All Network" when it is already listed.
    void SyncAddedNames(CQuarrowDoc& from);

    // The item the last context menu was opened for; null until then and after its deletion.
    TreeItem* m_hContextItem = nullptr;
    [[nodiscard]] ResourceNode* ContextNode() const;

    // The context menu's entries, in order, null for a separator. The frame gives its own
    // actions (so their enabling follows the frame's flags); until then the view offers only
    // Expand and Refresh. The item's own actions (ItemActions) follow them.
    void SetContextMenuActions(QList<QAction*> actions);
    [[nodiscard]] QMenu* ContextMenu() const { return menu_; }
    // The selected items with a path, as a drag carries them out (ItemsMimeData).
    [[nodiscard]] QMimeData* DragData() const override;

    // Command 32775 ("&Expand"): toggles m_hContextItem. Command 32781: refresh from the root.
    void OnExpand();
    void OnRefresh();

Q_SIGNALS:
    // item is the caret's item, which shows node.
    void nodeSelected(ResourceNode* node, const QModelIndex& item);
    // A click or key moved the caret: the user went elsewhere.
    void caretMovedByUser();
    // RevealPath ended: reached tells whether the last name became the caret.
    void revealEnded(bool reached);
    // Why a listing failed, or that listings were cancelled, or why the desktop could not do
    // what an item's action asked.
    void statusMessage(const QString& text);

protected:
    void ItemExpanding(const QModelIndex& item) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A listing under way, by the item it lists; the item shows busyRow meanwhile.
    struct PendingListing {
        uint64_t generation = 0;
        TreeItem* busyRow = nullptr; // owned by the model
        bool refresh = false;        // merge into the children instead of adding them
        bool deep = true;            // a refresh also re-lists the expanded children
    };
    struct Reveal {
        TreeItem* at = nullptr; // the level reached; null when no reveal is under way
        std::vector<std::string> names;
        size_t next = 0; // the name to look for below at
        bool expandLast = false;
    };
    void StartListing(TreeItem* item, bool refresh, bool deep = true);
    void FinishListing(TreeItem* item, ListingOutcome outcome);
    void MergeRefreshed(TreeItem* item, std::vector<std::unique_ptr<ResourceNode>> children,
                        bool deep);
    void ContinueReveal();
    void ShowBusyCursor();
    TreeItem* InsertChildItem(TreeItem* parent, std::unique_ptr<ResourceNode> child);
    void AddPlaceholder(TreeItem& item);
    void OnSelectionNotified(const QModelIndex& newItem, const QModelIndex& oldItem, int action);
    void ShowContextMenu(const QPoint& globalPos);
    // The entries given, then the actions on node (none: no item actions).
    void FillContextMenu(const ResourceNode* node);

    DesktopSession& session_; // not owned: outlives the window
    // Shared with the listings under way, which may outlive this view.
    std::shared_ptr<CQuarrowDoc> document_;
    std::map<TreeItem*, PendingListing> pending_; // an entry goes with its item
    std::set<TreeItem*> announcedDue_; // to list again once their listing under way arrives
    uint64_t nextGeneration_ = 1;
    Reveal reveal_;
    bool revealing_ = false;      // set while RevealPath moves the caret
    ResourceTreeModel* model_;    // owned by this view (Qt parent)
    QMenu* menu_;                 // owned by this view (Qt parent)
    QList<QAction*> menuEntries_; // the context menu's fixed entries, null for a separator
    QAction* expandAction_;
    QAction* refreshAction_;
};

} // namespace quarrow
