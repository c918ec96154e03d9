#include "views/SizeShareDelegate.h"

#include "views/ResultTreeModel.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quarrow {
namespace {

constexpr int BarMargin = 3; // pixels between the bar and the top and bottom of the row
constexpr int TextMargin = 4;

} // namespace

QString SizeShareDelegate::ShareText(double share) {
    return QLocale().toString(share * 100.0, 'f', 1) + QStringLiteral(" %");
}

void SizeShareDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString sizeText = cell.text;
    cell.text.clear();
    // The row's background (selection, alternate colours) as the style draws it, no text.
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QVariant shareValue = index.data(ResultTreeModel::ShareRole);
    const QRect area = option.rect.adjusted(1, BarMargin, -1, -BarMargin);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    if (shareValue.isValid() && area.width() > 0) {
        const double share = std::clamp(shareValue.toDouble(), 0.0, 1.0);
        const int length = static_cast<int>(std::lround(share * area.width()));
        // Light enough to read the texts over it, on a selected row too.
        QColor bar =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight);
        bar.setAlpha(selected ? 90 : 70);
        painter->fillRect(QRect(area.left(), area.top(), length, area.height()), bar);
    }
    const QRect textArea = option.rect.adjusted(TextMargin, 0, -TextMargin, 0);
    painter->setFont(cell.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics& metrics = cell.fontMetrics;
    const int sizeWidth = metrics.horizontalAdvance(sizeText);
    painter->drawText(textArea, Qt::AlignRight | Qt::AlignVCenter,
                      metrics.elidedText(sizeText, Qt::ElideLeft, textArea.width()));
    if (shareValue.isValid()) {
        const QString shareText = ShareText(shareValue.toDouble());
        // Only with room for both texts and a gap: the size comes first.
        if (metrics.horizontalAdvance(shareText) + metrics.horizontalAdvance(QLatin1Char(' ')) * 2 +
                sizeWidth <=
            textArea.width()) {
            QColor muted = painter->pen().color();
            if (!selected)
                muted.setAlpha(170);
            painter->setPen(muted);
            painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shareText);
        }
    }
    painter->restore();
}

} // namespace quarrow
