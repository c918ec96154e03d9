#include "catalog/Catalog.h"
#include "catalog/CatalogChanges.h"
#include "catalog/CatalogSnapshotFile.h"
#include "catalog/CatalogStore.h"
#include "catalog/NameTable.h"
#include "support/TempTree.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr uint64_t kRoomy = uint64_t{1} << 30;

std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The catalog's state as its own connection reads it, beside what the snapshot gives.
struct Truth {
    CatalogStamp stamp;
    std::vector<std::string> places;
    std::vector<std::string> livePlaces;
};

Truth TruthOf(CatalogStore& store, const std::string& file) {
    Truth truth;
    for (const CatalogPlace& place : store.Places())
        truth.places.push_back(place.path);
    const int64_t now = std::time(nullptr);
    for (const PlaceWatch& watch : store.Watches())
        if (Catalog::LiveAt(watch, now))
            truth.livePlaces.push_back(watch.path);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_TRUE(ReadStamp(db, truth.stamp));
    sqlite3_close_v2(db);
    return truth;
}

void ExpectSnapshotIs(const Truth& truth, const CatalogSnapshot& snapshot) {
    EXPECT_EQ(snapshot.stamp, truth.stamp);
    EXPECT_EQ(snapshot.places, truth.places);
    EXPECT_EQ(snapshot.livePlaces, truth.livePlaces);
}

class CatalogSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        opened_ = CatalogStore::Open(file_, kRoomy);
        ASSERT_TRUE(opened_.store) << opened_.message;
    }
    CatalogSnapshot Read() {
        CatalogSnapshot snapshot;
        EXPECT_TRUE(ReadCatalogSnapshot(file_, snapshot));
        return snapshot;
    }
    CatalogStore& Store() { return *opened_.store; }

    test::TempTree tree_;
    const std::string file_ = tree_.Path("catalog.sqlite");
    const std::string snapshotFile_ = SnapshotFileFor(file_);
    CatalogStore::OpenResult opened_;
};

// Every kind of write reaches the next reader: the first read after it finds no snapshot and
// reads the catalog (leaving a snapshot), the second reads the snapshot alone.
TEST_F(CatalogSnapshotTest, EveryWriteReachesTheNextReadFromTheFileAndFromTheSnapshot) {
    const int64_t now = std::time(nullptr);
    const struct {
        const char* what;
        std::function<bool(CatalogStore&)> write;
    } steps[] = {
        {"a place added", [](CatalogStore& s) { return s.AddPlace("/b/", 1); }},
        {"another", [](CatalogStore& s) { return s.AddPlace("/a/", 1); }},
        {"a live watch",
         [now](CatalogStore& s) {
             return s.WriteWatch({"/a/", ::getpid(), now, true, ""});
         }},
        {"a watch not live",
         [now](CatalogStore& s) {
             return s.WriteWatch({"/b/", ::getpid(), now, false, "why"});
         }},
        {"a folder written",
         [](CatalogStore& s) {
             CatalogFolder folder;
             folder.path = "/a/";
             folder.readAt = 5;
             folder.entries.resize(1);
             folder.entries[0].name = "f";
             return s.WriteFolders({folder}) == CatalogStore::WriteOutcome::Written;
         }},
        {"a folder forgotten", [](CatalogStore& s) { return s.ForgetTree("/a/"); }},
        {"the watches ended", [](CatalogStore& s) { return s.EndWatches(::getpid()); }},
        {"a place removed", [](CatalogStore& s) { return s.RemovePlace("/b/"); }},
    };
    Read();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(::access(snapshotFile_.c_str(), F_OK) == 0);
        ASSERT_TRUE(step.write(Store())) << Store().Error();
        EXPECT_NE(::access(snapshotFile_.c_str(), F_OK), 0) << "the commit left the snapshot";
        const Truth truth = TruthOf(Store(), file_);
        ExpectSnapshotIs(truth, Read());
        ASSERT_EQ(::access(snapshotFile_.c_str(), F_OK), 0) << "the reader left no snapshot";
        ExpectSnapshotIs(truth, Read());
    }
}

