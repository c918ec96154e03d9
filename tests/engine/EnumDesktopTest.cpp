/*
 * Tests that the desktop listing ends with three fixed entries, Work Area, Network Neighborhood
 * and All Network, in that order. A "My Documents" folder comes before them only when a
 * user-dirs.dirs file names a documents folder other than the home folder. Home builds a temporary
 * home whose file sits either in an explicit config folder or, with an empty config home, under
 * home/.config. Each case wraps those sources in a LocalSystem and then a CQuarrowDoc, and passes
 * a local Desktop node whose address every child must carry as its parent.
 */
#include "Listings.h"
#include "platform/LocalSystem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <optional>

namespace quarrow {
namespace {

// A home folder of its own, with the user-dirs.dirs text given (none: no file).
struct Home {
    test::TempTree tree;
    LocalSystem::Sources sources;

    explicit Home(const std::optional<std::string>& userDirs, bool defaultConfigHome = false) {
        // Both folders are created so that the file can be written to either location.
        tree.Folder("config").Folder(".config");
        sources.home = tree.Root();
        // An empty configHome makes the lookup fall back to .config below the home folder, which
        // is where the file is written in that case.
        sources.configHome = defaultConfigHome ? "" : tree.Path("config");
        if (userDirs)
            tree.File(defaultConfigHome ? ".config/user-dirs.dirs" : "config/user-dirs.dirs",
                      *userDirs);
    }
};

ResourceNode Desktop() {
    ResourceNode node;
    node.kind = NodeKind::Desktop;
    node.name = node.path = node.comment = "Desktop";
    return node;
}

// first is where the fixed entries begin: 0 with no documents folder, 1 with one. Checking for
// exactly first + 3 children also proves that nothing follows the fixed entries.
void ExpectFixedChildren(const ChildListing& seen, size_t first, const ResourceNode* desktop) {
    const std::pair<NodeKind, const char*> fixed[] = {
        {NodeKind::WorkArea, "Work Area"},
        {NodeKind::NetNeighborhood, "Network Neighborhood"},
        {NodeKind::Network, "All Network"}};
    EXPECT_EQ(seen.error, 0);
    ASSERT_EQ(seen.children.size(), first + 3);
    for (size_t i = 0; i < 3; ++i) {
        const ResourceNode& node = *seen.children[first + i];
        EXPECT_EQ(node.kind, fixed[i].first);
        EXPECT_EQ(node.flags, 7u);
        EXPECT_EQ(node.name, fixed[i].second);
        EXPECT_EQ(node.path, fixed[i].second);
        EXPECT_EQ(node.comment, fixed[i].second);
        EXPECT_EQ(node.parent, desktop);
    }
}

TEST(EnumDesktop, WithoutADocumentsFolderStartsWithWorkArea) {
    // The four ways to get no documents entry are: no file at all, a file without the key, an
    // empty value, and a value that resolves to the home folder itself.
    const std::optional<std::string> userDirs[] = {
        std::nullopt, "# no documents folder here\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
        "XDG_DOCUMENTS_DIR=\"\"\n",
        "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", // pointing at the home folder turns it off
    };
    for (const auto& text : userDirs) {
        SCOPED_TRACE(text.value_or("(no file)"));
        Home home(text);
        LocalSystem local(home.sources);
        CQuarrowDoc document(local);
        const ResourceNode desktop = Desktop();
        ExpectFixedChildren(document.EnumDesktop(desktop), 0, &desktop);
    }
}

TEST(EnumDesktop, ListsMyDocumentsFirstWithASlashAppended) {
    struct Case {
        const char* userDirs;
        const char* relativePath; // below the home folder
        bool defaultConfigHome;
    };
    // The path is the home root plus the text after $HOME with one '/' appended even when it
    // already ends in one, so "$HOME/Documents/" gives "/Documents//". The last case reads the
    // file from the default .config location and has a space in the name.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/Documents/", false},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents/\"\n", "/Documents//", false},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n",
         "/My Papers/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs);
        Home home(std::string(c.userDirs), c.defaultConfigHome);
        LocalSystem local(home.sources);
        CQuarrowDoc document(local);
        const ResourceNode desktop = Desktop();
        const ChildListing seen = document.EnumDesktop(desktop);
        // Four children: My Documents and the three fixed entries.
        ASSERT_EQ(seen.children.size(), 4u);
        const ResourceNode& documents = *seen.children[0];
        EXPECT_EQ(documents.kind, NodeKind::Directory);
        EXPECT_EQ(documents.flags, 7u);
        EXPECT_EQ(documents.name, "My Documents");
        EXPECT_EQ(documents.comment, "My Documents");
        EXPECT_EQ(documents.path, home.tree.Root() + c.relativePath);
        EXPECT_EQ(documents.parent, &desktop);
        ExpectFixedChildren(seen, 1, &desktop);
    }
}

} // namespace
} // namespace quarrow
