#include "views/ColumnFit.h"

#include "resources/Formatting.h"
#include "session/NodeTexts.h"
#include "views/SizeShareDelegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <cstdint>
#include <ctime>

namespace quarrow {
namespace {

// Fits the first column at each resize of the view's viewport; gone once the user resizes a
// column.
class FirstColumnFiller : public QObject {
public:
    FirstColumnFiller(QTreeView& view, int minimum)
        : QObject(&view), view_(view), viewport_(view.viewport()), minimum_(minimum) {
        view.viewport()->installEventFilter(this);
        connect(view.header(), &QHeaderView::sectionResized, this, [this] {
            if (!fitting_)
                deleteLater();
        });
        Fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The viewport given at the start: the view may be part-destroyed as its children are.
        if (watched == viewport_ && event->type() == QEvent::Resize)
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit() {
        const QHeaderView& header = *view_.header();
        int others = 0;
        for (int section = 1; section < header.count(); ++section)
            if (!header.isSectionHidden(section))
                others += header.sectionSize(section);
        fitting_ = true;
        view_.setColumnWidth(0, std::max(minimum_, view_.viewport()->width() - others));
        fitting_ = false;
    }

    QTreeView& view_;
    QObject* const viewport_;
    const int minimum_;
    bool fitting_ = false; // the width set is this object's own
};

} // namespace

int CellWidth(const QAbstractItemView& view, const QString& text) {
    // An item delegate leaves the focus frame's margin and one pixel on either side of its text;
    // the rest is room for a style that draws wider frames.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin + 8;
}

QString WidestSizeText() {
    // The longest texts of each unit: four digits before the separator and two after.
    constexpr uint64_t MiB = uint64_t{1} << 20;
    return QString::fromStdString(FormatSize(1024 * MiB - 1)) + QStringLiteral("0");
}

QString WidestTimeText() {
    // 28 December 2088 at 20:58:58: two-digit days, months and hours.
    std::tm fields{};
    fields.tm_year = 188;
    fields.tm_mon = 11;
    fields.tm_mday = 28;
    fields.tm_hour = 20;
    fields.tm_min = 58;
    fields.tm_sec = 58;
    return ShownTime(ToNodeTime(timespec{timegm(&fields), 0}));
}

QString WidestShareText() {
    return SizeShareDelegate::ShareText(1.0);
}

void FillWithFirstColumn(QTreeView& view, int minimum) {
    new FirstColumnFiller(view, minimum);
}

} // namespace quarrow
