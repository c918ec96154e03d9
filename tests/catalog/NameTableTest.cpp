/*
 * Tests the name table made from the catalog file. The fixture writes the place "/top/" with a
 * file in it and in its "sub" folder. The tests check that a NameTableKeeper remakes the table
 * after store writes, and that Find reaches every folder of several trees and no other path. They
 * also check that readers see a whole table while two builders replace it, and that a build
 * removes a dead maker's temporary file. Answer is the shared query: it compiles a glob, finds the
 * top folder, scans the names below it and joins each hit's folder path to its name.
 */
#include "catalog/NameTable.h"

#include "catalog/CatalogStore.h"
#include "catalog/NameScan.h"
#include "catalog/NameTableBuilder.h"
#include "catalog/NameTableKeeper.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr uint64_t kRoomy = uint64_t{1} << 30;

// Folders come before files. Each file's size is its name's length, so no two differently named
// files look the same.
CatalogFolder Folder(const std::string& path, const std::vector<std::string>& files,
                     const std::vector<std::string>& folders = {}) {
    CatalogFolder folder{path, 1700000000, false, {}, {}};
    for (const std::string& name : folders)
        folder.entries.push_back(DirectoryEntry{.name = name, .attributes = AttrDirectory});
    for (const std::string& name : files)
        folder.entries.push_back(DirectoryEntry{.name = name, .size = name.size()});
    return folder;
}

// The paths of the files below top whose names match pattern, as the table answers.
std::vector<std::string> Answer(const NameTable& table, const std::string& top,
                                const std::string& pattern) {
    std::vector<std::string> paths;
    NameMatcher matcher;
    std::string error;
    EXPECT_TRUE(matcher.Compile(pattern, false, false, error)) << error;
    // A table without the top gives an empty list, so a test expecting names fails instead of
    // reading a missing folder.
    const std::optional<uint32_t> folder = table.Find(top);
    if (!folder)
        return paths;
    // As the expectations show, hits in a sub-folder come before the top folder's own files.
    EXPECT_TRUE(ScanNames(table, {&*folder, 1}, matcher, [&](const NameHit& hit) {
        paths.push_back(table.PathOf(hit.folder).value_or("?") + std::string(hit.name));
    }));
    return paths;
}

class NameTableTest : public testing::Test {
protected:
    NameTableTest() : file_(home_.Path("catalog.sqlite")) {
        CatalogStore::OpenResult opened = CatalogStore::Open(file_, kRoomy);
        store_ = std::move(opened.store);
        EXPECT_TRUE(store_ && store_->AddPlace("/top/", 1));
        EXPECT_EQ(store_->WriteFolders(
                      {Folder("/top/", {"a.c", "b.h"}, {"sub"}), Folder("/top/sub/", {"c.c"})}),
                  CatalogStore::WriteOutcome::Written);
    }

    test::TempTree home_;
    std::string file_;
    std::unique_ptr<CatalogStore> store_;
};

