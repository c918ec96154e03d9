#include "views/ResourceListModel.h"

#include "session/ColumnHeadings.h"
#include "session/ItemActions.h"
#include "session/KindIcons.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"

#include <QMimeData>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace quarrow {

ResourceListModel::ResourceListModel(QObject* parent) : QAbstractTableModel(parent) {
}

ResourceListModel::~ResourceListModel() = default;

void ResourceListModel::Reset(ListLayout layout, std::vector<std::unique_ptr<ResourceNode>> rows) {
    beginResetModel();
    layout_ = layout;
    rows_ = std::move(rows);
    message_.clear();
    endResetModel();
}

void ResourceListModel::ShowMessage(const QString& text) {
    beginResetModel();
    rows_.clear();
    message_ = text;
    endResetModel();
}

void ResourceListModel::SortRows(int column, bool ascending) {
    if (!message_.isEmpty())
        return; // no rows to order
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const ResourceNode*> nodesBefore;
    for (const QModelIndex& index : before)
        nodesBefore.push_back(rows_[static_cast<size_t>(index.row())].get());
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        return CompareItems(*a, *b, column, ascending) < 0;
    });
    std::unordered_map<const ResourceNode*, int> rowOf; // where each node went
    if (!before.isEmpty())
        for (size_t row = 0; row < rows_.size(); ++row)
            rowOf.emplace(rows_[row].get(), static_cast<int>(row));
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOf.at(nodesBefore[static_cast<size_t>(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ResourceNode* ResourceListModel::NodeAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size()
               ? rows_[static_cast<size_t>(row)].get()
               : nullptr;
}

int ResourceListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return message_.isEmpty() ? static_cast<int>(rows_.size()) : 1;
}

int ResourceListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    const int columns = static_cast<int>(ColumnHeadings(layout_).size());
    return message_.isEmpty() ? columns : std::max(columns, 1);
}

QVariant ResourceListModel::data(const QModelIndex& index, int role) const {
    if (!message_.isEmpty()) {
        const bool shown = index.isValid() && index.row() == 0 && index.column() == 0;
        return shown && (role == Qt::DisplayRole || role == Qt::ToolTipRole) ? QVariant(message_)
                                                                             : QVariant();
    }
    const ResourceNode* node = NodeAt(index.row());
    if (node == nullptr || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ShownCell(*node, layout_, index.column());
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(KindIcon(KindImage(node->kind))) : QVariant();
    case Qt::TextAlignmentRole:
        if (layout_ == ListLayout::Folder && index.column() == 1)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const auto& headings = ColumnHeadings(layout_);
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<size_t>(section) >= headings.size())
        return {};
    if (role == Qt::DisplayRole)
        return ColumnHeading(headings[static_cast<size_t>(section)].c_str());
    if (role == Qt::TextAlignmentRole)
        return QVariant(
            (layout_ == ListLayout::Folder && section == 1 ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ResourceListModel::flags(const QModelIndex& index) const {
    if (!message_.isEmpty())
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

QStringList ResourceListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData* ResourceListModel::mimeData(const QModelIndexList& indexes) const {
    // One entry per row, however many of its columns are selected, in row order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && NodeAt(index.row()) != nullptr)
            rows.insert(index.row());
    std::vector<ItemRef> items;
    for (int row : rows) {
        const ResourceNode* node = NodeAt(row);
        items.push_back({node->path, node->name, node->kind});
    }
    return ItemsMimeData(items);
}

} // namespace quarrow
