// ShareWatcher against the private Samba server: a second SMB client (the smbclient program)
// changes a folder of the writable share that is an indexed place, and the catalog's answers
// follow; a watch helper that is killed comes back and reads what changed meanwhile; a change
// made on the server's own disk below the share's root, which Samba does not report, is caught
// by the check of the folders' times; and quarrow-cli index watch keeps such a place live.

#include "catalog/ShareWatcher.h"

#include "network/SambaServer.h"
#include "platform/LocalSystem.h"
#include "support/CatalogFollows.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

// The most a change waits before the watcher reads its folder: the longest gathering of
// changes (500 ms), as LocalWatcher has it.
constexpr std::chrono::milliseconds kGathering{500};

class ShareWatch : public ::testing::Test {
protected:
    ShareWatch() {
        ::setenv("HOME", server_.ClientHome().c_str(), 1);
        static int made = 0;
        name_ = "watch-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        place_ = "//127.0.0.1/live/" + name_ + "/";
        files_.File("small", "abc").File("big", std::string(3000, 'q'));
        // Made through the server, so that its own user may change all of it later.
        Smbclient("mkdir " + name_ + "; mkdir " + name_ + "\\sub; mkdir " + name_ +
                  "-outside; mkdir " + name_ + "-outside\\packed; put " + files_.Path("small") +
                  " " + name_ + "\\a.txt; put " + files_.Path("big") + " " + name_ +
                  "\\sub\\b.txt; put " + files_.Path("small") + " " + name_ +
                  "-outside\\packed\\p.txt");
        std::string message;
        catalog_ = Catalog::Open(cache_.Path("catalog.sqlite"), uint64_t{1} << 30, message);
        EXPECT_TRUE(catalog_) << message;
        std::string error;
        EXPECT_TRUE(catalog_->AddPlace(place_, error)) << error;
        test::DiskUsageLines(document_, place_,
                             catalog_->Lister(network_, Catalog::Answers::Never).get());
    }
    ~ShareWatch() override {
        std::error_code ignored;
        std::filesystem::remove_all(Disk(name_), ignored);
        std::filesystem::remove_all(Disk(name_ + "-outside"), ignored);
    }