TEST_F(NameTableTest, AWatchingProgramsKeeperRemakesTheTableAfterEveryChange) {
    NameTableKeeper keeper(file_);
    // Polls until PollLimit, opening the table again on each round so a file the keeper replaced
    // is picked up. It is true as soon as one answer equals expected.
    const auto answers = [&](const std::vector<std::string>& expected) {
        const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
        while (std::chrono::steady_clock::now() < givenUp) {
            std::string why;
            if (const auto table = NameTable::Open(NameTable::FileFor(file_), why);
                table && Answer(*table, "/top/", "*.c") == expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // No build is called here: the keeper alone must make the first table from the fixture's
    // folders.
    EXPECT_TRUE(answers({"/top/sub/c.c", "/top/a.c"}));
    ASSERT_EQ(store_->WriteFolders({Folder("/top/sub/", {"c.c", "d.c"})}),
              CatalogStore::WriteOutcome::Written);
    EXPECT_TRUE(answers({"/top/sub/c.c", "/top/sub/d.c", "/top/a.c"}));
    ASSERT_TRUE(store_->ForgetTree("/top/sub/"));
    // The folder the listing names is gone from the catalog: the table says its tree is not
    // whole, and what it still holds is the top's own files.
    EXPECT_TRUE(answers({"/top/a.c"}));
    std::string why;
    const auto table = NameTable::Open(NameTable::FileFor(file_), why);
    ASSERT_TRUE(table) << why;
    // The Complete flag is cleared on "/top/" because the "sub" entry it lists has no folder left
    // in the catalog.
    EXPECT_EQ(table->Folder(*table->Find("/top/")).flags & NameTable::Complete, 0u);
}

// A folder is found by walking down from the top of its tree: among several trees, past
// siblings with trees of their own, and not at all for paths the table does not hold.
TEST_F(NameTableTest, FindsEveryFolderOfSeveralTreesByItsPath) {
    // A second place makes the table hold two trees side by side.
    ASSERT_TRUE(store_->AddPlace("/other/", 1));
    ASSERT_EQ(store_->WriteFolders(
                  {Folder("/other/", {"o.c"}, {"deep", "flat"}), Folder("/other/deep/", {}, {"er"}),
                   Folder("/other/deep/er/", {"e.c"}), Folder("/other/flat/", {})}),
              CatalogStore::WriteOutcome::Written);
    CatalogStamp stamp;
    std::string why;
    ASSERT_TRUE(BuildNameTable(file_, stamp, why)) << why;
    const auto table = NameTable::Open(NameTable::FileFor(file_), why);
    ASSERT_TRUE(table) << why;
    for (const char* path :
         {"/top/", "/top/sub/", "/other/", "/other/deep/", "/other/deep/er/", "/other/flat/"}) {
        const std::optional<uint32_t> folder = table->Find(path);
        ASSERT_TRUE(folder) << path;
        EXPECT_EQ(table->PathOf(*folder), path);
    }
    // These misses are a parent's prefix ("/oth/"), a child of a leaf, a path without its trailing
    // slash, a level skipped ("/other/er/"), a name from another tree, and the root, which is not
    // a place.
    for (const char* path :
         {"/top/nope/", "/oth/", "/other/deep/er/x/", "/top/sub", "/other/er/", "/top/other/", "/"})
        EXPECT_FALSE(table->Find(path)) << path;
    EXPECT_TRUE(table->Intact());
}

TEST_F(NameTableTest, ReadersNeverSeeATableHalfMadeWhileTwoMakersReplaceIt) {
    std::atomic<bool> done{false};
    std::atomic<int> made{0};
    // Each maker keeps rebuilding until done is set and counts only the builds that succeeded.
    const auto maker = [&] {
        while (!done) {
            CatalogStamp stamp;
            std::string error;
            if (BuildNameTable(file_, stamp, error))
                ++made;
        }
    };
    std::thread first(maker);
    std::thread second(maker);
    int read = 0;
    const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
    // Stops once there have been at least 200 reads and 20 builds, or when the time runs out; the
    // last two checks then fail on a timeout.
    while ((read < 200 || made < 20) && std::chrono::steady_clock::now() < givenUp) {
        std::string why;
        if (const auto table = NameTable::Open(NameTable::FileFor(file_), why)) {
            EXPECT_EQ(Answer(*table, "/top/", "*"),
                      (std::vector<std::string>{"/top/sub/c.c", "/top/a.c", "/top/b.h"}));
            ++read;
        } else {
            // The only failure allowed is the table not existing yet, before the first build
            // renames one into place.
            EXPECT_EQ(why, "no name table was made"); // only before the first one is there
        }
    }
    done = true;
    first.join();
    second.join();
    EXPECT_GE(read, 200);
    EXPECT_GE(made.load(), 20);
}

TEST_F(NameTableTest, AMakerKilledOnTheWayLeavesNothingBehindForLong) {
    // What a maker killed part-way leaves: its temporary file, named by its process.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const std::string leftover = NameTable::FileFor(file_) + "." + std::to_string(gone) + ".tmp";
    std::ofstream(leftover) << "half a table";
    // This file carries the prefix and this process's pid but ends in ".x", so the build must
    // leave it alone.
    const std::string mine = NameTable::FileFor(file_) + "." + std::to_string(::getpid()) + ".x";
    std::ofstream(mine) << "not a maker's";
    CatalogStamp stamp;
    std::string error;
    ASSERT_TRUE(BuildNameTable(file_, stamp, error)) << error;
    // The build removed the dead maker's temporary file but kept the other one, and the table it
    // made still opens.
    EXPECT_FALSE(std::ifstream(leftover).good());
    EXPECT_TRUE(std::ifstream(mine).good());
    std::string why;
    EXPECT_TRUE(NameTable::Open(NameTable::FileFor(file_), why)) << why;
}

} // namespace
} // namespace quarrow
