#pragma once

#include <QString>

class QAbstractItemView;
class QTreeView;

namespace quarrow {

// Widths of columns that show their texts whole, for views with no widths stored yet. They
// follow the view's font and the texts of the program's language and locale, so a first start
// fits in every language.

// The width a cell needs to show text whole in view, with the margins its style puts around it.
int CellWidth(const QAbstractItemView& view, const QString& text);

// The widest text a size takes in the program's language ("1023,99 Ko" and the like).
QString WidestSizeText();

// The widest text a time takes in the default locale (a date late in a month and year, at an
// hour that shows every digit).
QString WidestTimeText();

// The widest percentage a share of a size takes in the default locale ("100,0 %").
QString WidestShareText();

// Keeps the first column of view as wide as the room its other columns leave (never narrower
// than minimum) while the view changes size, until the user resizes a column: a first start
// fills the view however wide its window opens.
void FillWithFirstColumn(QTreeView& view, int minimum);

} // namespace quarrow
