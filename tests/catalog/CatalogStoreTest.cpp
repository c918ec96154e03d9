#include "catalog/CatalogStore.h"

#include "catalog/CatalogChanges.h"
#include "catalog/CatalogWriter.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr uint64_t kRoomy = uint64_t{1} << 30;

DirectoryEntry Entry(std::string name, uint64_t size, uint32_t attributes = 0) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.size = size;
    entry.attributes = attributes;
    entry.modified = {1700000000, 123456789};
    entry.accessed = {-int64_t{86400} * 365 * 80, 0}; // before 1970
    return entry;
}

// A folder whose entries tell which write they came from: n files of size n.
CatalogFolder NumberedFolder(const std::string& path, int n) {
    CatalogFolder folder{path, n, false, Entry(".", 0, AttrDirectory), {}};
    for (int i = 0; i < n; ++i)
        folder.entries.push_back(Entry("f" + std::to_string(i), static_cast<uint64_t>(n)));
    return folder;
}

void ExpectSameEntries(const std::vector<DirectoryEntry>& expected,
                       const std::vector<DirectoryEntry>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].name, actual[i].name);
        EXPECT_EQ(expected[i].size, actual[i].size);
        EXPECT_EQ(expected[i].attributes, actual[i].attributes);
        EXPECT_EQ(expected[i].hasCreated, actual[i].hasCreated);
        EXPECT_EQ(expected[i].modified.tv_sec, actual[i].modified.tv_sec);
        EXPECT_EQ(expected[i].modified.tv_nsec, actual[i].modified.tv_nsec);
        EXPECT_EQ(expected[i].accessed.tv_sec, actual[i].accessed.tv_sec);
        if (expected[i].hasCreated) {
            EXPECT_EQ(expected[i].created.tv_sec, actual[i].created.tv_sec);
        }
    }
}

std::vector<std::string> PathsOf(const std::vector<CatalogFolder>& folders) {
    std::vector<std::string> paths;
    for (const CatalogFolder& folder : folders)
        paths.push_back(folder.path);
    return paths;
}

class CatalogStoreTest : public ::testing::Test {
protected:
    CatalogStore::OpenResult Open(uint64_t maxBytes = kRoomy) {
        return CatalogStore::Open(file_, maxBytes);
    }
    test::TempTree tree_;
    const std::string file_ = tree_.Path("cache/quarrow/catalog.sqlite");
};

TEST(CatalogPackingTest, KeepsEveryByteOfNamesAndRefusesEveryDamagedForm) {
    std::vector<DirectoryEntry> entries = {
        Entry("plain.txt", 0), Entry(std::string("\x01\x7f\xff\xfe\n\t", 6), UINT64_MAX, 0x413),
        Entry("\xc3\xa9t\xc3\xa9", uint64_t{1} << 40, 0x10)};
    entries[1].hasCreated = true;
    entries[1].created = {INT64_MAX / 2, 999999999};
    const std::string packed = PackEntries(entries);
    const auto unpacked = UnpackEntries(packed);
    ASSERT_TRUE(unpacked.has_value());
    ExpectSameEntries(entries, *unpacked);
    ASSERT_TRUE(UnpackEntries(PackEntries({})).has_value());

    // The files' totals, read without unpacking, count the files alone.
    const auto totals = FileTotalsOf(
        PackEntries({Entry("a", 5), Entry("d", 7, 0x10), Entry("b", uint64_t{1} << 40)}));
    ASSERT_TRUE(totals.has_value());
    EXPECT_EQ(totals->files, 2u);
    EXPECT_EQ(totals->bytes, (uint64_t{1} << 40) + 5);

    // Every cut and one changed version byte or trailing byte is refused, never misread, by
    // both readers.
    for (size_t length = 0; length < packed.size(); ++length) {
        EXPECT_FALSE(UnpackEntries(std::string_view(packed).substr(0, length))) << length;
        EXPECT_FALSE(FileTotalsOf(std::string_view(packed).substr(0, length))) << length;
    }
    std::string otherVersion = packed;
    otherVersion[0] = static_cast<char>(otherVersion[0] + 1);
    EXPECT_FALSE(UnpackEntries(otherVersion));
    EXPECT_FALSE(UnpackEntries(packed + "x"));
    EXPECT_FALSE(FileTotalsOf(packed + "x"));
    // A count far beyond what the text holds must not make the reader reserve it.
    EXPECT_FALSE(UnpackEntries(std::string("\x01\xff\xff\xff\xff\xff\xff\xff\x7f", 9)));
}

