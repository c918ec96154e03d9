#include "views/CLeftView.h"

#include "app/DesktopSession.h"
#include "resources/TextCompare.h"

#include <QAction>
#include <QMenu>
#include <map>

namespace quarrow {
namespace {

constexpr const char* AllNetwork = "All Network";

TreeItem* ItemHandle(const void* handle) {
    return static_cast<TreeItem*>(const_cast<void*>(handle));
}

} // namespace

CLeftView::CLeftView(DesktopSession& session, QWidget* parent)
    : CMultiTree(parent), session_(session),
      document_(std::make_unique<CQuarrowDoc>(session.Local(), &session.Network())),
      model_(new ResourceTreeModel(this)), menu_(new QMenu(this)),
      expandAction_(new QAction(tr("&Expand"), this)),
      refreshAction_(new QAction(tr("Refresh"), this)) {
    setObjectName("leftView");
    setModel(model_);
    model_->onDeleting = [this](TreeItem* item) {
        if (m_hContextItem == item)
            m_hContextItem = nullptr;
    };
    connect(this, &CMultiTree::selectionNotified, this, &CLeftView::OnSelectionNotified);
    connect(this, &CMultiTree::treeRightClicked, this, &CLeftView::ShowContextMenu);
    connect(expandAction_, &QAction::triggered, this, &CLeftView::OnExpand);
    connect(refreshAction_, &QAction::triggered, this, &CLeftView::OnRefresh);
    SetContextMenuActions({expandAction_, nullptr, refreshAction_});

    // The top node, shown expanded with the Desktop's children; no caret yet.
    auto desktop =
        std::unique_ptr<ResourceNode>(NewNode(NodeKind::Desktop, 0, "", "Desktop", "", nullptr));
    ResourceNode* node = desktop.get();
    TreeItem* root = model_->InsertItem(nullptr, "Desktop", std::move(desktop),
                                        KindImage(NodeKind::Desktop), KindImage(NodeKind::Desktop));
    node->treeItem = root;
    node->parentTreeItem = nullptr;
    node->treeView = this;
    AddPlaceholder(*node);
    ExpandItem(model_->IndexOf(root));
}

CLeftView::~CLeftView() {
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

void CLeftView::AddPlaceholder(ResourceNode& node) {
    node.dummyItem = model_->InsertItem(ItemHandle(node.treeItem), "Dummy", nullptr, 0, 0);
}

// --- Visitors ---

bool CLeftView::InsertItem(ResourceNode* child, ResourceNode* parent, int image, int selectedImage,
                           bool placeholder) {
    if (child == nullptr || parent == nullptr || parent->treeView == nullptr) {
        delete child;
        return false;
    }
    auto* view = static_cast<CLeftView*>(parent->treeView);
    std::string label = child->name;
    TreeItem* item =
        view->model_->InsertItem(ItemHandle(parent->treeItem), std::move(label),
                                 std::unique_ptr<ResourceNode>(child), image, selectedImage);
    child->treeItem = item;
    child->parentTreeItem = nullptr;
    child->treeView = view;
    child->dummyItem = nullptr;
    if (placeholder)
        view->AddPlaceholder(*child);
    return true;
}

bool CLeftView::InsertChildItem(ResourceNode* child, ResourceNode* parent, void* /*userValue*/) {
    const int image = child != nullptr ? KindImage(child->kind) : 0;
    return InsertItem(child, parent, image, image, true);
}

bool CLeftView::InsertShareItem(ResourceNode* child, ResourceNode* parent, void* /*userValue*/) {
    const int image = child != nullptr ? KindImage(child->kind) : 0;
    if (!InsertItem(child, parent, image, image, true))
        return false;
    child->kind = NodeKind::Directory; // browsed as a folder from now on; keeps its picture
    return true;
}

bool CLeftView::InsertFolderItem(ResourceNode* child, ResourceNode* parent, void* /*userValue*/) {
    if (child == nullptr)
        return InsertItem(child, parent, 0, 0, false);
    const int image = KindImage(child->kind);
    const int selected =
        child->kind == NodeKind::Directory ? KindImage(NodeKind::SelectedDirectory) : image;
    return InsertItem(child, parent, image, selected, child->kind != NodeKind::File);
}

// --- Expansion ---

void CLeftView::ItemExpanding(const QModelIndex& index) {
    TreeItem* item = model_->ItemOf(index);
    ResourceNode* node = item != nullptr ? item->node.get() : nullptr;
    if (node == nullptr || node->dummyItem == nullptr)
        return;
    model_->DeleteItem(ItemHandle(node->dummyItem));
    node->dummyItem = nullptr;

    NodeVisitor visitor = nullptr;
    switch (node->kind) {
    case NodeKind::Desktop:
    case NodeKind::WorkArea:
    case NodeKind::NetNeighborhood:
    case NodeKind::Network:
    case NodeKind::NetProtocol:
    case NodeKind::NetDirectory:
    case NodeKind::Domain:
        visitor = InsertChildItem;
        break;
    case NodeKind::Server:
        visitor = InsertShareItem;
        break;
    case NodeKind::Drive:
    case NodeKind::NetShare:
    case NodeKind::Share:
    case NodeKind::Directory:
        visitor = InsertFolderItem;
        break;
    case NodeKind::SelectedDirectory:
    case NodeKind::File:
        return; // nothing to list
    }
    // The listing runs on a background thread; the items are inserted here, in the order the
    // enumerator handed the children over.
    for (auto& child : session_.ListChildren(*document_, node, ListDirectories))
        if (!visitor(child.release(), node, this))
            break;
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
    ResourceNode* node = item != nullptr ? item->node.get() : nullptr;
    if (node == nullptr || node->dummyItem != nullptr)
        return; // never expanded: nothing below it is shown
    if (node->kind == NodeKind::SelectedDirectory || node->kind == NodeKind::File)
        return;

    // The fresh children by name (exact comparison); a later duplicate replaces the earlier.
    std::map<std::string, std::unique_ptr<ResourceNode>> fresh;
    for (auto& child : session_.ListChildren(*document_, node, ListDirectories)) {
        const std::string name = child->name;
        fresh[name] = std::move(child);
    }

    for (size_t i = 0; i < item->children.size();) {
        TreeItem* child = item->children[i].get();
        if (child->node == nullptr) {
            ++i;
            continue;
        }
        const auto found = fresh.find(child->node->name);
        if (found != fresh.end()) {
            fresh.erase(found); // the item keeps its old node and its expansion
            RefreshSubtree(model_->IndexOf(child));
            ++i;
        } else {
            model_->DeleteItem(child); // the next sibling moves to index i
        }
    }
    for (auto& [name, child] : fresh) {
        child->parent = node;
        InsertFolderItem(child.release(), node, this);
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

void CLeftView::ExpandAndSelectChild(const ResourceNode& node) {
    if (!model_->IsAlive(node.parentTreeItem))
        return; // the tree item was deleted by a refresh since the list was filled
    const std::string name = node.name; // node is a row of the right list, which may refill
    const QModelIndex parentItem = model_->IndexOf(ItemHandle(node.parentTreeItem));
    if (!isExpanded(parentItem))
        ExpandItem(parentItem);
    MakeCaret(FindChildByName(name, parentItem));
}

void CLeftView::SyncAddedNames(CQuarrowDoc& from) {
    bool added = false;
    for (const std::string& server : from.AddedNames(AllNetwork)) {
        added |= document_->AddName(AllNetwork, server);
        for (const std::string& share : from.AddedNames(server))
            added |= document_->AddName(server, share);
    }
    if (added)
        RefreshSubtree(FindChildByName(AllNetwork, RootItem()));
}

// --- Events ---

void CLeftView::OnSelectionNotified(const QModelIndex& newItem, const QModelIndex& /*oldItem*/,
                                    int /*action*/) {
    if (CurrentModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (RightButtonAction())
        return;
    if (!newItem.isValid() || !IsItemSelected(newItem))
        return;
    if (ResourceNode* node = NodeOf(newItem))
        Q_EMIT nodeSelected(node);
}

void CLeftView::SetContextMenuActions(QList<QAction*> actions) {
    menu_->clear();
    for (QAction* action : actions) {
        if (action == nullptr)
            menu_->addSeparator();
        else
            menu_->addAction(action);
    }
    // The first action is Expand, drawn bold as the default entry.
    if (!actions.isEmpty() && actions.front() != nullptr)
        menu_->setDefaultAction(actions.front());
}

void CLeftView::ShowContextMenu(const QPoint& globalPos) {
    // Nothing here sets a drop target, so the menu is for the caret item.
    m_hContextItem = model_->ItemOf(currentIndex());
    menu_->popup(globalPos);
}

} // namespace quarrow