    // Runs smbclient on the live share as a guest with commands; fails the test when it fails.
    void Smbclient(const std::string& commands) {
        const test::Outcome outcome =
            test::RunProgram("smbclient",
                             {"//127.0.0.1/live", "-p", server_.PortText(), "-s",
                              server_.ClientConf(), "-N", "-c", commands},
                             server_.ClientHome());
        ASSERT_FALSE(outcome.hung);
        ASSERT_EQ(outcome.status, 0) << commands << "\n" << outcome.out << outcome.err;
    }
    // The path on the server's own disk of a path of the live share.
    std::string Disk(const std::string& relative) const {
        return server_.ShareFolder("live") + "/" + relative;
    }
    // Writes a file on the server's own disk, which Samba reports only in the watched root.
    static void WriteOnDisk(const std::string& path, const std::string& text) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    void ExpectCatalogFollows(std::chrono::milliseconds bound) {
        test::ExpectCatalogFollows(document_, *catalog_, network_, place_, bound);
    }
    // The watch helper of a watcher that is live with one.
    static void LiveWatchPid(const ShareWatcher& watcher, pid_t& pid) {
        ASSERT_EQ(LiveOrWhy(watcher), "live");
        const std::vector<pid_t> pids = watcher.WatchPids();
        ASSERT_EQ(pids.size(), 1u);
        pid = pids[0];
    }
    // After the watch with the helper before ended: the catalog reads what changed meanwhile
    // once the watch is back, after the first wait of its backoff (1 s), and a new helper keeps
    // the place live.
    void ExpectWatchBack(const ShareWatcher& watcher, pid_t before) {
        ExpectCatalogFollows(test::WaitBound(std::chrono::milliseconds(1000) + kGathering));
        pid_t after = -1;
        ASSERT_NO_FATAL_FAILURE(LiveWatchPid(watcher, after));
        EXPECT_NE(after, before) << "the watch never ended";
    }
    // Waits, within the poll limit, until the watcher says the place is live; its words if not.
    static std::string LiveOrWhy(const ShareWatcher& watcher) {
        const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
        std::string why = "no state";
        while (std::chrono::steady_clock::now() < givenUp) {
            const auto states = watcher.States();
            if (watcher.Rounds() > 0 && states.size() == 1 && states[0].live)
                return "live";
            if (states.size() == 1)
                why = states[0].why;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return why;
    }

    test::SambaServer server_;
    test::TempTree files_;
    test::TempTree cache_;
    std::string name_;
    std::string place_; // the folder name_ of the live share
    LocalSystem local_{LocalSystem::Sources{"/nonexistent", false, "", ""}};
    SmbNetwork network_{server_.ClientSettings(), nullptr};
    CQuarrowDoc document_{local_, &network_};
    std::unique_ptr<Catalog> catalog_;
};

TEST_F(ShareWatch, EveryChangeThroughAnotherClientReachesTheCatalog) {
    ShareWatcher watcher(*catalog_, network_, {place_}, std::chrono::hours(1), nullptr);
    ASSERT_EQ(LiveOrWhy(watcher), "live");
    const std::string in = name_ + "\\";
    const std::string out = name_ + "-outside\\";
    const struct {
        const char* what;
        std::string commands;
    } changes[] = {
        {"a file created", "put " + files_.Path("small") + " " + in + "new.txt"},
        {"a file grown", "put " + files_.Path("big") + " " + in + "new.txt"},
        {"a file renamed", "rename " + in + "new.txt " + in + "renamed.txt"},
        {"a file deleted", "del " + in + "sub\\b.txt"},
        {"a folder made with a file",
         "mkdir " + in + "made; put " + files_.Path("small") + " " + in + "made\\m"},
        {"a whole folder moved in", "rename " + out + "packed " + in + "made\\packed"},
        {"a folder moved out", "rename " + in + "made " + out + "made"},
        {"a file in a folder moved out and back", "rename " + out + "made " + in + "back; put " +
                                                      files_.Path("big") + " " + in +
                                                      "back\\packed\\late.txt"},
    };
    for (const auto& step : changes) {
        SCOPED_TRACE(step.what);
        Smbclient(step.commands);
        ExpectCatalogFollows(test::WaitBound(kGathering));
    }
    EXPECT_EQ(LiveOrWhy(watcher), "live");
}

TEST_F(ShareWatch, AKilledWatchComesBackAndReadsWhatChangedMeanwhile) {
    ShareWatcher watcher(*catalog_, network_, {place_}, std::chrono::hours(1), nullptr);
    pid_t before = -1;
    ASSERT_NO_FATAL_FAILURE(LiveWatchPid(watcher, before));
    // A change Samba never reports (on its own disk, below the watched root): only reading the
    // place again finds it.
    ASSERT_NO_FATAL_FAILURE(WriteOnDisk(Disk(name_ + "/sub/unreported.txt"), "unreported"));
    ASSERT_EQ(::kill(before, SIGKILL), 0);
    ExpectWatchBack(watcher, before);
}

// More changes at once than a notification can carry (the library asks for 1000 bytes of them;
// these names take 400 each): the server says it lost them, the watch ends, the place is read
// again and the watch comes back.
TEST_F(ShareWatch, LostNotificationsReadThePlaceAgain) {
    ShareWatcher watcher(*catalog_, network_, {place_}, std::chrono::hours(1), nullptr);
    pid_t before = -1;
    ASSERT_NO_FATAL_FAILURE(LiveWatchPid(watcher, before));
    // Unreported (made on the server's disk below the root): only reading the place finds it.
    ASSERT_NO_FATAL_FAILURE(WriteOnDisk(Disk(name_ + "/sub/unreported.txt"), ""));
    // Reported in the share's root, outside the place.
    const std::string burst = Disk(name_ + "-outside/") + std::string(200, 'n');
    for (int i = 0; i < 100; ++i) {
        ASSERT_NO_FATAL_FAILURE(WriteOnDisk(burst + std::to_string(i), ""));
        ASSERT_EQ(std::rename((burst + std::to_string(i)).c_str(),
                              Disk(std::string(200, 'r') + std::to_string(i)).c_str()),
                  0);
    }
    ExpectWatchBack(watcher, before);
    for (int i = 0; i < 100; ++i)
        std::remove(Disk(std::string(200, 'r') + std::to_string(i)).c_str());
}

TEST_F(ShareWatch, AChangeOnTheServersDiskBelowTheRootIsCaughtByTheCheck) {
    ShareWatcher watcher(*catalog_, network_, {place_}, std::chrono::seconds(1), nullptr);
    ASSERT_EQ(LiveOrWhy(watcher), "live");
    std::filesystem::create_directory(Disk(name_ + "/sub/deeper"));
    ASSERT_NO_FATAL_FAILURE(
        WriteOnDisk(Disk(name_ + "/sub/deeper/on-disk.txt"), "made on the server's disk"));
    ExpectCatalogFollows(test::WaitBound(std::chrono::seconds(1) + kGathering));
    EXPECT_EQ(LiveOrWhy(watcher), "live");
}

// quarrow-cli index watch keeps the share live as it keeps local places, so that find answers
// from the catalog with what another client just made.
TEST_F(ShareWatch, IndexWatchKeepsANetworkPlaceLive) {
    const std::string place = "//127.0.0.1:" + server_.PortText() + "/live/" + name_ + "/";
    const std::vector<std::string> env = {"XDG_CACHE_HOME=" + cache_.Path("cli")};
    const auto cli = [&](const std::vector<std::string>& args) {
        return test::RunProgram(QUARROW_CLI, args, server_.ClientHome(), env);
    };
    const test::Outcome added = cli({"index", "add", place});
    ASSERT_EQ(added.status, 0) << added.err;
    const pid_t watch = ::fork();
    if (watch == 0) {
        std::string home = "HOME=" + server_.ClientHome();
        std::string cache = env[0];
        std::string locale = "LC_ALL=C.UTF-8";
        char* envp[] = {home.data(), cache.data(), locale.data(), nullptr};
        char* argv[] = {const_cast<char*>(QUARROW_CLI), const_cast<char*>("index"),
                        const_cast<char*>("watch"), nullptr};
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    ASSERT_GT(watch, 0);
    // Whatever fails below, the watch does not outlive the test.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0)
                return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{watch};
    // Polls a command until its output holds text, within the poll limit.
    const auto comesToSay = [&](const std::vector<std::string>& args, const std::string& text) {
        const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
        std::string out;
        while ((out = cli(args).out).find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < givenUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return out;
    };
    const std::string listed = comesToSay({"index", "list"}, "\tlive\n");
    EXPECT_TRUE(listed.starts_with(place) && listed.ends_with("\tlive\n")) << listed;
    Smbclient("put " + files_.Path("small") + " " + name_ + "\\sub\\fresh.txt");
    EXPECT_EQ(comesToSay({"find", "--catalog", "fresh.txt", place}, "fresh.txt"),
              place + "sub/fresh.txt\n");
    ASSERT_EQ(::kill(watch, SIGTERM), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(watch, &status, 0), watch);
    reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace quarrow
