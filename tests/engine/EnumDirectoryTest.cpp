/*
 * Runs EnumDirectory against real temporary folders. The tests check that folders come before
 * files, what each child's kind, path, flags, extension, size, attributes and times are, that the
 * mode bits pick which kinds are listed, and the error code and reason for folders that cannot be
 * read. They also cover very large folders and paths longer than PATH_MAX. The fixture's
 * LocalSystem points at nowhere, because only the folder node passed to EnumDirectory decides what
 * is read.
 */
#include "Listings.h"
#include "platform/LocalSystem.h"
#include "resources/Formatting.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>

namespace quarrow {
namespace {

using test::TempTree;
using test::UtcTime;

// 255 characters, the longest single name Linux file systems allow (NAME_MAX).
const std::string LongName(255, 'n');

class EnumDirectoryTest : public testing::Test {
protected:
    // Members are built in declaration order, so local_ must stay declared before document_, which
    // is constructed from it.
    EnumDirectoryTest()
        : local_(LocalSystem::Sources{"/nonexistent", false, "", ""}), document_(local_) {}

    // A folder node for path, which ends with '/'.
    static ResourceNode FolderNode(std::string path) {
        ResourceNode node;
        node.kind = NodeKind::Directory;
        node.flags = FolderFlags;
        node.path = std::move(path);
        return node;
    }

    ChildListing List(uint32_t mode, const ResourceNode& folder) {
        return document_.EnumDirectory(mode, folder);
    }

