#pragma once

#include "resources/ListRows.h"
#include "resources/ResourceNode.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace quarrow {

// The rows of the right list: one ResourceNode per row, owned by the row, shown with the
// columns of a layout (RowText, ColumnHeadings). Instead of rows it may show one line of text
// ("Listing…", why a listing failed), a row without a node. User-interface thread only.
class ResourceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResourceListModel(QObject* parent = nullptr);
    ~ResourceListModel() override;

    // Replaces every row (the old nodes are destroyed) and the columns; no message.
    void Reset(ListLayout layout, std::vector<std::unique_ptr<ResourceNode>> rows);
    // Shows text as the one row of the list (the columns stay; the rows go); empty: none.
    void ShowMessage(const QString& text);
    [[nodiscard]] const QString& Message() const { return message_; }
    [[nodiscard]] ListLayout Layout() const { return layout_; }
    // Orders the rows with CompareItems on column.
    void SortRows(int column, bool ascending);

    [[nodiscard]] ResourceNode* NodeAt(int row) const;
    // The rows that show nodes.
    [[nodiscard]] int RowCount() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows with a path drag out as their URLs and paths (ItemsMimeData).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    ListLayout layout_ = ListLayout::None;
    std::vector<std::unique_ptr<ResourceNode>> rows_;
    QString message_;
};

} // namespace quarrow
