/*
 * Tests saving a result tree as text: SaveResults writes each file item's path followed by CRLF,
 * in the tree's current order, and CheckSaveTarget gives the same verdict and message beforehand
 * without touching anything. Each test builds a tree, saves into a TempTree folder and reads the
 * outcome back with the small helpers below. The failing cases cover a missing or non-folder
 * parent, a full tmpfs, a file-size limit, an unwritable file and targets that are not regular
 * files. They check that the message holds the given path and the system's error text, that the
 * previous file keeps its bytes and mode, and that no extra entry is left beside it. Tests that
 * need root either skip or assert that an unprivileged run was possible.
 */
#include "search/ResultSaving.h"

#include "ResultChains.h"
#include "search/ResultTree.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"
#include "support/Waits.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

namespace quarrow {
namespace {

// Opened in binary mode so the CRLF line ends and the non-UTF-8 bytes come back exactly as
// written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened yields an empty list.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // Sorted so that comparisons of before and after do not depend on the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::string LinkContent(const std::string& path) {
    char buffer[4096];
    // readlink does not follow the link and does not add a terminating zero, so only `length`
    // bytes are used; a result filling the whole buffer would be cut short.
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? "(not a link)" : std::string(buffer, static_cast<size_t>(length));
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    // Masks off the file type and keeps the permission, setuid, setgid and sticky bits; stat
    // follows links, and 0 means the stat failed.
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Four reports in one run: z.txt under /data/b comes twice and stays as two items, and the /data/a
// name holds bytes that are not valid UTF-8, so the output must be byte-exact.
ResultTree& Fixture(ResultTree& tree) {
    tree.AddSearchResult(test::LocalFile("/data/b/", "z.txt", 1), false);
    tree.AddSearchResult(test::LocalFile("/data/a/", "na\xefve \xff.txt", 2), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "y.txt", 3), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "z.txt", 1), false);
    return tree;
}

TEST(SaveResults, WritesEveryFilePathByteForByteInTreeOrder) {
    test::TempTree dir;
    ResultTree tree;
    Fixture(tree);
    const std::string file = dir.Path("results.txt");
    std::string error;
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    // Unsorted, folders keep the order in which they were first reported and files keep their
    // report order, so /data/b comes before /data/a.
    EXPECT_EQ(ReadAll(file), "/data/b/z.txt\r\n/data/b/y.txt\r\n/data/b/z.txt\r\n"
                             "/data/a/na\xefve \xff.txt\r\n");

    // Ascending by column 0 puts folder a before b and y.txt before z.txt; both z.txt items stay.
    tree.Sort(0, true); // the order on screen is the order saved
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    EXPECT_EQ(ReadAll(file), "/data/a/na\xefve \xff.txt\r\n/data/b/y.txt\r\n/data/b/z.txt\r\n"
                             "/data/b/z.txt\r\n");

    // Results under two top-level items are all saved.
    tree.AddSearchResult(
        test::Chain({test::Desktop(),
                     test::MakeNode(NodeKind::Network, "All Network", "All Network"),
                     test::MakeNode(NodeKind::Server, "srv", "//srv/"),
                     test::MakeNode(NodeKind::Share, "s", "//srv/s/"), test::File("//srv/s/f", 1)}),
        false);
    // The share chain sits under a second top-level item, so its path must come after every path
    // under the first.
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    EXPECT_TRUE(ReadAll(file).ends_with("/data/b/z.txt\r\n//srv/s/f\r\n"));
}

