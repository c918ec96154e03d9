#pragma once

#include <QString>

namespace quarrow {

// A column heading of the lists ("Name", "Size", "Type", "Modify", "Comment"; the engine names
// those of the right list) in the program's language.
QString ColumnHeading(const char* heading);

} // namespace quarrow
