#pragma once

#include "resources/ListRows.h"
#include "resources/NodeTime.h"

#include <QString>
#include <string>

namespace quarrow {

// The texts of nodes as the windows show them. The engine keeps the English names of the nodes
// the program makes itself ("Desktop", "Work Area", ...), which addresses, saved files and the
// command line use; the windows show those names in the program's language, and the other
// texts of a row (type names, times) in the program's language and locale.

// The node's name: a fixed name translated, any other as it is.
QString ShownName(const ResourceNode& node);
// The same for a result item, which knows no comment: "My Documents" stays as it is there, as
// a folder of the user's may bear that name.
QString ShownName(NodeKind kind, const std::string& name);

// The English name of the fixed node whose translated name is shown, letter case aside
// ("espace de travail" gives "Work Area"), so that a name read in the tree can be typed as an
// address; empty for any other text.
QString FixedNameShownAs(const QString& shown);

// The node's comment; a fixed node's comment repeats its name and is shown translated as well.
QString ShownComment(const ResourceNode& node);

// A result tree's Type text (" Directory", " File (R)", " Share (ALL)") with the kind's name
// translated.
QString ShownTypeText(NodeKind kind, const std::string& typeText);

// A time in the default locale's short date and time (the engine's time fields, UTC); empty for
// a Null time.
QString ShownTime(const NodeTime& time);

// The text of one cell of a right list's row, as RowText gives it in the program's language.
QString ShownCell(const ResourceNode& node, ListLayout layout, int column);

} // namespace quarrow
