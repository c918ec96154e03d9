#include "session/ColumnHeadings.h"

#include <QCoreApplication>

namespace quarrow {
namespace {

constexpr const char* Context = "ColumnHeading";

// Every heading the lists show, for the translation files (the engine's own headings come from
// resources/ListRows, which has no Qt to mark them with).
[[maybe_unused]] constexpr const char* Headings[] = {
    QT_TRANSLATE_NOOP("ColumnHeading", "Name"),   QT_TRANSLATE_NOOP("ColumnHeading", "Comment"),
    QT_TRANSLATE_NOOP("ColumnHeading", "Size"),   QT_TRANSLATE_NOOP("ColumnHeading", "Type"),
    QT_TRANSLATE_NOOP("ColumnHeading", "Modify"),
};

} // namespace

QString ColumnHeading(const char* heading) {
    return QCoreApplication::translate(Context, heading);
}

} // namespace quarrow