TEST(SaveResults, AFailedSaveNamesTheFileAndKeepsThePreviousOne) {
    test::TempTree dir;
    ResultTree tree;
    Fixture(tree);
    // A regular file as the parent makes the path fail with ENOTDIR.
    dir.File("plain", "x");
    std::string error;
    EXPECT_FALSE(SaveResults(tree, dir.Path("plain/results.txt"), error));
    EXPECT_NE(error.find(dir.Path("plain/results.txt")), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    // The same error string is reused and must now carry the ENOENT text.
    EXPECT_FALSE(SaveResults(tree, dir.Path("missing/results.txt"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(SaveResults, AFullDiskLeavesThePreviousFileAsItWas) {
    test::TempTree dir;
    dir.Folder("small");
    const std::string mountPoint = dir.Path("small");
    // A 64 KB tmpfs gives a disk that can really fill up; mounting needs root, so the test skips
    // elsewhere.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // Detaches the mount on every way out of the test, a failed assertion included, so the
    // temporary folder can be removed.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string file = mountPoint + "/results.txt";
    { std::ofstream(file) << "previous results\r\n"; }
    { // fill what is left of the disk
        // Writes 4 KB blocks until a write fails, which leaves the tmpfs with no free space.
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    ResultTree tree;
    // 2000 lines of about 17 bytes each, roughly 35 KB, which cannot fit in the space left.
    for (int i = 0; i < 2000; ++i)
        tree.AddSearchResult(test::LocalFile("/data/a/", "file" + std::to_string(i), 1), false);
    std::string error;
    EXPECT_FALSE(SaveResults(tree, file, error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // The 18 bytes of the old file must survive the failed save untouched.
    EXPECT_EQ(ReadAll(file), "previous results\r\n");
    // Nothing is left behind beside it.
    EXPECT_EQ(Entries(mountPoint), (std::vector<std::string>{"filler", "results.txt"}));
}

// Saves on another thread and polls for it to end, so that a save that blocks (opening a FIFO
// for writing waits for a reader) fails the test instead of hanging it. Nothing when it blocked:
// the FIFO is then opened for reading to let it go.
std::optional<bool> SaveWithin(const ResultTree& tree, const std::string& path,
                               std::string& error) {
    // The lambda captures tree, path and error by reference; every path out waits for the task, so
    // the references outlive it.
    auto saving = std::async(std::launch::async, [&] { return SaveResults(tree, path, error); });
    if (saving.wait_for(test::PollLimit) == std::future_status::ready)
        return saving.get();
    // A non-blocking open for reading lets a writer blocked on opening a FIFO proceed; on any
    // other path this open merely succeeds or fails.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Waits for the save to end before returning, since it still uses the caller's references.
    saving.wait();
    if (reader >= 0)
        ::close(reader);
    return std::nullopt;
}

// The bytes saving the unsorted Fixture tree must produce.
const std::string Saved = "/data/b/z.txt\r\n/data/b/y.txt\r\n/data/b/z.txt\r\n"
                          "/data/a/na\xefve \xff.txt\r\n";

struct TargetCase {
    const char* what;
    const char* target;  // the path given to the save, in the fixture folder
    const char* written; // where the results must land; null when the save is refused
    const char* reason;  // a part of the message when refused
};

// Lets gtest print a case by its description instead of by its bytes.
void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.what;
}

class SaveTarget : public testing::TestWithParam<TargetCase> {};

// Every kind of target, in one fixture folder:
//   old.txt             a regular file holding "old"
//   link -> old.txt     a relative link; abs -> the folder's old.txt by its absolute path
//   chain -> sub/next, sub/next -> ../old.txt (relative to sub)
//   dangling -> made.txt; nowhere -> gone/made.txt (no folder gone)
//   loop -> loop2 -> loop
//   fifo, link-to-fifo -> fifo, socket, folder/, null -> /dev/null
TEST_P(SaveTarget, SavesIntoTheFileMeantOrRefusesAtOnce) {
    const TargetCase& c = GetParam();
    test::TempTree dir;
    dir.File("old.txt", "old").Symlink("link", "old.txt").Symlink("abs", dir.Path("old.txt"));
    dir.Folder("sub").Symlink("chain", "sub/next").Symlink("sub/next", "../old.txt");
    dir.Symlink("dangling", "made.txt").Symlink("nowhere", "gone/made.txt");
    dir.Symlink("loop", "loop2").Symlink("loop2", "loop");
    dir.Fifo("fifo").Symlink("link-to-fifo", "fifo").Folder("folder");
    dir.Symlink("null", "/dev/null");
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Path("socket");
    // The address is zeroed, so a path shorter than sun_path keeps its terminating zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates the socket entry in the fixture folder.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Taken after setup so the later comparisons catch anything a check or save adds.
    std::vector<std::string> before = Entries(dir.Root());

    ResultTree tree;
    Fixture(tree);
    // Targets starting with '/', such as /dev/null, are used as they are; the rest lie inside the
    // fixture folder.
    const std::string target = c.target[0] == '/' ? c.target : dir.Path(c.target);
    // A run that will save checks first, with the same answer and message, touching nothing.
    std::string checkError;
    EXPECT_EQ(CheckSaveTarget(target, checkError), c.written != nullptr) << checkError;
    // The check alone must create no entry, not even the new file.
    EXPECT_EQ(Entries(dir.Root()), before);
    std::string error;
    const std::optional<bool> saved = SaveWithin(tree, target, error);
    ::close(socketFd);
    ASSERT_TRUE(saved.has_value()) << "the save blocked";
    if (c.written != nullptr) {
        ASSERT_TRUE(*saved) << error;
        // Read through the path the links lead to, which shows the save went into the link's
        // target.
        EXPECT_EQ(ReadAll(dir.Path(c.written)), Saved);
    } else {
        EXPECT_FALSE(*saved);
        // The check and the save must refuse with the very same message.
        EXPECT_EQ(checkError, error);
        EXPECT_NE(error.find(target), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(ReadAll(dir.Path("old.txt")), "old");
    }
    // Links stay links, pointing where they did; nothing is left aside.
    EXPECT_EQ(LinkContent(dir.Path("link")), "old.txt");
    EXPECT_EQ(LinkContent(dir.Path("chain")), "sub/next");
    EXPECT_EQ(LinkContent(dir.Path("dangling")), "made.txt");
    EXPECT_EQ(LinkContent(dir.Path("link-to-fifo")), "fifo");
    std::vector<std::string> after = Entries(dir.Root());
    // new.txt and made.txt may only exist after the save, so the written name is dropped from both
    // lists; for old.txt this changes nothing.
    if (c.written != nullptr) { // the one file a save may add
        std::erase(after, c.written);
        std::erase(before, c.written);
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveTarget,
    testing::Values(
        TargetCase{"a regular file is replaced", "old.txt", "old.txt", nullptr},
        TargetCase{"a new file is created", "new.txt", "new.txt", nullptr},
        TargetCase{"a relative link saves into its file", "link", "old.txt", nullptr},
        TargetCase{"an absolute link saves into its file", "abs", "old.txt", nullptr},
        TargetCase{"a chain of relative links is followed", "chain", "old.txt", nullptr},
        TargetCase{"a dangling link creates its file", "dangling", "made.txt", nullptr},
        TargetCase{"a dangling link into no folder", "nowhere", nullptr,
                   "gone/made.txt): No such file or directory"},
        TargetCase{"a loop of links", "loop", nullptr, "Too many levels of symbolic links"},
        TargetCase{"a FIFO", "fifo", nullptr, "fifo is not a regular file"},
        TargetCase{"a link to a FIFO", "link-to-fifo", nullptr, "fifo is not a regular file"},
        TargetCase{"a socket", "socket", nullptr, "socket is not a regular file"},
        TargetCase{"a folder", "folder", nullptr, "folder is not a regular file"},
        TargetCase{"a device", "/dev/null", nullptr, "/dev/null is not a regular file"},
        TargetCase{"a link to a device", "null", nullptr, "/dev/null is not a regular file"}));

TEST(SaveResults, ARefusedFileTheUserMayNotWriteStaysAsItWas) {
    test::TempTree dir;
    // A folder anyone may write, so that only the file's own permissions stand in the way.
    dir.Folder("open", 0777).File("open/locked.txt", "locked").Mode("open/locked.txt", 0444);
    dir.File("open/shared.txt", "shared").Mode("open/shared.txt", 0666);
    dir.Symlink("open/link", "locked.txt");
    ResultTree tree;
    Fixture(tree);
    // Root may write everything: check as an ordinary user.
    const int status = test::RunUnprivileged([&] {
        std::string error;
        int failures = 0;
        // Refusal must come both directly and through the link, and name the path as given.
        for (const char* name : {"open/locked.txt", "open/link"}) {
            if (SaveResults(tree, dir.Path(name), error) ||
                error.find("Permission denied") == std::string::npos ||
                error.find(dir.Path(name)) == std::string::npos)
                failures |= 1;
        }
        if (!SaveResults(tree, dir.Path("open/shared.txt"), error))
            failures |= 2;
        return failures;
    });
    ASSERT_NE(status, -1) << "cannot run as an unprivileged user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(dir.Path("open/locked.txt")), "locked");
    // A refused save must not have changed the mode either.
    EXPECT_EQ(ModeOf(dir.Path("open/locked.txt")), 0444u);
    EXPECT_EQ(ReadAll(dir.Path("open/shared.txt")), Saved);
    EXPECT_EQ(Entries(dir.Path("open")),
              (std::vector<std::string>{"link", "locked.txt", "shared.txt"}));
}

TEST(SaveResults, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheMask) {
    test::TempTree dir;
    dir.File("private.txt", "x").Mode("private.txt", 0600);
    dir.File("group.txt", "x").Mode("group.txt", 0640);
    ResultTree tree;
    Fixture(tree);
    std::string error;
    // A file that is replaced must keep its own permission bits, 0600 and 0640 here.
    for (const auto& [name, mode] :
         std::vector<std::pair<std::string, mode_t>>{{"private.txt", 0600}, {"group.txt", 0640}}) {
        ASSERT_TRUE(SaveResults(tree, dir.Path(name), error)) << error;
        EXPECT_EQ(ModeOf(dir.Path(name)), mode) << name;
    }
    // umask returns the previous mask, restored right after the save; a new file is then 0666 &
    // ~027 = 0640.
    const mode_t mask = ::umask(027);
    const bool saved = SaveResults(tree, dir.Path("new.txt"), error);
    ::umask(mask);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(ModeOf(dir.Path("new.txt")), 0640u);
}

TEST(SaveResults, AWriteThatFailsHalfwayLeavesThePreviousFile) {
    test::TempTree dir;
    dir.File("results.txt", "previous results\r\n");
    ResultTree tree;
    for (int i = 0; i < 2000; ++i)
        tree.AddSearchResult(test::LocalFile("/data/a/", "file" + std::to_string(i), 1), false);
    // A file-size limit makes the write fail after its first kilobyte, in a child process so
    // that the limit stays there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 1024 bytes lets the first kilobyte through and stops the roughly 35 KB of output.
        const rlimit limit{1024, 1024};
        std::string error;
        const bool refused = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                             !SaveResults(tree, dir.Path("results.txt"), error) &&
                             error.find("File too large") != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(dir.Path("results.txt")), "previous results\r\n");
    // The only entry is results.txt: no temporary file is left in the folder.
    EXPECT_EQ(Entries(dir.Root()), (std::vector<std::string>{"results.txt"}));
}

TEST(SaveResults, CountsThePathsThatHoldLineBreaks) {
    test::TempTree dir;
    ResultTree tree;
    tree.AddSearchResult(test::LocalFile("/data/", "plain.txt", 1), false);
    tree.AddSearchResult(test::LocalFile("/data/", "two\nlines.txt", 1), false);
    // A carriage return counts as a line break too, and so does one in a folder name.
    tree.AddSearchResult(test::LocalFile("/data/", "carriage\rreturn.txt", 1), false);
    tree.AddSearchResult(test::LocalFile("/data/line\nbreak/", "below.txt", 1), false);
    const std::string file = dir.Path("results.txt");
    std::string error;
    // Starts at 99 to show the save sets the count rather than adding to it.
    size_t withLineBreaks = 99;
    ASSERT_TRUE(SaveResults(tree, file, error, withLineBreaks)) << error;
    // Three of the four paths hold a '\n' or a '\r'.
    EXPECT_EQ(withLineBreaks, 3u);
    // Saved byte for byte all the same.
    EXPECT_NE(ReadAll(file).find("/data/two\nlines.txt\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(file).find("/data/line\nbreak/below.txt\r\n"), std::string::npos);

    ResultTree plain;
    Fixture(plain);
    ASSERT_TRUE(SaveResults(plain, file, error, withLineBreaks)) << error;
    // A save without such paths sets the count back to 0.
    EXPECT_EQ(withLineBreaks, 0u);
}

} // namespace
} // namespace quarrow
