#include "catalog/NameTable.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

// find over an indexed place, answered from the catalog's name table, against the same find
// answered by a walk: through the catalog (a listing bound the table does not serve makes find
// walk) and over the disk.
class NameScanFind : public testing::Test {
protected:
    NameScanFind() {
        tree_.Folder("top")
            .Folder("top/src")
            .Folder("top/src/deep")
            .Folder("top/src/deep/er")
            .Folder("top/empty")
            .Folder("top/with space")
            .Folder("top/\xe2\x84\xaa"
                    "elvin")
            .File("top/Makefile")
            .File("top/makefile.bak")
            .File("top/a.c", "aa")
            .File("top/A.C")
            .File("top/b.h")
            .File("top/src/main.c")
            .File("top/src/main.h")
            .File("top/src/deep/x.c")
            .File("top/src/deep/er/y.c")
            .File("top/src/deep/er/Makefile")
            .File("top/with space/line\nfeed.c")
            .File("top/with space/star*name.c")
            .File("top/with space/semi;colon.h")
            .File("top/with space/q?.txt")
            .File("top/\xe2\x84\xaa"
                  "elvin/\xe2\x84\xaa.c")
            .File("top/\xe2\x84\xaa"
                  "elvin/bad\xff\xfe.c")
            .File("top/\xe2\x84\xaa"
                  "elvin/\xc5\xbf.txt")
            .Symlink("top/link-to-src", "src")
            .Symlink("top/link-to-file.c", "a.c");
    }

    ProgramOutcome Run(std::vector<std::string> args, const std::string& cwd = "/") {
        args.insert(args.begin(), "find");
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CACHE_HOME=" + home_.Path("cache"), "LC_ALL=C.UTF-8"},
            cwd);
    }
    std::string Table() { return home_.Path("cache/quarrow/catalog.sqlite-names"); }
    bool TableExists() { return std::ifstream(Table()).good(); }

    TempTree home_;
    TempTree tree_;
};

TEST_F(NameScanFind, AnswersAsAWalkDoesForEveryPatternAndOutputForm) {
    ASSERT_EQ(test::RunProgram(QUARROW_CLI, {"index", "add", tree_.Path("top")},
                               {"HOME=" + home_.Root(), "XDG_CACHE_HOME=" + home_.Path("cache")})
                  .status,
              0);
    const std::string top = tree_.Path("top");
    const std::vector<std::vector<std::string>> finds = {
        {"*.c", top},
        {"Makefile", top},
        {"--match-case", "Makefile", top},
        {"*.c;*.h", top},
        {"*", top},
        {"k*", top},    // the Kelvin sign's name folds to k
        {"*.txt", top}, // so does a long s to s
        {"*;*", top},
        {"q?.txt", top}, // '?' goes to the engine
        {"-e", "\\.[ch]$", top},
        {"-e", "^[a-z]+\\.c$", top},
        {"--match-case", "-e", "^M", top},
        {"-0", "*.c", top},
        {"zzqqxxnomatch", top},
        {"*.c", top + "/src"}, // a start below the place's top
        {"*", top + "/empty"},
        {"-e", "a(", top},       // refused as the walk refuses it
        {"-e", "akefile$", top}, // a name met again is answered as the first time
        {"-e", "^.?.?\\.", top}, // every short name asked of the engine
        {"--match-case", "-e", "^[A-Z]", top},
        // Starts written relative to the working folder (the tree's root), as a bare name, or
        // through "." and "..": the same folder, and the same answer.
        {"*.c", "top"},
        {"*.c", "./top/src/"},
        {"*.c", "top/empty/../src"},
        {"*.c", "."},
    };
    for (const std::vector<std::string>& find : finds) {
        std::vector<std::string> scan = {"-j", "1", "--catalog"};
        scan.insert(scan.end(), find.begin(), find.end());
        std::vector<std::string> catalogWalk = scan;
        catalogWalk.insert(catalogWalk.begin(), {"--listing-limit", "999999"});
        std::vector<std::string> diskWalk = {"-j", "1", "--walk"};
        diskWalk.insert(diskWalk.end(), find.begin(), find.end());

        const ProgramOutcome scanned = Run(scan, tree_.Root());
        const ProgramOutcome walked = Run(catalogWalk, tree_.Root());
        const ProgramOutcome read = Run(diskWalk, tree_.Root());
        const std::string what = testing::PrintToString(find);
        EXPECT_EQ(scanned.out, walked.out) << what;
        EXPECT_EQ(scanned.out, read.out) << what;
        EXPECT_EQ(scanned.err, walked.err) << what;
        EXPECT_EQ(scanned.status, walked.status) << what;
        EXPECT_EQ(scanned.status, read.status) << what;
    }
    // The answers above came from the table, made at the first of them.
    EXPECT_TRUE(TableExists());
}

