#include "views/CLeftView.h"

#include "resources/ListRows.h"
#include "resources/TextCompare.h"
#include "session/DesktopSession.h"
#include "session/FailureMessage.h"
#include "session/ItemActions.h"
#include "session/QtText.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <functional>
#include <map>

namespace quarrow {
namespace {

constexpr const char* AllNetwork = "All Network";

bool ListsBefore(const ResourceNode& a, const ResourceNode& b) {
    return CompareItems(a, b, 0, true) < 0;
}

// Rows without a node (a listing's failure, "Listing…") stay after the listed children.
bool ItemListsBefore(const TreeItem& a, const TreeItem& b) {
    if (a.node == nullptr || b.node == nullptr)
        return a.node != nullptr && b.node == nullptr;
    return ListsBefore(*a.node, *b.node);
}

} // namespace

CLeftView::CLeftView(DesktopSession& session, QWidget* parent)
    : CMultiTree(parent), session_(session),
      document_(std::make_shared<CQuarrowDoc>(session.Local(), &session.Network())),
      model_(new ResourceTreeModel(this)), menu_(new QMenu(this)),
      expandAction_(new QAction(tr("&Expand"), this)),
      refreshAction_(new QAction(tr("Refresh"), this)) {
    setObjectName("leftView");
    setModel(model_);
    model_->onDeleting = [this](TreeItem* item) {
        if (m_hContextItem == item)
            m_hContextItem = nullptr;
        pending_.erase(item); // its listing is dropped when it arrives
        announcedDue_.erase(item);
        if (reveal_.at == item)
            CancelReveal();
    };
    connect(this, &CMultiTree::selectionNotified, this, &CLeftView::OnSelectionNotified);
    connect(this, &CMultiTree::treeRightClicked, this, &CLeftView::ShowContextMenu);
    connect(expandAction_, &QAction::triggered, this, &CLeftView::OnExpand);
    connect(refreshAction_, &QAction::triggered, this, &CLeftView::OnRefresh);
    SetContextMenuActions({expandAction_, nullptr, refreshAction_});

    // The top node, shown expanded with the Desktop's children; no caret yet.
    TreeItem* root = model_->InsertItem(nullptr, "Desktop",
                                        NewNode(NodeKind::Desktop, 0, "", "Desktop", "", nullptr),
                                        KindImage(NodeKind::Desktop), KindImage(NodeKind::Desktop));
    AddPlaceholder(*root);
    ExpandItem(model_->IndexOf(root));
}

CLeftView::~CLeftView() {
    pending_.clear();
    setModel(nullptr);
    delete model_; // the nodes go before the document that listed them
    model_ = nullptr;
}

QModelIndex CLeftView::RootItem() const {
    return FirstRootItem();
}

ResourceNode* CLeftView::NodeOf(const QModelIndex& item) const {
    const TreeItem* treeItem = model_->ItemOf(item);
    return treeItem != nullptr ? treeItem->node.get() : nullptr;
}

ResourceNode* CLeftView::ContextNode() const {
    return m_hContextItem != nullptr ? m_hContextItem->node.get() : nullptr;
}

void CLeftView::AddPlaceholder(TreeItem& item) {
    item.placeholder = model_->InsertItem(&item, "Dummy", nullptr, 0, 0);
}

// --- Items ---

TreeItem* CLeftView::InsertChildItem(TreeItem* parent, std::unique_ptr<ResourceNode> child) {
    const Lister lister = FactsOf(parent->node->kind).lister;
    const int image = KindImage(child->kind);
    // An open folder's picture marks the selected folder among a folder's entries.
    const int selectedImage = lister == Lister::Folder && child->kind == NodeKind::Directory
                                  ? KindImage(NodeKind::SelectedDirectory)
                                  : image;
    // A share below a server is browsed as a folder from now on; it keeps its picture.
    if (lister == Lister::ServerShares && child->kind == NodeKind::Share)
        child->kind = NodeKind::Directory;
    child->parent = parent->node.get();
    const bool container = IsContainer(child->kind);
    std::string label = child->name;
    TreeItem* item =
        model_->InsertItem(parent, std::move(label), std::move(child), image, selectedImage);
    if (container)
        AddPlaceholder(*item);
    return item;
}

QModelIndex CLeftView::InsertChild(const QModelIndex& parent, std::unique_ptr<ResourceNode> child) {
    TreeItem* item = model_->ItemOf(parent);
    if (item == nullptr || item->node == nullptr || child == nullptr)
        return {};
    return model_->IndexOf(InsertChildItem(item, std::move(child)));
}

// --- Expansion ---

void CLeftView::ItemExpanding(const QModelIndex& index) {
    TreeItem* item = model_->ItemOf(index);
    if (item == nullptr || item->node == nullptr || item->placeholder == nullptr ||
        !IsContainer(item->node->kind))
        return;
    model_->DeleteItem(item->placeholder); // which clears item->placeholder
    StartListing(item, false);
}

void CLeftView::StartListing(TreeItem* item, bool refresh, bool deep) {
    PendingListing& pending = pending_[item];
    model_->DeleteItem(pending.busyRow); // a listing of the item that this one supersedes
    pending.generation = nextGeneration_++;
    pending.refresh = refresh;
    pending.deep = deep;
    pending.busyRow = model_->InsertItem(item, tr("Listing…").toStdString(), nullptr, 0, 0);
    ShowBusyCursor();
    const uint64_t generation = pending.generation;
    session_.ListInBackground(
        document_, *item->node, ListDirectories, this,
        [this, item, generation] {
            const auto found = pending_.find(item);
            return found != pending_.end() && found->second.generation == generation;
        },
        [this, item](ListingOutcome outcome) { FinishListing(item, std::move(outcome)); });
}

void CLeftView::FinishListing(TreeItem* item, ListingOutcome outcome) {
    const auto found = pending_.find(item);
    const PendingListing pending = found->second;
    pending_.erase(found);
    model_->DeleteItem(pending.busyRow);
    ShowBusyCursor();
    ResourceNode* node = item->node.get();
    ChildListing& listing = outcome.listing;
    if (pending.refresh && listing.error == 0) {
        MergeRefreshed(item, std::move(listing.children), pending.deep);
    } else if (!pending.refresh) {
        // In the right list's order by name, where the enumerator's order means nothing.
        if (FactsOf(node->kind).sortsChildren)
            std::stable_sort(listing.children.begin(), listing.children.end(),
                             [](const auto& a, const auto& b) { return ListsBefore(*a, *b); });
        for (auto& child : listing.children)
            InsertChildItem(item, std::move(child));
    }
    if (listing.error != 0) {
        const QString reason =
            FailureMessage(listing.error, node->path, document_->Network().TimeoutSeconds());
        model_->InsertItem(item, reason.toStdString(), nullptr, 0, 0);
        Q_EMIT statusMessage(reason);
    }
    if (reveal_.at == item)
        ContinueReveal();
    // The listing may have read the servers before the announcement that came meanwhile.
    if (announcedDue_.erase(item) == 1)
        StartListing(item, true, false);
}

void CLeftView::MergeRefreshed(TreeItem* item, std::vector<std::unique_ptr<ResourceNode>> children,
                               bool deep) {
    ResourceNode* node = item->node.get();
    // The fresh children by name (exact comparison); a later duplicate replaces the earlier.
    std::map<std::string, std::unique_ptr<ResourceNode>> fresh;
    for (auto& child : children) {
        const std::string name = child->name;
        fresh[name] = std::move(child);
    }
    std::vector<TreeItem*> kept;
    for (size_t i = 0; i < item->children.size();) {
        TreeItem* child = item->children[i].get();
        const auto found = child->node != nullptr ? fresh.find(child->node->name) : fresh.end();
        if (found != fresh.end()) {
            fresh.erase(found); // the item keeps its old node and its expansion
            kept.push_back(child);
            ++i;
        } else {
            model_->DeleteItem(child); // vanished, or an old failure row; the next moves to i
        }
    }
    const bool added = !fresh.empty();
    for (auto& [name, child] : fresh)
        InsertChildItem(item, std::move(child));
    if (added && FactsOf(node->kind).sortsChildren)
        model_->SortChildren(item, ItemListsBefore);
    if (deep)
        for (TreeItem* child : kept)
            RefreshSubtree(model_->IndexOf(child));
}

void CLeftView::ShowBusyCursor() {
    if (pending_.empty())
        viewport()->unsetCursor();
    else
        viewport()->setCursor(Qt::BusyCursor);
}

bool CLeftView::CancelListings() {
    const bool any = !pending_.empty() || reveal_.at != nullptr;
    CancelReveal();
    // Taken out first: deleting rows below tells onDeleting, which erases from pending_.
    const std::map<TreeItem*, PendingListing> cancelled = std::move(pending_);
    pending_.clear();
    for (const auto& [item, pending] : cancelled) {
        model_->DeleteItem(pending.busyRow);
        if (!pending.refresh && item->node != nullptr) {
            // Never listed: it lists again on its next expansion.
            AddPlaceholder(*item);
            collapse(model_->IndexOf(item));
        }
    }
    ShowBusyCursor();
    if (any)
        Q_EMIT statusMessage(tr("Listing cancelled"));
    return any;
}

void CLeftView::GoToParent() {
    const QModelIndex parent = currentIndex().parent();
    if (parent.isValid())
        MakeCaret(parent);
}

void CLeftView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (CancelListings())
            return;
    }
    if ((event->key() == Qt::Key_Up && event->modifiers() == Qt::AltModifier) ||
        (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)) {
        GoToParent();
        return;
    }
    CMultiTree::keyPressEvent(event);
}