TEST(CatalogPackingTest, PacksByteForByteInTheLayoutFilesAlreadyHold) {
    // Catalog files written before keep being read as they are: the packing of a local file
    // with several names and a birth time, a sub-folder, a file with one name, and a folder's
    // own details, byte for byte.
    DirectoryEntry file = Entry("f\xff", 300, 0x20);
    file.allocated = 8;
    file.inode = 1234567;
    file.links = 2;
    file.device = 66306;
    file.modified = {1700000000, 5};
    file.accessed = {-1, 999999999};
    file.hasCreated = true;
    file.created = {-100000, 0};
    DirectoryEntry folder{.name = "sub", .attributes = 0x10};
    DirectoryEntry single{.name = "x", .size = 1, .device = 9, .links = 1};
    const std::string packed = PackEntries({file, folder, single});
    EXPECT_EQ(packed,
              std::string("\x02\x03\x02\x66\xff\x20\xac\x02\x08\x87\xad\x4b\x02\x82\x86\x04\x01\x80"
                          "\xc4\x9f\xd5\x0c\x05\x01\xff\x93\xeb\xdc\x03\xbf\x9a\x0c\x00\x03\x73\x75"
                          "\x62\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x78\x00\x01\x00\x00\x01"
                          "\x00\x00\x00\x00\x00",
                          59));
    // An entry read after one with more in it has nothing of that one's: no device where the
    // packing keeps none, no birth time.
    const auto unpacked = UnpackEntries(packed);
    ASSERT_TRUE(unpacked.has_value());
    ASSERT_EQ(unpacked->size(), 3u);
    EXPECT_EQ((*unpacked)[0].device, 66306u);
    EXPECT_EQ((*unpacked)[0].created.tv_sec, -100000);
    EXPECT_EQ((*unpacked)[2].device, 0u);
    EXPECT_FALSE((*unpacked)[2].hasCreated);
    EXPECT_EQ((*unpacked)[2].created.tv_sec, 0);
    EXPECT_EQ((*unpacked)[2].allocated, 0u);
    DirectoryEntry details;
    details.attributes = 0x11;
    details.device = 5;
    details.modified = {1, 2};
    EXPECT_EQ(PackDetails(details),
              std::string("\x02\x01\x01\x2e\x11\x00\x00\x00\x00\x00\x02\x02\x00\x00", 14));
}

TEST_F(CatalogStoreTest, KeepsFoldersAndReadsATreeWithoutItsNeighbours) {
    auto opened = Open();
    ASSERT_TRUE(opened.store) << opened.message;
    EXPECT_EQ(opened.message, "");
    CatalogStore& store = *opened.store;
    std::vector<CatalogFolder> folders = {
        {"/data/a/", 10, false, Entry("", 0, 0x11), {Entry("b", 0, 0x10), Entry("x\xff", 7)}},
        {"/data/a/b/", 11, false, Entry("", 0, 0x10), {Entry("deep", 3)}},
        {"/data/ab/", 12, false, Entry("", 0, 0x10), {Entry("neighbour", 1)}},
        {"/data/a0/", 13, true, Entry("", 0, 0x10), {}},
        {"//server/share/a/", 14, false, Entry("", 0, 0x10), {Entry("remote", 9)}},
    };
    ASSERT_EQ(store.WriteFolders(folders), CatalogStore::WriteOutcome::Written) << store.Error();

    EXPECT_EQ(PathsOf(store.ReadTree("/data/a/")),
              (std::vector<std::string>{"/data/a/", "/data/a/b/"}));
    EXPECT_EQ(PathsOf(store.ReadTree("//server/share/")),
              (std::vector<std::string>{"//server/share/a/"}));
    const auto a = store.ReadFolder("/data/a/");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->readAt, 10);
    EXPECT_FALSE(a->otherDevice);
    EXPECT_TRUE(store.ReadFolder("/data/a0/")->otherDevice);
    EXPECT_EQ(a->details.attributes, 0x11u);
    EXPECT_EQ(a->details.modified.tv_nsec, 123456789);
    ExpectSameEntries(folders[0].entries, a->entries);

    // A newer listing replaces the old one; a folder that is gone takes its tree with it.
    folders[0].entries.pop_back();
    ASSERT_EQ(store.WriteFolders({folders[0]}), CatalogStore::WriteOutcome::Written);
    EXPECT_EQ(store.ReadFolder("/data/a/")->entries.size(), 1u);
    ASSERT_TRUE(store.ForgetTree("/data/a/"));
    EXPECT_EQ(PathsOf(store.ReadTree("/data/")),
              (std::vector<std::string>{"/data/a0/", "/data/ab/"}));
    EXPECT_EQ(store.Error(), "");

    // Kept in the file: a second opening reads the same.
    opened.store.reset();
    auto again = Open();
    ASSERT_TRUE(again.store);
    EXPECT_EQ(PathsOf(again.store->ReadTree("/")),
              (std::vector<std::string>{"/data/a0/", "/data/ab/"}));
}