// An answer from the table starts cheaply: the libraries that only listing the drives or
// browsing the network needs are not loaded. Listing the drives loads libmount, which shows
// that the dynamic loader's report names the libraries loaded later too.
TEST_F(NameScanFind, AnAnswerFromTheTableLoadsNoDriveOrDiscoveryLibrary) {
    const std::vector<std::string> env = {"HOME=" + home_.Root(),
                                          "XDG_CACHE_HOME=" + home_.Path("cache"), "LD_DEBUG=files",
                                          "QUARROW_DISCOVERY=off"};
    ASSERT_EQ(test::RunProgram(QUARROW_CLI, {"index", "add", tree_.Path("top")}, env).status, 0);
    const ProgramOutcome answered =
        test::RunProgram(QUARROW_CLI, {"find", "--catalog", "*.c", "./top"}, env, tree_.Root());
    ASSERT_EQ(answered.status, 0) << answered.err;
    EXPECT_NE(answered.out.find(tree_.Path("top/src/main.c")), std::string::npos);
    for (const char* library : {"libmount", "libblkid", "libavahi", "libdbus"})
        EXPECT_EQ(answered.err.find(std::string("file=") + library), std::string::npos) << library;
    const ProgramOutcome drives = test::RunProgram(QUARROW_CLI, {"ls", "Work Area"}, env);
    EXPECT_NE(drives.err.find("file=libmount.so.1"), std::string::npos) << drives.err;
}

TEST_F(NameScanFind, ATableThatIsDamagedOrBehindTheCatalogIsMadeAgain) {
    const std::vector<std::string> env = {"HOME=" + home_.Root(),
                                          "XDG_CACHE_HOME=" + home_.Path("cache")};
    ASSERT_EQ(test::RunProgram(QUARROW_CLI, {"index", "add", tree_.Path("top")}, env).status, 0);
    const std::string top = tree_.Path("top");
    const ProgramOutcome first = Run({"-j", "1", "--catalog", "*.c", top});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(TableExists());
    const std::string made = test::ReadWholeFile(Table());

    // A byte changed in its header, in a folder's path or name, or in a file's name; a cut-off
    // file; a file of something else; a byte changed in the parts only some patterns read: the
    // index of whole names (a name without wildcards), each name kept once and each file's place
    // among them (a regular expression, over a tree with a name twice). A name without
    // wildcards reads only some folders: a byte changed in the top's record, in the record past
    // the last, in the times that tell the answer's age, or in the name of a folder on the way
    // to a file found. Each is refused and made again, and the answer stays whole.
    const auto changed = [&made](size_t at) {
        std::string bytes = made;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    ASSERT_NE(made.find("main.c"), std::string::npos);
    ASSERT_NE(made.find(top + "/"), std::string::npos); // the top keeps its whole path
    ASSERT_NE(made.find("deep"), std::string::npos);
    NameTable::Header header{};
    std::memcpy(&header, made.data(), sizeof header);
    const std::vector<std::string> wildcard = {"-j", "1", "--catalog", "*.c", top};
    const std::vector<std::string> whole = {"-j", "1", "--catalog", "makefile", top};
    const std::vector<std::string> expression = {"-j", "1", "--catalog", "-e", "\\.[ch]$", top};
    const std::vector<std::pair<std::string, std::vector<std::string>>> damaged = {
        {changed(20), wildcard},
        {changed(made.find("main.c")), wildcard},
        {changed(made.find(top + "/") + 3), wildcard},
        {changed(made.find("deep")), wildcard},
        {made.substr(0, made.size() / 2), wildcard},
        {"not a table at all", wildcard},
        {std::string(4096, '\0'), wildcard},
        {changed(header.exactOffset + 4 * header.bucketCount + 4), whole},
        {changed(header.distinctOffset + header.distinctBytes - 2), expression},
        {changed(header.nameIdsOffset + 4), expression},
        {changed(header.foldersOffset + sizeof(NameTable::FolderRecord) * (header.folderCount - 1) +
                 offsetof(NameTable::FolderRecord, subtree)),
         whole},
        {changed(header.foldersOffset + sizeof(NameTable::FolderRecord) * header.folderCount +
                 offsetof(NameTable::FolderRecord, firstFile)),
         whole},
        {changed(header.timesOffset + sizeof(NameTable::FolderTimes) * (header.folderCount - 1) +
                 offsetof(NameTable::FolderTimes, oldestBelow)),
         whole},
        {changed(made.find("deep")), whole},
    };
    // The answers of the sound table (which equal a walk's: see above); a walk here would
    // refresh the catalog, and the table made again would differ.
    std::map<std::vector<std::string>, std::string> sound;
    for (const std::vector<std::string>& find : {wildcard, whole, expression}) {
        sound[find] = Run(find).out;
        ASSERT_FALSE(sound[find].empty()) << testing::PrintToString(find);
    }
    for (const auto& [bytes, find] : damaged) {
        std::ofstream(Table(), std::ios::binary | std::ios::trunc) << bytes;
        const ProgramOutcome again = Run(find);
        EXPECT_EQ(again.out, sound[find]) << testing::PrintToString(find);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(test::ReadWholeFile(Table()), made) << testing::PrintToString(find);
    }

    // A change the catalog learns is in the next answer.
    tree_.File("top/src/later.c");
    ASSERT_EQ(test::RunProgram(QUARROW_CLI, {"index", "update", top}, env).status, 0);
    const ProgramOutcome later = Run({"-j", "1", "--catalog", "*.c", top});
    EXPECT_NE(later.out.find(top + "/src/later.c\n"), std::string::npos) << later.out;
    EXPECT_EQ(later.out, Run({"-j", "1", "--walk", "*.c", top}).out);
}

} // namespace
} // namespace quarrow