void CLeftView::OnExpand() {
    if (m_hContextItem != nullptr)
        ToggleItem(model_->IndexOf(m_hContextItem));
}

void CLeftView::OnRefresh() {
    RefreshSubtree(RootItem());
}

void CLeftView::RefreshSubtree(const QModelIndex& index) {
    TreeItem* item = model_->ItemOf(index);
    if (item == nullptr || item->node == nullptr || item->placeholder != nullptr)
        return; // never expanded: nothing below it is shown
    if (!IsContainer(item->node->kind))
        return;
    StartListing(item, true);
}

void CLeftView::RefreshAnnouncedServers() {
    // Only the network's upper levels are walked: below them lie servers, shares and folders.
    std::function<void(TreeItem*)> visit = [&](TreeItem* item) {
        const ResourceNode* node = item->node.get();
        if (node == nullptr || item->placeholder != nullptr)
            return; // a row of text, or never listed
        const NodeKind kind = node->kind;
        if (FactsOf(kind).listsAnnouncedServers) {
            if (pending_.contains(item))
                announcedDue_.insert(item); // listed again when this listing arrives
            else
                StartListing(item, true, false);
        }
        if (kind == NodeKind::Desktop || kind == NodeKind::NetNeighborhood ||
            kind == NodeKind::Network || kind == NodeKind::NetProtocol)
            for (const auto& child : item->children)
                visit(child.get());
    };
    if (TreeItem* root = model_->ItemOf(RootItem()))
        visit(root);
}