// A reader never gets a state older than a write that ended before it began, while another
// thread writes and the readers make the snapshot again between the writes.
TEST_F(CatalogSnapshotTest, AReaderAlwaysSeesEveryWriteThatEndedBeforeItBegan) {
    constexpr int kWrites = 300;
    std::atomic<int> written{0};
    std::thread writer([&] {
        auto opened = CatalogStore::Open(file_, kRoomy, CatalogStore::Opening::Trusted);
        ASSERT_TRUE(opened.store);
        for (int i = 0; i < kWrites; ++i) {
            ASSERT_TRUE(opened.store->AddPlace("/p" + std::to_string(i) + "/", 1));
            written.store(i + 1);
        }
    });
    const auto readUntilDone = [&] {
        int64_t lastChanges = -1;
        for (int seen = 0; seen < kWrites;) {
            seen = written.load();
            CatalogSnapshot snapshot;
            ASSERT_TRUE(ReadCatalogSnapshot(file_, snapshot));
            ASSERT_GE(snapshot.places.size(), static_cast<size_t>(seen));
            ASSERT_GE(snapshot.stamp.changes, lastChanges);
            lastChanges = snapshot.stamp.changes;
        }
    };
    std::thread reader(readUntilDone);
    readUntilDone();
    reader.join();
    writer.join();
}

// A snapshot that no longer tells the catalog's state (one whose removal a crash lost) is put
// in place, changed as each case says: the reader uses it only when it is whole, of this boot
// and of this very file.
TEST_F(CatalogSnapshotTest, UsesOnlyAWholeSnapshotOfThisBootAndOfThisFile) {
    ASSERT_TRUE(Store().AddPlace("/old/", 1));
    Read();
    const std::string old = ReadWhole(snapshotFile_);
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(Store().AddPlace("/new/", 1));
    const Truth truth = TruthOf(Store(), file_);
    std::string bootId = ReadWhole("/proc/sys/kernel/random/boot_id");
    ASSERT_FALSE(bootId.empty());

    // The bytes with their sum made again, as a snapshot written in another boot has it.
    const auto summed = [](std::string bytes) {
        const uint64_t sum = NameTable::Sum(bytes.data(), bytes.size() - sizeof sum);
        std::memcpy(bytes.data() + bytes.size() - sizeof sum, &sum, sizeof sum);
        return bytes;
    };
    const struct {
        const char* what;
        std::function<void()> make;
        bool stale; // the old state is expected: the snapshot is taken at its word
    } cases[] = {
        {"as it was written", [&] { WriteWhole(snapshotFile_, old); }, true},
        {"of another boot",
         [&] {
             std::string bytes = old;
             const size_t at = bytes.find(bootId);
             ASSERT_NE(at, std::string::npos);
             bytes[at] = bytes[at] == '0' ? '1' : '0';
             WriteWhole(snapshotFile_, summed(bytes));
         },
         false},
        {"a byte changed",
         [&] {
             std::string bytes = old;
             bytes[bytes.size() / 2] ^= 0x20;
             WriteWhole(snapshotFile_, bytes);
         },
         false},
        {"cut short", [&] { WriteWhole(snapshotFile_, old.substr(0, old.size() - 9)); }, false},
        {"garbage", [&] { WriteWhole(snapshotFile_, std::string(4096, '\xff')); }, false},
        {"of a catalog file that was replaced",
         [&] {
             WriteWhole(snapshotFile_, old);
             // All of it in the file itself first, so that the copy holds all of it.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(
                 sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
             sqlite3_close(db);
             WriteWhole(file_ + ".copy", ReadWhole(file_));
             ASSERT_EQ(::rename((file_ + ".copy").c_str(), file_.c_str()), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const CatalogSnapshot snapshot = Read();
        if (c.stale)
            EXPECT_NE(snapshot.places, truth.places);
        else
            ExpectSnapshotIs(truth, snapshot);
        ::unlink(snapshotFile_.c_str());
    }
}

} // namespace
} // namespace quarrow
