/*
 * Checks the text rules and orderings behind resource nodes: extensions cut from names, when two
 * nodes count as the same, byte comparison with and without case, the per-column orderings, and
 * each kind's picture. Node sets only kind, name and path, so every other field keeps its default,
 * including the modification time the ordering tests rely on. Comparisons are read through Sign,
 * because only their sign is fixed.
 */
#include "resources/ResourceNode.h"

#include "resources/TextCompare.h"
#include "support/ForeignLocale.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace quarrow {
namespace {

ResourceNode Node(NodeKind kind, std::string name, std::string path = {}) {
    ResourceNode node;
    node.kind = kind;
    node.name = std::move(name);
    node.path = std::move(path);
    return node;
}

int Sign(int value) {
    // Maps any result to -1, 0 or 1; for example -37 gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

TEST(ExtensionOf, IsTheUpperCasedTextAfterTheLastDot) {
    // The cut is at the last dot. A leading dot, as in .profile, still starts an extension, and a
    // trailing dot gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"a.b.c", "C"},
        {"archive.Tar.gz", "GZ"},
        {".profile", "PROFILE"},
        {"name.", ""},
        {"name", ""},
        {"", ""},
        {"photo.j\xc3\xa9g", "J\xc3\xa9G"}, // only a to z change
        {"dump.\xff\xfe", "\xff\xfe"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(ExtensionOf(name), extension) << name;
}

TEST(SameNode, IgnoresCaseOfNameAndPathButNotTheKind) {
    const ResourceNode share = Node(NodeKind::Share, "Public", "//server/Public/");
    // Share names and paths match ignoring case; another kind, or one character more or less,
    // makes them differ.
    EXPECT_TRUE(SameNode(share, Node(NodeKind::Share, "PUBLIC", "//SERVER/public/")));
    EXPECT_FALSE(SameNode(share, Node(NodeKind::NetShare, "Public", "//server/Public/")));
    EXPECT_FALSE(SameNode(share, Node(NodeKind::Share, "Public", "//server/Public2/")));
    EXPECT_FALSE(SameNode(share, Node(NodeKind::Share, "Publi", "//server/Public/")));
}

TEST(SameNode, LocalNamesKeepTheirCase) {
    // On a local file system "a" and "A" are two folders; merging them would give results
    // wrong paths.
    const ResourceNode lower = Node(NodeKind::Directory, "a", "/data/a/");
    EXPECT_FALSE(SameNode(lower, Node(NodeKind::Directory, "A", "/data/A/")));
    EXPECT_TRUE(SameNode(lower, Node(NodeKind::Directory, "a", "/data/a/")));
    EXPECT_TRUE(SameNode(Node(NodeKind::WorkArea, "Work Area", "Work Area"),
                         Node(NodeKind::WorkArea, "WORK AREA", "work area")));
}

// Names are bytes: only A to Z fold, whatever the process locale says about other bytes, and
// bytes compare as unsigned values.
TEST(TextCompare, FoldsOnlyAsciiLettersAndComparesOtherBytesByValue) {
    struct Case {
        const char* a;
        const char* b;
        int noCase;
        int withCase;
    };
    const Case cases[] = {
        {"readme", "README", 0, 1},
        {"a", "B", -1, 1},
        {"abc", "abcd", -1, -1},
        {"z", "\x80", -1, -1},
        {"caf\xe9", "CAF\xc9", 1, 1},         // Latin-1 e-acute against E-acute: no folding
        {"caf\xc3\xa9", "CAF\xc3\x89", 1, 1}, // the same in UTF-8
        {"\xff\xfe.bin", "\xff\xfe.BIN", 0, 1},
        {"\xff", "\xfe\xff", 1, 1},
    };
    // Every case runs under C and then under a foreign locale, in both argument orders, so locale
    // folding or a signed char comparison would fail a case. For example, z (0x7a) sorts before
    // 0x80, and 0xff sorts after 0xfe 0xff on its first byte.
    const auto check = [&](const std::string& locale) {
        for (const Case& c : cases) {
            EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.noCase) << c.a << " " << locale;
            EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.noCase) << c.a << " " << locale;
            EXPECT_EQ(EqualsNoCase(c.a, c.b), c.noCase == 0) << c.a << " " << locale;
            EXPECT_EQ(Sign(CompareWithCase(c.a, c.b)), c.withCase) << c.a << " " << locale;
        }
    };
    check("C");
    test::ScopedForeignLocale locale;
    check(locale.Name());
}

TEST(NodeOrderings, NameIgnoresCaseSizeFallsBackToNameModifiedToNameWithCase) {
    ResourceNode lower = Node(NodeKind::File, "report");
    ResourceNode upper = Node(NodeKind::File, "REPORT");
    lower.modified = upper.modified = {38518.5, NodeTimeStatus::Valid};
    lower.size = upper.size = 10;
    // Case-only differences tie by name and, at equal size, by size. CompareByModified falls back
    // to the name with case, where R (0x52) precedes r (0x72).
    EXPECT_EQ(CompareByName(lower, upper), 0);
    EXPECT_EQ(CompareBySize(lower, upper), 0);
    // Equal times keep a fixed order all the same: upper-case letters first.
    EXPECT_GT(CompareByModified(lower, upper), 0);
    EXPECT_LT(CompareByModified(upper, lower), 0);
    EXPECT_EQ(CompareByModified(lower, lower), 0);

    ResourceNode older = Node(NodeKind::File, "z");
    older.modified = {38000.0, NodeTimeStatus::Valid};
    older.size = 11;
    // The earlier time 38000 puts older first by modification, and size 11 against 10 puts it last
    // by size. At equal size, z against REPORT falls back to the name ignoring case.
    EXPECT_LT(CompareByModified(older, lower), 0);
    EXPECT_GT(CompareBySize(older, lower), 0);
    older.size = 10;
    EXPECT_GT(CompareBySize(older, upper), 0); // equal sizes: "z" after "REPORT"
}

TEST(NodeOrderings, NodesWithoutTimesSortByNameUnderCompareByModified) {
    std::vector<ResourceNode> nodes = {
        Node(NodeKind::Server, "beta"), Node(NodeKind::Domain, "Alpha"),
        Node(NodeKind::Drive, "alpha"), Node(NodeKind::WorkArea, "Work Area")};
    std::sort(nodes.begin(), nodes.end(), [](const ResourceNode& a, const ResourceNode& b) {
        return CompareByModified(a, b) < 0;
    });
    std::vector<std::string> names;
    for (const ResourceNode& node : nodes)
        names.push_back(node.name);
    // All four share the default time, so they sort by name with case: A (0x41), W (0x57), then a
    // and b. The names all differ, so unstable std::sort still gives one order.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Work Area", "alpha", "beta"}));
}

TEST(KindImage, GivesEachKindItsPicture) {
    const std::pair<NodeKind, int> cases[] = {
        {NodeKind::Desktop, 11},
        {NodeKind::WorkArea, 10},
        {NodeKind::Drive, 12},
        {NodeKind::NetNeighborhood, 1},
        {NodeKind::Network, 2},
        {NodeKind::NetProtocol, 3},
        {NodeKind::NetDirectory, 6},
        {NodeKind::NetShare, 14},
        {NodeKind::Domain, 4},
        {NodeKind::Server, 5},
        {NodeKind::Share, 14},
        {NodeKind::Directory, 6},
        {NodeKind::SelectedDirectory, 7},
        {NodeKind::File, 9},
    };
    for (const auto& [kind, image] : cases)
        EXPECT_EQ(KindImage(kind), image) << static_cast<int>(kind);
    // A stored number that names no kind has no picture and no children.
    for (const int stored : {-1, 14, 1000}) {
        EXPECT_EQ(KindImage(static_cast<NodeKind>(stored)), 0) << stored;
        EXPECT_FALSE(IsContainer(static_cast<NodeKind>(stored))) << stored;
    }
}

} // namespace
} // namespace quarrow