// --- Reveal ---

void CLeftView::RevealPath(const QModelIndex& item, std::vector<std::string> names,
                           bool expandLast) {
    reveal_ = Reveal{model_->ItemOf(item), std::move(names), 0, expandLast};
    if (reveal_.at == nullptr) {
        Q_EMIT revealEnded(false);
        return;
    }
    ContinueReveal();
}

void CLeftView::ContinueReveal() {
    // Each turn goes one level down, or waits for the listing of the level reached, or ends.
    while (reveal_.at != nullptr) {
        TreeItem* at = reveal_.at;
        const QModelIndex index = model_->IndexOf(at);
        const bool last = reveal_.next == reveal_.names.size();
        if (!last || reveal_.expandLast)
            ExpandItem(index);
        if (last) {
            CancelReveal();
            {
                const bool wasRevealing = revealing_;
                revealing_ = true;
                MakeCaret(index);
                revealing_ = wasRevealing;
            }
            Q_EMIT revealEnded(true);
            return;
        }
        if (pending_.contains(at))
            return; // goes on when the listing arrives
        const QModelIndex child = FindChildByName(reveal_.names[reveal_.next], index);
        if (!child.isValid()) {
            CancelReveal();
            Q_EMIT revealEnded(false);
            return;
        }
        reveal_.at = model_->ItemOf(child);
        ++reveal_.next;
    }
}

