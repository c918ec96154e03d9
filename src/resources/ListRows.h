#pragma once

#include "resources/ResourceNode.h"

#include <string>
#include <vector>

namespace quarrow {

// How the children of a node are shown as rows: containers with their comments, folders with
// size, type and date, and leaves not at all.
enum class ListLayout { Container, Folder, None };

ListLayout LayoutFor(NodeKind listedKind);

// The column headings of a layout, left to right.
const std::vector<std::string>& ColumnHeadings(ListLayout layout);

// The text of one cell of the row that shows node.
std::string RowText(const ResourceNode& node, ListLayout layout, int column);

// The order of two rows sorted on a column: folders before files, then by the column's value
// (see the cases in the source). Descending negates every result, the folder rule included.
int CompareItems(const ResourceNode& a, const ResourceNode& b, int column, bool ascending);

} // namespace quarrow