TEST_F(CatalogStoreTest, RemovingAPlaceKeepsWhatOtherPlacesHold) {
    auto opened = Open();
    ASSERT_TRUE(opened.store) << opened.message;
    CatalogStore& store = *opened.store;
    for (const char* place : {"/home/", "/home/u/docs/", "/srv/", "/srv/x/"})
        ASSERT_TRUE(store.AddPlace(place, 100));
    ASSERT_TRUE(store.AddPlace("/srv/", 200)); // again: keeps the first date
    std::vector<CatalogFolder> folders;
    for (const char* path : {"/home/", "/home/u/", "/home/u/docs/", "/home/u/docs/old/", "/home/v/",
                             "/srv/", "/srv/x/", "/srv/y/"})
        folders.push_back(NumberedFolder(path, 1));
    ASSERT_EQ(store.WriteFolders(folders), CatalogStore::WriteOutcome::Written);
    ASSERT_TRUE(store.MarkFullRead("/srv/", 300));

    const auto places = store.Places();
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[2].path, "/srv/");
    EXPECT_EQ(places[2].added, 100);
    EXPECT_EQ(places[2].lastFullRead, 300);

    ASSERT_TRUE(store.RemovePlace("/home/")) << store.Error();
    EXPECT_EQ(PathsOf(store.ReadTree("/home/")),
              (std::vector<std::string>{"/home/u/docs/", "/home/u/docs/old/"}));
    ASSERT_TRUE(store.RemovePlace("/srv/x/")); // inside /srv/, which keeps it
    EXPECT_EQ(PathsOf(store.ReadTree("/srv/")),
              (std::vector<std::string>{"/srv/", "/srv/x/", "/srv/y/"}));
    EXPECT_EQ(store.Places().size(), 2u);
}

// The name table beside the file is made again when the change count moves: every folder
// written, new or again, forgotten, and every place added moves it by one, whichever way a
// write goes about it.
TEST_F(CatalogStoreTest, TheChangeCountMovesByOneForEveryFolderAndPlaceChanged) {
    auto opened = Open();
    ASSERT_TRUE(opened.store) << opened.message;
    CatalogStore& store = *opened.store;
    const auto count = [&] {
        CatalogSnapshot snapshot;
        EXPECT_TRUE(ReadCatalogSnapshot(file_, snapshot));
        return snapshot.stamp.changes;
    };
    const int64_t start = count();
    ASSERT_EQ(store.WriteFolders(
                  {NumberedFolder("/a/", 1), NumberedFolder("/a/b/", 2), NumberedFolder("/c/", 1)}),
              CatalogStore::WriteOutcome::Written);
    EXPECT_EQ(count(), start + 3);
    // One written again and one new, in one batch.
    ASSERT_EQ(store.WriteFolders({NumberedFolder("/a/b/", 3), NumberedFolder("/d/", 1)}),
              CatalogStore::WriteOutcome::Written);
    EXPECT_EQ(count(), start + 5);
    ASSERT_TRUE(store.ForgetTree("/a/"));
    EXPECT_EQ(count(), start + 7);
    ASSERT_TRUE(store.AddPlace("/c/", 100));
    EXPECT_EQ(count(), start + 8);
    EXPECT_EQ(PathsOf(store.ReadTree("/")), (std::vector<std::string>{"/c/", "/d/"}));
}

TEST_F(CatalogStoreTest, SaysWhenItsBoundIsReached) {
    constexpr uint64_t kBound = 256 * 1024; // a few of the file's pages
    auto opened = Open(kBound);
    ASSERT_TRUE(opened.store) << opened.message;
    CatalogStore::WriteOutcome outcome = CatalogStore::WriteOutcome::Written;
    int written = 0;
    for (; written < 1000 && outcome == CatalogStore::WriteOutcome::Written; ++written)
        outcome =
            opened.store->WriteFolders({NumberedFolder("/f" + std::to_string(written) + "/", 50)});
    EXPECT_EQ(outcome, CatalogStore::WriteOutcome::Full);
    // Bounded: no more than one batch past the bound.
    EXPECT_LT(opened.store->Bytes(), 2 * kBound);
    EXPECT_GT(written, 1);
}

// Files that must be set aside, each with the words the message gives for it.
struct UnusableFile {
    const char* what;
    void (*make)(const std::string& file);
    const char* reason;
};