// --- Lookups ---

QModelIndex CLeftView::FindChildByName(const std::string& name, const QModelIndex& parent) const {
    const TreeItem* item = model_->ItemOf(parent);
    if (name.empty() || item == nullptr)
        return {};
    for (const auto& child : item->children)
        if (EqualsNoCase(child->label, name))
            return model_->IndexOf(child.get());
    return {};
}

void CLeftView::MakeCaret(const QModelIndex& item) {
    if (!item.isValid())
        return;
    TreeMovesCaret(item);
    scrollTo(item);
}

void CLeftView::ExpandAndSelectChild(const QModelIndex& item, const std::string& name) {
    // An item that a refresh deleted since the right list was filled is invalid by now.
    if (!item.isValid() || item.model() != model_)
        return;
    RevealPath(item, {name}, false);
}

void CLeftView::SyncAddedNames(CQuarrowDoc& from) {
    bool added = false;
    for (const std::string& server : from.Added().Under(AllNetwork)) {
        added |= document_->Added().Add(AllNetwork, server);
        for (const std::string& share : from.Added().Under(server))
            added |= document_->Added().Add(server, share);
    }
    if (added)
        RefreshSubtree(FindChildByName(AllNetwork, RootItem()));
}

// --- Events ---

void CLeftView::OnSelectionNotified(const QModelIndex& newItem, const QModelIndex& /*oldItem*/,
                                    int action) {
    if (!revealing_ && action != ActionUnknown) {
        CancelReveal();
        Q_EMIT caretMovedByUser();
    }
    if (CurrentModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (RightButtonAction())
        return;
    if (!newItem.isValid() || !IsItemSelected(newItem))
        return;
    if (ResourceNode* node = NodeOf(newItem))
        Q_EMIT nodeSelected(node, newItem);
}

void CLeftView::SetContextMenuActions(QList<QAction*> actions) {
    menuEntries_ = std::move(actions);
    FillContextMenu(nullptr);
}

void CLeftView::FillContextMenu(const ResourceNode* node) {
    menu_->clear(); // deletes the last item's actions; the entries given are not the menu's
    for (QAction* action : menuEntries_) {
        if (action == nullptr)
            menu_->addSeparator();
        else
            menu_->addAction(action);
    }
    // The first action is Expand, drawn bold as the default entry.
    if (!menuEntries_.isEmpty() && menuEntries_.front() != nullptr)
        menu_->setDefaultAction(menuEntries_.front());
    // Then what the desktop can do with the item; Launch Explorer is its Open.
    if (node != nullptr) {
        menu_->addSeparator();
        AddItemActions(*menu_, session_, {node->path, node->name, node->kind}, {},
                       [this](const QString& why) { Q_EMIT statusMessage(why); });
    }
}

void CLeftView::ShowContextMenu(const QPoint& globalPos) {
    // Nothing here sets a drop target, so the menu is for the caret item.
    m_hContextItem = model_->ItemOf(currentIndex());
    menu_->close(); // one menu at a time
    FillContextMenu(NodeOf(currentIndex()));
    menu_->popup(globalPos);
}

QMimeData* CLeftView::DragData() const {
    std::vector<ItemRef> items;
    for (QModelIndex item = FirstSelectedItem(); item.isValid(); item = NextSelectedItem(item))
        if (const ResourceNode* node = NodeOf(item))
            items.push_back({node->path, node->name, node->kind});
    return ItemsMimeData(items);
}

} // namespace quarrow
