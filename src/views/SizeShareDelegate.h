#pragma once

#include <QStyledItemDelegate>

namespace quarrow {

// Paints the output panel's Size cells: behind the size text, a bar as long as the item's
// share of its parent's size (ResultTreeModel::ShareRole), and the share as a percentage
// ("42.0 %") at the left of the cell when the cell is wide enough for it and the size both.
// The text and sorting of the column stay the model's. User-interface thread only.
class SizeShareDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The share as the cell shows it, "42.0 %" (in the application's locale).
    [[nodiscard]] static QString ShareText(double share);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace quarrow
