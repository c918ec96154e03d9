/*
 * Gives each node kind a row layout, then that layout's headings, cell texts and sort order.
 * LayoutFor reads the lister from the kind table. ColumnHeadings, RowText and CompareItems all
 * number columns the same way, with 0 always the name.
 */
#include "resources/ListRows.h"

#include "resources/Formatting.h"
#include "resources/TextCompare.h"

namespace quarrow {

ListLayout LayoutFor(NodeKind listedKind) {
    const Lister lister = FactsOf(listedKind).lister;
    if (lister == Lister::None)
        return ListLayout::None;
    return lister == Lister::Folder ? ListLayout::Folder : ListLayout::Container;
}

// The lists are function statics so that the returned references outlive the call; the None layout
// gets an empty list.
const std::vector<std::string>& ColumnHeadings(ListLayout layout) {
    static const std::vector<std::string> container = {"Name", "Comment"};
    static const std::vector<std::string> folder = {"Name", "Size", "Type", "Modify"};
    static const std::vector<std::string> none;
    switch (layout) {
    case ListLayout::Container:
        return container;
    case ListLayout::Folder:
        return folder;
    case ListLayout::None:
        break;
    }
    return none;
}

std::string RowText(const ResourceNode& node, ListLayout layout, int column) {
    if (column == 0)
        return node.name;
    // Container rows have only a name and a comment, so any higher column is blank.
    if (layout == ListLayout::Container)
        return column == 1 ? node.comment : std::string{};
    if (layout != ListLayout::Folder)
        return {};
    switch (column) {
    case 1:
        // Only files with HasSize show a size, so folder rows leave this column blank.
        return node.kind == NodeKind::File && (node.flags & HasSize) != 0 ? FormatSize(node.size)
                                                                          : std::string{};
    case 2:
        return (node.flags & HasType) != 0 ? node.extension : std::string{};
    case 3:
        return FormatNodeTime(node.modified);
    default:
        return {};
    }
}

namespace {

int CompareFolderRows(const ResourceNode& a, const ResourceNode& b, int column) {
    const bool aIsFolder = a.kind == NodeKind::Directory;
    const bool bIsFolder = b.kind == NodeKind::Directory;
    // Directories sort above files whatever the column; two of the same kind, or any other pairing
    // of kinds, go on to the column's value.
    if (aIsFolder && b.kind == NodeKind::File)
        return -1;
    if (a.kind == NodeKind::File && bIsFolder)
        return 1;
    switch (column) {
    case 0:
        return CompareByName(a, b);
    case 1:
        // Two folders order by name; two files order by size, so 10 comes before 200.
        if (aIsFolder && bIsFolder)
            return CompareByName(a, b);
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    case 2:
        return CompareWithCase(a.extension, b.extension);
    case 3:
        return CompareByModified(a, b);
    default:
        return 0;
    }
}

} // namespace

int CompareItems(const ResourceNode& a, const ResourceNode& b, int column, bool ascending) {
    int result = 0;
    // The case is chosen by a's kind alone. Server rows sort on the comment and then the name,
    // folder and file rows follow the folder rules, and every other row sorts by name.
    if (a.kind == NodeKind::Server && column == 1) {
        result = CompareNoCase(a.comment, b.comment);
        if (result == 0)
            result = CompareByName(a, b);
    } else if (a.kind == NodeKind::Directory || a.kind == NodeKind::File) {
        result = CompareFolderRows(a, b, column);
    } else {
        result = CompareByName(a, b);
    }
    return ascending ? result : -result;
}

} // namespace quarrow
