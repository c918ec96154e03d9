#include "views/ColumnFit.h"

#include "resources/Formatting.h"
#include "session/NodeTexts.h"
#include "views/SizeShareDelegate.h"

#include <QAbstractItemView>
#include <QStyle>
#include <cstdint>
#include <ctime>

namespace quarrow {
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

} // namespace quarrow