TEST_F(CatalogStoreTest, SetsAsideADamagedOrForeignFileAndStartsAnew) {
    const UnusableFile cases[] = {
        {"text", [](const std::string& file) { std::ofstream(file) << "not a database at all"; },
         "file is not a database"},
        {"another version",
         [](const std::string& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "written by another version"},
        {"someone else's database",
         [](const std::string& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "written by another version"},
        {"a FIFO", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "not a regular file"},
    };
    for (const UnusableFile& unusable : cases) {
        SCOPED_TRACE(unusable.what);
        test::TempTree tree;
        const std::string file = tree.Path("catalog.sqlite");
        unusable.make(file);
        auto opened = CatalogStore::Open(file, kRoomy);
        ASSERT_TRUE(opened.store) << opened.message;
        EXPECT_NE(opened.message.find("set aside"), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(unusable.reason), std::string::npos) << opened.message;
        EXPECT_EQ(opened.store->WriteFolders({NumberedFolder("/a/", 2)}),
                  CatalogStore::WriteOutcome::Written);
        opened.store.reset();
        // The new file is kept as it is.
        EXPECT_EQ(CatalogStore::Open(file, kRoomy).message, "");
    }
}

TEST_F(CatalogStoreTest, AKilledWriterLeavesWholeListingsAndASecondWriterWaitsItsTurn) {
    ASSERT_TRUE(Open().store);
    // Two writers at once, one of them killed while it writes: each folder read back is one
    // whole write (n files of size n), never a mix, and no write of the survivor fails.
    const pid_t writer = ::fork();
    if (writer == 0) {
        auto opened = CatalogStore::Open(file_, kRoomy);
        for (int n = 1;; n = n % 200 + 1)
            if (!opened.store || opened.store->WriteFolders({NumberedFolder("/shared/", n),
                                                             NumberedFolder("/child/", n)}) !=
                                     CatalogStore::WriteOutcome::Written)
                ::_exit(1);
    }
    auto opened = Open();
    ASSERT_TRUE(opened.store);
    // The writer has begun once its folder is there.
    const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
    while (!opened.store->ReadFolder("/child/") && std::chrono::steady_clock::now() < givenUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int n = 1; n <= 100; ++n)
        ASSERT_EQ(opened.store->WriteFolders({NumberedFolder("/shared/", n)}),
                  CatalogStore::WriteOutcome::Written)
            << opened.store->Error();
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    opened.store.reset();

    auto after = Open();
    ASSERT_TRUE(after.store);
    EXPECT_EQ(after.message, "");
    for (const char* path : {"/shared/", "/child/"}) {
        const auto folder = after.store->ReadFolder(path);
        ASSERT_TRUE(folder.has_value()) << path;
        const auto n = static_cast<uint64_t>(folder->readAt);
        EXPECT_EQ(folder->entries.size(), n) << path;
        for (const DirectoryEntry& entry : folder->entries)
            EXPECT_EQ(entry.size, n) << path;
    }
}

TEST_F(CatalogStoreTest, TheWriterWritesUnaskedInOrderAndAllThatIsQueuedAtItsEnd) {
    ASSERT_TRUE(Open().store);
    auto reader = Open();
    ASSERT_TRUE(reader.store);
    const auto packed = [](const std::string& path, int n) {
        const CatalogFolder folder = NumberedFolder(path, n);
        auto kept = std::make_shared<PackedFolder>();
        kept->readAt = folder.readAt;
        kept->details = folder.details;
        kept->entries = PackEntries(folder.entries);
        return kept;
    };
    {
        CatalogWriter writer(file_, kRoomy);
        // Another program reads what is added without anyone asking for a write.
        writer.Add("/first/", packed("/first/", 1));
        const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
        while (!reader.store->ReadFolder("/first/") && std::chrono::steady_clock::now() < givenUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(reader.store->ReadFolder("/first/").has_value());

        // More folders than one transaction takes, a tree forgotten after them, and one read
        // again after that: the file ends as the changes were made, in their order.
        for (int i = 0; i < 5000; ++i) {
            const std::string path = "/many/" + std::to_string(i) + "/";
            writer.Add(path, packed(path, 1));
        }
        writer.Forget("/many/");
        writer.Add("/many/7/", packed("/many/7/", 3));
        writer.Flush();
        const std::vector<CatalogFolder> many = reader.store->ReadTree("/many/");
        ASSERT_EQ(PathsOf(many), std::vector<std::string>{"/many/7/"});
        EXPECT_EQ(many[0].entries.size(), 3u);

        writer.Add("/last/", packed("/last/", 2));
    }
    EXPECT_TRUE(reader.store->ReadFolder("/last/").has_value());
    EXPECT_EQ(reader.store->Error(), "");
}

} // namespace
} // namespace quarrow
