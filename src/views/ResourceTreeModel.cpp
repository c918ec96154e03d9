#include "views/ResourceTreeModel.h"

#include "session/KindIcons.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"

#include <algorithm>

namespace quarrow {

ResourceTreeModel::ResourceTreeModel(QObject* parent) : QAbstractItemModel(parent) {
}

ResourceTreeModel::~ResourceTreeModel() = default;

const std::vector<std::unique_ptr<TreeItem>>&
ResourceTreeModel::ChildrenOf(const TreeItem* item) const {
    return item != nullptr ? item->children : roots_;
}

int ResourceTreeModel::RowOf(const TreeItem* item) const {
    const auto& siblings = ChildrenOf(item->parent);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [item](const auto& sibling) { return sibling.get() == item; });
    return static_cast<int>(found - siblings.begin());
}

TreeItem* ResourceTreeModel::InsertItem(TreeItem* parent, std::string label,
                                        std::unique_ptr<ResourceNode> node, int image,
                                        int selectedImage) {
    auto& siblings = parent != nullptr ? parent->children : roots_;
    const int row = static_cast<int>(siblings.size());
    beginInsertRows(IndexOf(parent), row, row);
    auto item = std::make_unique<TreeItem>();
    item->parent = parent;
    item->node = std::move(node);
    item->label = std::move(label);
    item->image = image;
    item->selectedImage = selectedImage;
    TreeItem* raw = item.get();
    siblings.push_back(std::move(item));
    alive_.insert(raw);
    endInsertRows();
    return raw;
}

void ResourceTreeModel::ForgetSubtree(TreeItem* item) {
    for (auto& child : item->children)
        ForgetSubtree(child.get());
    if (onDeleting)
        onDeleting(item);
    alive_.remove(item);
}

void ResourceTreeModel::DeleteItem(TreeItem* item) {
    if (item == nullptr || !alive_.contains(item))
        return;
    if (item->parent != nullptr && item->parent->placeholder == item)
        item->parent->placeholder = nullptr;
    auto& siblings = item->parent != nullptr ? item->parent->children : roots_;
    const int row = RowOf(item);
    beginRemoveRows(IndexOf(item->parent), row, row);
    ForgetSubtree(item);
    std::unique_ptr<TreeItem> removed = std::move(siblings[static_cast<size_t>(row)]);
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
    // removed (and every node below it) is destroyed here, after the views have let go.
}

void ResourceTreeModel::SortChildren(
    TreeItem* parent, const std::function<bool(const TreeItem&, const TreeItem&)>& less) {
    auto& siblings = parent != nullptr ? parent->children : roots_;
    const auto byItem = [&less](const auto& a, const auto& b) { return less(*a, *b); };
    if (std::is_sorted(siblings.begin(), siblings.end(), byItem))
        return;
    const QList<QPersistentModelIndex> parents{QPersistentModelIndex(IndexOf(parent))};
    Q_EMIT layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(siblings.begin(), siblings.end(), byItem);
    // Indices carry their item, so each held index of a moved sibling only needs its new row.
    const QModelIndexList held = persistentIndexList();
    for (const QModelIndex& index : held) {
        const TreeItem* item = ItemOf(index);
        if (item != nullptr && item->parent == parent)
            changePersistentIndex(index, IndexOf(item));
    }
    Q_EMIT layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

TreeItem* ResourceTreeModel::ItemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : nullptr;
}

QModelIndex ResourceTreeModel::IndexOf(const TreeItem* item) const {
    if (item == nullptr)
        return {};
    return createIndex(RowOf(item), 0, const_cast<TreeItem*>(item));
}

QModelIndex ResourceTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const auto& children = ChildrenOf(ItemOf(parent));
    if (static_cast<size_t>(row) >= children.size())
        return {};
    return createIndex(row, 0, children[static_cast<size_t>(row)].get());
}

QModelIndex ResourceTreeModel::parent(const QModelIndex& child) const {
    const TreeItem* item = ItemOf(child);
    return item != nullptr ? IndexOf(item->parent) : QModelIndex();
}

int ResourceTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(ChildrenOf(ItemOf(parent)).size());
}

int ResourceTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool ResourceTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant ResourceTreeModel::data(const QModelIndex& index, int role) const {
    const TreeItem* item = ItemOf(index);
    if (item == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (item->node == nullptr)
            return ToQString(item->label);
        // The Desktop's item bears its label alone.
        return item->label == item->node->name ? ShownName(*item->node)
                                               : ShownName(item->node->kind, item->label);
    case Qt::DecorationRole:
        return KindIcon(item->image, item->selectedImage);
    default:
        return {};
    }
}

Qt::ItemFlags ResourceTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace quarrow
