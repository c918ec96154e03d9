#pragma once

#include "controls/CMultiTree.h"
#include "resources/QuarrowDoc.h"
#include "views/ResourceTreeModel.h"

#include <QList>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace quarrow {

class DesktopSession;

// The left pane: the whole resource hierarchy under "Desktop", filled lazily. Every node that
// may have children carries a "Dummy" placeholder until its first expansion lists its
// sub-folders through the view's private document. When a plain click or plain key makes a
// node the caret, nodeSelected tells the main frame. Listing runs on a background thread
// while the user-interface thread waits (DesktopSession::ListChildren); everything else here
// runs on the user-interface thread.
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
    // Expands the node's parentTreeItem when it is not expanded and makes its child of the
    // node's name the caret (which shows it in the right list).
    void ExpandAndSelectChild(const ResourceNode& node);
    // Makes item the caret as the tree itself does (selected, the old caret cleared), which
    // tells the frame like a plain click does.
    void MakeCaret(const QModelIndex& item);
    // Re-lists every expanded node below item, keeping items (and their expansion) whose
    // names are still there, deleting vanished ones and appending new ones.
    void RefreshSubtree(const QModelIndex& item);
    // Adds to the private document the servers and shares that address resolution added to
    // another document, and shows them under "All Network" when it is already listed.
    void SyncAddedNames(CQuarrowDoc& from);

    // The item the last context menu was opened for; null until then and after its deletion.
    TreeItem* m_hContextItem = nullptr;
    [[nodiscard]] ResourceNode* ContextNode() const;

    // The context menu's entries, in order, null for a separator. The frame gives its own
    // actions (so their enabling follows the frame's flags); until then the view offers only
    // Expand and Refresh.
    void SetContextMenuActions(QList<QAction*> actions);
    [[nodiscard]] QMenu* ContextMenu() const { return menu_; }

    // Command 32775 ("&Expand"): toggles m_hContextItem. Command 32781: refresh from the root.
    void OnExpand();
    void OnRefresh();

    // The three visitors that turn listed children into items (NodeVisitor shape; the user
    // value is unused).
    static bool InsertChildItem(ResourceNode* child, ResourceNode* parent, void* userValue);
    static bool InsertShareItem(ResourceNode* child, ResourceNode* parent, void* userValue);
    static bool InsertFolderItem(ResourceNode* child, ResourceNode* parent, void* userValue);

Q_SIGNALS:
    void nodeSelected(ResourceNode* node);

protected:
    void ItemExpanding(const QModelIndex& item) override;

private:
    static bool InsertItem(ResourceNode* child, ResourceNode* parent, int image, int selectedImage,
                           bool placeholder);
    void AddPlaceholder(ResourceNode& node);
    void OnSelectionNotified(const QModelIndex& newItem, const QModelIndex& oldItem, int action);
    void ShowContextMenu(const QPoint& globalPos);

    DesktopSession& session_; // not owned: outlives the window
    std::unique_ptr<CQuarrowDoc> document_;
    ResourceTreeModel* model_; // owned by this view (Qt parent)
    QMenu* menu_;              // owned by this view (Qt parent)
    QAction* expandAction_;
    QAction* refreshAction_;
};

} // namespace quarrow