    LocalSystem local_;
    CQuarrowDoc document_;
};

// A set makes the comparison independent of listing order.
std::set<std::string> NamesOf(const ChildListing& seen, NodeKind kind) {
    std::set<std::string> names;
    for (const auto& node : seen.children)
        if (node->kind == kind)
            names.insert(node->name);
    return names;
}

// Files and folders interleaved in creation order, with every kind of awkward name.
void BuildMixedFolder(TempTree& tree) {
    // The links cover every case: to-folder resolves to a folder, to-file resolves to a file, loop
    // never resolves and dangling has no target. d1 gets a pre-1970 leap-day time, and f1.txt
    // holds five bytes.
    tree.File("f1.txt", "hello")
        .Folder("d1")
        .File("new\nline")
        .Folder("pkg.d")
        .File("tab\there.Log")
        .File("\xff\xfe-invalid")
        .File(LongName)
        .File("-rf")
        .File(".profile")
        .Folder(".config")
        .File("archive.tar.gz", std::string(3000, 'x'))
        .Symlink("to-folder", "d1")
        .Symlink("to-file", "f1.txt")
        .Symlink("loop", "loop")
        .Symlink("dangling", "nowhere")
        .Fifo("pipe")
        .File("read-only")
        .Mode("read-only", 0444)
        .Times("f1.txt", UtcTime(2005, 6, 15, 14, 3, 22))
        .Times("d1", UtcTime(1960, 2, 29, 12));
}

TEST_F(EnumDirectoryTest, HandsOverFoldersThenFilesWithTheirDetails) {
    TempTree tree;
    BuildMixedFolder(tree);
    const ResourceNode folder = FolderNode(tree.Root() + "/");
    const ChildListing seen = List(ListFiles | ListDirectories, folder);
    EXPECT_EQ(seen.error, 0);

    // Only to-folder among the links counts as a folder. The fifo, the looping link and the
    // dangling link all count as files, which makes 4 folders and 13 files.
    const std::set<std::string> folders = {"d1", "pkg.d", ".config", "to-folder"};
    const std::set<std::string> files = {
        "f1.txt",   "new\nline", "tab\there.Log",  "\xff\xfe-invalid", LongName,
        "-rf",      ".profile",  "archive.tar.gz", "to-file",          "loop",
        "dangling", "pipe",      "read-only"};
    EXPECT_EQ(NamesOf(seen, NodeKind::Directory), folders);
    EXPECT_EQ(NamesOf(seen, NodeKind::File), files);
    ASSERT_EQ(seen.children.size(), folders.size() + files.size());
    // The first file's index must equal the folder count (4), so every folder comes before every
    // file.
    const auto firstFile = std::find_if(seen.children.begin(), seen.children.end(),
                                        [](const auto& n) { return n->kind == NodeKind::File; });
    EXPECT_EQ(firstFile - seen.children.begin(), static_cast<long>(folders.size()));

    for (const auto& child : seen.children) {
        const ResourceNode& node = *child;
        SCOPED_TRACE(node.name);
        EXPECT_EQ(node.parent, &folder);
        // Folder paths end in '/' and carry no extension or size, and their 0x10 attribute bit is
        // set. File paths have no trailing slash and that bit is clear.
        if (node.kind == NodeKind::Directory) {
            EXPECT_EQ(node.flags, 0x1Bu);
            EXPECT_EQ(node.path, folder.path + node.name + "/");
            EXPECT_EQ(node.extension, "");
            EXPECT_EQ(node.size, 0u);
            EXPECT_NE(node.attributes & 0x10, 0u);
        } else {
            EXPECT_EQ(node.flags, 0x9Bu);
            EXPECT_EQ(node.path, folder.path + node.name);
            EXPECT_EQ(node.attributes & 0x10, 0u);
        }
    }

    const auto find = [&seen](const std::string& name) {
        const ResourceNode* node = test::FindChild(seen, name);
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr ? *node : ResourceNode{};
    };
    const ResourceNode f1 = find("f1.txt");
    // The extension is the text after the last dot, upper-cased: "archive.tar.gz" gives "GZ", and
    // the dot-name ".profile" gives "PROFILE".
    EXPECT_EQ(f1.extension, "TXT");
    EXPECT_EQ(f1.size, 5u);
    EXPECT_EQ(f1.attributes, 0u);
    EXPECT_EQ(FormatNodeTime(f1.modified), "06/15/05 14:03:22");
    // Times sets both stamps, so the access time matches the modification time.
    EXPECT_EQ(FormatNodeTime(f1.accessed), "06/15/05 14:03:22");
    EXPECT_EQ(FormatNodeTime(find("d1").modified), "02/29/60 12:00:00");
    EXPECT_EQ(find("archive.tar.gz").size, 3000u);
    EXPECT_EQ(find("archive.tar.gz").extension, "GZ");
    EXPECT_EQ(find("tab\there.Log").extension, "LOG");
    EXPECT_EQ(find(".profile").extension, "PROFILE");
    // Dot-names carry 0x02, so .config combines it with the folder bit as 0x12. The 0444 mode on
    // read-only gives 0x01.
    EXPECT_EQ(find(".profile").attributes, 0x02u);
    EXPECT_EQ(find(".config").attributes, 0x12u);
    EXPECT_EQ(find("read-only").attributes, 0x01u);
    // Every link carries 0x400. Only to-folder adds the folder bit, because loop and dangling
    // cannot be followed to a folder.
    EXPECT_EQ(find("to-folder").attributes & 0x410u, 0x410u);
    EXPECT_EQ(find("to-file").attributes, 0x400u);
    // A link counts as itself (its size is its target's name), so nothing is counted twice.
    EXPECT_EQ(find("to-file").size, std::string("f1.txt").size());
    EXPECT_EQ(find("loop").attributes & 0x410u, 0x400u);
    EXPECT_EQ(find("dangling").attributes & 0x410u, 0x400u);
}

TEST_F(EnumDirectoryTest, TheModeChoosesWhatIsListed) {
    TempTree tree;
    BuildMixedFolder(tree);
    const ResourceNode folder = FolderNode(tree.Root() + "/");

    // With the mode set to 0 nothing is listed and no error is reported.
    const ChildListing folders = List(ListDirectories, folder);
    EXPECT_EQ(folders.children.size(), 4u);
    EXPECT_TRUE(NamesOf(folders, NodeKind::File).empty());

    const ChildListing files = List(ListFiles, folder);
    EXPECT_EQ(files.children.size(), 13u);
    EXPECT_TRUE(NamesOf(files, NodeKind::Directory).empty());

    const ChildListing none = List(0, folder);
    EXPECT_TRUE(none.children.empty());
    EXPECT_EQ(none.error, 0);
}

// A folder that cannot be listed has no children, and the listing says why in words.
TEST_F(EnumDirectoryTest, AFolderThatCannotBeListedSaysWhy) {
    TempTree tree;
    tree.Folder("empty").File("file").Folder("locked", 0).File("locked-file");
    struct Case {
        const char* path;
        int error;
        const char* reason;
    };
    // An empty folder is not an error: the code is 0 and the reason is empty. A file named with a
    // trailing slash fails with ENOTDIR.
    const Case cases[] = {{"empty/", 0, ""},
                          {"missing/", ENOENT, "No such folder"},
                          {"file/", ENOTDIR, "Not a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ChildListing seen = List(ListFiles | ListDirectories, FolderNode(tree.Path(c.path)));
        EXPECT_TRUE(seen.children.empty());
        EXPECT_EQ(seen.error, c.error);
        EXPECT_EQ(seen.reason, c.reason);
    }

    // Permissions deny nothing to root: list the locked folder as an ordinary user.
    const int status = test::RunUnprivileged([&] {
        const ChildListing seen =
            List(ListFiles | ListDirectories, FolderNode(tree.Path("locked/")));
        // The lambda returns 0 only if all three checks hold, so a status of 0 means the locked
        // folder failed with EACCES.
        return seen.children.empty() && seen.error == EACCES && seen.reason == "Permission denied"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(EnumDirectoryTest, ListsAHundredThousandEntries) {
    TempTree tree;
    tree.Folder("big");
    // Each file is created with openat against the folder's descriptor, so the path is not
    // resolved again for every one.
    const int dir = ::open(tree.Path("big").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i) {
        const int fd =
            ::openat(dir, std::to_string(i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << i;
        ::close(fd);
    }
    ::close(dir);

    const ChildListing seen = List(ListFiles | ListDirectories, FolderNode(tree.Path("big/")));
    EXPECT_EQ(seen.error, 0);
    ASSERT_EQ(seen.children.size(), static_cast<size_t>(Count));
    // found is indexed by each name's number. With the size checked to equal Count, Count true
    // entries mean every name 0 to 99999 appears exactly once.
    std::vector<bool> found(Count);
    for (const auto& node : seen.children)
        found[std::stoul(node->name)] = true;
    EXPECT_EQ(std::count(found.begin(), found.end(), true), Count);
}

TEST_F(EnumDirectoryTest, ListsFoldersDeeperThanPathMax) {
    TempTree tree;
    std::string path = tree.Root();
    int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // Each level is made and opened relative to the previous descriptor, so no system call here
    // ever receives the full path. With PATH_MAX of 4096 the loop stops once the path passes 8192
    // characters, after about 32 levels of 256 characters each.
    while (path.size() <= 2 * PATH_MAX) {
        ASSERT_EQ(::mkdirat(dir, LongName.c_str(), 0755), 0);
        const int next = ::openat(dir, LongName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = next;
        ASSERT_GE(dir, 0);
        path += "/" + LongName;
    }
    ASSERT_EQ(::mkdirat(dir, "sub", 0755), 0);
    const int fd = ::openat(dir, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    ::close(dir);

    const ChildListing seen = List(ListFiles | ListDirectories, FolderNode(path + "/"));
    EXPECT_EQ(seen.error, 0);
    // The folder sub is listed before the file deep.txt, and both paths are longer than PATH_MAX.
    ASSERT_EQ(test::NamesOf(seen), (std::vector<std::string>{"sub", "deep.txt"}));
    EXPECT_EQ(seen.children[0]->path, path + "/sub/");
    EXPECT_EQ(seen.children[1]->path, path + "/deep.txt");
    EXPECT_EQ(seen.children[1]->size, 3u);
}

} // namespace
} // namespace quarrow
