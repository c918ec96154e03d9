#include "views/ResultTreeModel.h"

#include "resources/NodeKind.h"
#include "ui/KindIcons.h"

#include <algorithm>

namespace quarrow {
namespace {

QString Text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

ResultTreeModel::ResultTreeModel(ResultTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    tree_.TrackChanges(true);
    RebuildFromTree();
}

ResultTreeModel::~ResultTreeModel() {
    tree_.TrackChanges(false);
}

void ResultTreeModel::RebuildFromTree() {
    // Changes recorded before the walk are covered by it; later ones are skipped when the
    // walk already saw their items (Mirror ignores known ids).
    generation_ = tree_.TakeChanges().generation;
    items_.clear();
    items_[0] = Item{};
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const uint32_t at = pending.back();
        pending.pop_back();
        const size_t count = tree_.ChildCount(ResultItemId{at});
        for (size_t row = 0; row < count; ++row) {
            const ResultItemId child = tree_.Child(ResultItemId{at}, row);
            Mirror(child, at);
            if (!child.IsFile())
                pending.push_back(child.value);
        }
    }
}

void ResultTreeModel::Fill(Item& item, const ResultItemData& data) const {
    item.name = Text(data.name);
    item.sizeText = data.hasSize ? Text(data.sizeText) : QString();
    item.typeText = Text(data.typeText);
    item.image = KindImage(data.kind);
    item.isFile = data.id.IsFile();
}

void ResultTreeModel::Mirror(ResultItemId id, uint32_t parent) {
    if (items_.count(id.value) != 0)
        return;
    const auto parentItem = items_.find(parent);
    if (parentItem == items_.end())
        return;
    Item item;
    item.parent = parent;
    item.row = static_cast<int>(parentItem->second.children.size());
    Fill(item, tree_.Data(id));
    parentItem->second.children.push_back(id.value);
    items_.emplace(id.value, std::move(item));
}

void ResultTreeModel::Refresh() {
    ResultTreeChanges changes = tree_.TakeChanges();
    if (changes.generation != generation_) {
        beginResetModel();
        items_.clear();
        items_[0] = Item{};
        generation_ = changes.generation;
        endResetModel();
    }
    // New items, announced in runs that share a parent (the files of one folder arrive
    // together).
    for (size_t i = 0; i < changes.added.size();) {
        const uint32_t parent = tree_.Parent(changes.added[i]).value;
        size_t end = i + 1;
        while (end < changes.added.size() && tree_.Parent(changes.added[end]).value == parent)
            ++end;
        const auto parentItem = items_.find(parent);
        if (parentItem != items_.end()) {
            std::vector<ResultItemId> fresh;
            for (size_t k = i; k < end; ++k)
                if (items_.count(changes.added[k].value) == 0)
                    fresh.push_back(changes.added[k]);
            if (!fresh.empty()) {
                const int first = static_cast<int>(parentItem->second.children.size());
                const QModelIndex parentIndex = IndexOf(ResultItemId{parent});
                beginInsertRows(parentIndex, first, first + static_cast<int>(fresh.size()) - 1);
                for (ResultItemId id : fresh)
                    Mirror(id, parent);
                endInsertRows();
            }
        }
        i = end;
    }
    // New sums: each container's Size cell is announced alone.
    for (ResultItemId id : changes.resized) {
        const auto found = items_.find(id.value);
        if (found == items_.end() || id.value == 0)
            continue;
        Fill(found->second, tree_.Data(id));
        const QModelIndex at = IndexOf(id);
        Q_EMIT dataChanged(at.siblingAtColumn(1), at.siblingAtColumn(1));
    }
    for (ResultItemId id : changes.expanded) {
        if (id.value != 0 && items_.count(id.value) != 0)
            Q_EMIT expandRequested(IndexOf(id));
    }
}

void ResultTreeModel::SortBy(int column, bool ascending) {
    Refresh();
    tree_.Sort(column, ascending);
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<ResultItemId> ids;
    ids.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before)
        ids.push_back(IdOf(index));
    // Every mirrored container takes the tree's new order; children the tree got since the
    // last Refresh are not mirrored yet and come at the end when they are.
    for (auto& [id, item] : items_) {
        if (item.isFile)
            continue;
        std::vector<uint32_t> order;
        order.reserve(item.children.size());
        const size_t count = tree_.ChildCount(ResultItemId{id});
        for (size_t row = 0; row < count && order.size() < item.children.size(); ++row) {
            const uint32_t child = tree_.Child(ResultItemId{id}, row).value;
            if (items_.count(child) != 0)
                order.push_back(child);
        }
        item.children = std::move(order);
    }
    for (auto& [id, item] : items_)
        for (size_t row = 0; row < item.children.size(); ++row)
            items_.find(item.children[row])->second.row = static_cast<int>(row);
    QModelIndexList after;
    for (size_t i = 0; i < ids.size(); ++i) {
        const QModelIndex moved = IndexOf(ids[i]);
        after.append(moved.isValid() ? moved.siblingAtColumn(before[static_cast<int>(i)].column())
                                     : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

const ResultTreeModel::Item* ResultTreeModel::Find(uint32_t id) const {
    const auto found = items_.find(id);
    return found != items_.end() ? &found->second : nullptr;
}

ResultItemId ResultTreeModel::IdOf(const QModelIndex& index) const {
    return index.isValid() ? ResultItemId{static_cast<uint32_t>(index.internalId())}
                           : ResultTree::Root;
}

QModelIndex ResultTreeModel::IndexOf(ResultItemId id) const {
    const Item* item = Find(id.value);
    if (id.value == 0 || item == nullptr)
        return {};
    return createIndex(item->row, 0, static_cast<quintptr>(id.value));
}

QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Item* item = Find(IdOf(parent).value);
    if (item == nullptr || row < 0 || column < 0 || column >= 3 ||
        row >= static_cast<int>(item->children.size()))
        return {};
    return createIndex(row, column,
                       static_cast<quintptr>(item->children[static_cast<size_t>(row)]));
}

QModelIndex ResultTreeModel::parent(const QModelIndex& child) const {
    const Item* item = child.isValid() ? Find(IdOf(child).value) : nullptr;
    if (item == nullptr || item->parent == 0)
        return {};
    return IndexOf(ResultItemId{item->parent});
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Item* item = Find(IdOf(parent).value);
    return item != nullptr ? static_cast<int>(item->children.size()) : 0;
}

int ResultTreeModel::columnCount(const QModelIndex&) const {
    return 3;
}

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const {
    const Item* item = index.isValid() ? Find(IdOf(index).value) : nullptr;
    if (item == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return item->name;
        case 1:
            return item->sizeText;
        default:
            return item->typeText;
        }
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(KindIcon(item->image)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant ResultTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char* const headings[] = {"Name", "Size", "Type"};
        return section >= 0 && section < 3 ? QString(headings[section]) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace quarrow
