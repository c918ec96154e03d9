/*
 * Lists the children of the node an address names, one tab-separated row per child, in the columns
 * the node's layout defines. RunLs opens a session, takes any login out of the address, resolves
 * the address to a chain and picks the layout from the target's kind, refusing kinds with no
 * layout. It sorts the rows stably with CompareItems on the first column, ascending, and prints
 * each with PrintRow. A listing that failed with no rows is an error; one cut off part-way prints
 * what arrived, then warns.
 */
#include "cli/LsCommand.h"

#include "cli/Messages.h"
#include "cli/ResultOutput.h"
#include "cli/Session.h"
#include "cli/TerminalText.h"
#include "resources/ListRows.h"
#include "resources/NodeChain.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace quarrow::cli {
namespace {

using Rows = std::vector<std::unique_ptr<ResourceNode>>;

// The column count comes from the layout's headings, so every row has one field per heading,
// joined by tabs with none trailing.
void PrintRow(const ResourceNode& node, ListLayout layout, bool terminal, std::FILE* out) {
    const size_t columns = ColumnHeadings(layout).size();
    for (size_t column = 0; column < columns; ++column) {
        if (column > 0)
            std::fputc('\t', out);
        std::string text = RowText(node, layout, static_cast<int>(column));
        if (terminal)
            text = ShownOnTerminal(text);
        std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fputc('\n', out);
}

} // namespace

ExitCode RunLs(const CliOptions& options, std::FILE* out, std::FILE* err) {
    Session session;
    std::string reason;
    if (!session.Open(options, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    CQuarrowDoc& document = session.Document();
    NodeChain chain;
    // The login is taken out before resolving, so the server's credentials are already set and
    // messages show the address without the password.
    const std::string address = session.TakeLogin(options.operands.front());
    if (!ChainForAddress(document, address, chain, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    const ResourceNode* node = chain.Target();
    const ListLayout layout = LayoutFor(node->kind);
    if (layout == ListLayout::None) {
        PrintError(err, address + ": not a folder or container");
        return ExitBadInput;
    }

    // A folder lists its sub-folders, then its files, in one listing.
    ChildListing listing = document.EnumChildren(
        layout == ListLayout::Folder ? ListDirectories | ListFiles : 0, *node);
    // Sorting and printing work on the listing's own rows in place.
    Rows& rows = listing.children;
    // An unreadable folder or server lists as empty, with why; the command line says it.
    if (listing.error != 0 && rows.empty()) {
        PrintError(err, "cannot list " + address + ": " + listing.reason);
        return ExitBadInput;
    }

    const bool terminal = ShowsOnTerminal(out);
    // Stable sort: children that compare equal keep the order the enumeration gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CompareItems(*a, *b, 0, true) < 0;
    });
    for (const auto& row : rows)
        PrintRow(*row, layout, terminal, out);
    // A listing cut off part-way keeps what arrived.
    if (listing.error != 0)
        PrintError(err, "the listing of " + address + " was cut off: " + listing.reason);
    // A cut-off listing still exits with success after the warning.
    return ExitOk;
}

} // namespace quarrow::cli
