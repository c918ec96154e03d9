/*
 * Checks how list rows are laid out, shown and ordered: LayoutFor picks a layout from the listed
 * kind, RowText gives each column's text under a layout, and CompareItems orders rows for a column
 * and direction. Row builds nodes with the flags, extension and valid time a listing would give.
 * SortedNames runs CompareItems through a stable sort, so rows it ranks equal keep their input
 * order, which some expected lists rely on.
 */
#include "resources/ListRows.h"

#include "resources/Formatting.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace quarrow {
namespace {

ResourceNode Row(NodeKind kind, std::string name, uint64_t size = 0, double modified = 0.0) {
    ResourceNode node;
    node.kind = kind;
    node.flags = kind == NodeKind::File ? FileFlags : FolderFlags;
    // ExtensionOf reads name before the next line moves it into the node; swapping the two lines
    // would read a moved-from string.
    node.extension = kind == NodeKind::File ? ExtensionOf(name) : std::string{};
    node.name = std::move(name);
    node.size = size;
    node.modified = {modified, NodeTimeStatus::Valid};
    return node;
}

std::vector<std::string> SortedNames(std::vector<ResourceNode> rows, int column, bool ascending) {
    // stable_sort keeps equal rows in input order, so the column 7 case, which only splits folders
    // from files, has one answer: b, A, then c.txt, B.log, a.TXT as given.
    std::stable_sort(rows.begin(), rows.end(), [&](const ResourceNode& a, const ResourceNode& b) {
        return CompareItems(a, b, column, ascending) < 0;
    });
    std::vector<std::string> names;
    for (const ResourceNode& row : rows)
        names.push_back(row.name);
    return names;
}

TEST(LayoutFor, ChoosesTheLayoutByTheListedKind) {
    using enum NodeKind;
    const std::pair<NodeKind, ListLayout> cases[] = {
        {Desktop, ListLayout::Container},
        {WorkArea, ListLayout::Container},
        {NetNeighborhood, ListLayout::Container},
        {Network, ListLayout::Container},
        {NetProtocol, ListLayout::Container},
        {NetDirectory, ListLayout::Container},
        {Domain, ListLayout::Container},
        {Server, ListLayout::Container},
        {Drive, ListLayout::Folder},
        {NetShare, ListLayout::Folder},
        {Share, ListLayout::Folder},
        {Directory, ListLayout::Folder},
        {SelectedDirectory, ListLayout::None},
        {File, ListLayout::None},
    };
    for (const auto& [kind, layout] : cases)
        EXPECT_EQ(LayoutFor(kind), layout) << static_cast<int>(kind);
}

TEST(RowText, FolderRowsShowSizeOfFilesTypeAndModification) {
    ResourceNode file = Row(NodeKind::File, "notes.txt", 2048, 38518.5);
    ResourceNode folder = Row(NodeKind::Directory, "pkg.d", 4096, 38518.5);
    // 2048 bytes show as 2 KB, and 38518.5 is noon on day 38518, shown as 06/15/05 12:00:00; the
    // folder row leaves size and type blank.
    const std::vector<std::string> fileTexts = {"notes.txt", "2 KB", "TXT", "06/15/05 12:00:00"};
    const std::vector<std::string> folderTexts = {"pkg.d", "", "", "06/15/05 12:00:00"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(RowText(file, ListLayout::Folder, column), fileTexts[column]) << column;
        EXPECT_EQ(RowText(folder, ListLayout::Folder, column), folderTexts[column]) << column;
    }
    // With HasSize and HasType cleared, a file's size and type columns go blank; a Null time
    // blanks the date, while an Invalid one shows as text.
    file.flags &= ~(HasSize | HasType);
    file.modified.status = NodeTimeStatus::Null;
    EXPECT_EQ(RowText(file, ListLayout::Folder, 1), "");
    EXPECT_EQ(RowText(file, ListLayout::Folder, 2), "");
    EXPECT_EQ(RowText(file, ListLayout::Folder, 3), "");
    file.modified.status = NodeTimeStatus::Invalid;
    EXPECT_EQ(RowText(file, ListLayout::Folder, 3), "Invalid DateTime");
}

TEST(RowText, ContainerRowsShowNameAndComment) {
    ResourceNode server = Row(NodeKind::Server, "FILES");
    server.comment = "Samba 4.17";
    EXPECT_EQ(RowText(server, ListLayout::Container, 0), "FILES");
    EXPECT_EQ(RowText(server, ListLayout::Container, 1), "Samba 4.17");
}

TEST(CompareItems, FoldersComeFirstAscendingAndLastDescending) {
    const std::vector<ResourceNode> rows = {
        Row(NodeKind::File, "c.txt", 10, 3.0),  Row(NodeKind::Directory, "b", 0, 9.0),
        Row(NodeKind::File, "B.log", 5, 2.0),   Row(NodeKind::Directory, "A", 0, 8.0),
        Row(NodeKind::File, "a.TXT", 700, 1.0),
    };
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> names;
    };
    // For column 1 ascending, folders A and b come first by name, then files by size 5, 10 and 700
    // give B.log, c.txt, a.TXT. Descending reverses the whole list, so folders end up last. Under
    // column 2 the two folders, both without a type, stay b, A as given.
    const Case cases[] = {
        {0, true, {"A", "b", "a.TXT", "B.log", "c.txt"}},
        {0, false, {"c.txt", "B.log", "a.TXT", "b", "A"}},
        {1, true, {"A", "b", "B.log", "c.txt", "a.TXT"}}, // folders by name, files by size
        {1, false, {"a.TXT", "c.txt", "B.log", "b", "A"}},
        {2, true, {"b", "A", "B.log", "c.txt", "a.TXT"}}, // LOG, then TXT twice
        {3, true, {"A", "b", "a.TXT", "B.log", "c.txt"}},
        {3, false, {"c.txt", "B.log", "a.TXT", "b", "A"}},
        {7, true, {"b", "A", "c.txt", "B.log", "a.TXT"}}, // no order beyond the folder rule
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedNames(rows, c.column, c.ascending), c.names)
            << c.column << (c.ascending ? " ascending" : " descending");
}

TEST(CompareItems, ServersSortByCommentThenNameOtherContainersByName) {
    ResourceNode alpha = Row(NodeKind::Server, "alpha");
    ResourceNode beta = Row(NodeKind::Server, "Beta");
    ResourceNode gamma = Row(NodeKind::Server, "gamma");
    alpha.comment = "print";
    beta.comment = "FILES";
    gamma.comment = "files";
    // Column 1 orders servers by comment ignoring case: FILES and files tie and fall back to the
    // name, Beta before gamma, and print puts alpha last.
    EXPECT_EQ(SortedNames({alpha, beta, gamma}, 1, true),
              (std::vector<std::string>{"Beta", "gamma", "alpha"}));
    EXPECT_EQ(SortedNames({gamma, alpha, beta}, 0, true),
              (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    ResourceNode domain = Row(NodeKind::Domain, "WORKGROUP");
    domain.comment = "a";
    // The domain's comment a would sort before print, yet WORKGROUP against alpha comes out
    // positive.
    EXPECT_GT(CompareItems(domain, alpha, 1, true), 0); // by name whatever the column
}

} // namespace
} // namespace quarrow
