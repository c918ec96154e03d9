#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

// quarrow-cli with a home and a cache of its own, where its catalog lives.
class IndexCommand : public testing::Test {
protected:
    IndexCommand() {
        tree_.Folder("docs").Folder("docs/sub").File("docs/a.c", "aaaa").File("docs/sub/b.c", "bb");
        tree_.Folder("other").File("other/o.c", "o");
    }

    ProgramOutcome Run(const std::vector<std::string>& args) {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CACHE_HOME=" + home_.Path("cache"), "LC_ALL=C.UTF-8"});
    }
    // Starts quarrow-cli with args in the background, its outputs thrown away; its process.
    pid_t Start(const std::vector<std::string>& args) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<std::string> copies = args;
            copies.insert(copies.begin(), QUARROW_CLI);
            std::vector<char*> argv;
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            std::string home = "HOME=" + home_.Root();
            std::string cache = "XDG_CACHE_HOME=" + home_.Path("cache");
            std::string locale = "LC_ALL=C.UTF-8";
            char* env[] = {home.data(), cache.data(), locale.data(), nullptr};
            ::execve(argv[0], argv.data(), env);
            ::_exit(127);
        }
        return child;
    }
    // Polls index list until the line of place ends with state, within the poll limit.
    bool ListSays(const std::string& place, const std::string& state) {
        const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
        while (std::chrono::steady_clock::now() < givenUp) {
            const std::string listed = Run({"index", "list"}).out;
            if (listed.find(place) != std::string::npos &&
                listed.find("\t" + state + "\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Place(const std::string& relative) { return tree_.Path(relative) + "/"; }

    TempTree home_;
    TempTree tree_;
};

TEST_F(IndexCommand, AddsListsAnswersFromAndRemovesAPlace) {
    // Without a catalog, find walks and makes none.
    EXPECT_EQ(Run({"find", "--catalog", "*.c", tree_.Path("docs")}).status, 0);
    EXPECT_FALSE(std::ifstream(home_.Path("cache/quarrow/catalog.sqlite")).good());

    ProgramOutcome added = Run({"index", "add", tree_.Path("docs")});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, Place("docs") + "\t2 folders read\n");
    ProgramOutcome listed = Run({"index", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(listed.out.starts_with(Place("docs") + "\t2 files\t6 B\t20")) << listed.out;

    // --catalog answers with what the catalog holds, and says so; --walk reads the disk, and
    // the catalog learns from that walk.
    tree_.File("docs/sub/new.c", "n");
    ProgramOutcome answered =
        Run({"find", "-j1", "--catalog", "--tree", "*.c", tree_.Path("docs")});
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.out.find("new.c"), std::string::npos) << answered.out;
    EXPECT_NE(answered.err.find("answered from the catalog as read"), std::string::npos)
        << answered.err;
    ProgramOutcome walked = Run({"find", "--walk", "*.c", tree_.Path("docs")});
    EXPECT_NE(walked.out.find("new.c"), std::string::npos);
    EXPECT_EQ(walked.err, "");
    ProgramOutcome du = Run({"du", "--catalog", tree_.Path("docs")});
    EXPECT_NE(du.out.find("new.c"), std::string::npos) << du.out;
    EXPECT_NE(du.out.find("7 B"), std::string::npos) << du.out;

    // A start outside every indexed place is walked, whatever the options.
    ProgramOutcome outside = Run({"find", "--catalog", "*.c", tree_.Path("other")});
    EXPECT_EQ(outside.out, tree_.Path("other/o.c") + "\n");
    EXPECT_EQ(outside.err, "");

    EXPECT_EQ(Run({"index", "update"}).status, 0);
    ProgramOutcome removed = Run({"index", "remove", tree_.Path("docs")});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Run({"index", "list"}).out, "");
}

TEST_F(IndexCommand, AWatchKeepsAPlaceLiveSoThatFindAnswersFromTheCatalog) {
    ASSERT_EQ(Run({"index", "add", tree_.Path("docs")}).status, 0);
    const pid_t watch = Start({"index", "watch"});
    ASSERT_GT(watch, 0);
    // Whatever fails below, the watch does not outlive the test.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } reaper{watch};
    ASSERT_TRUE(ListSays(Place("docs"), "live"));

    // Live: a new file reaches find's answers without any option...
    tree_.File("docs/sub/new.c", "n");
    const auto givenUp = std::chrono::steady_clock::now() + test::PollLimit;
    ProgramOutcome found;
    do
        found = Run({"find", "*.c", tree_.Path("docs")});
    while (found.out.find("new.c") == std::string::npos &&
           std::chrono::steady_clock::now() < givenUp);
    EXPECT_NE(found.out.find("new.c"), std::string::npos);
    EXPECT_EQ(found.err, ""); // a live answer needs no word about its age
    // ...and those answers come from the catalog: with the watch held still, a file made
    // meanwhile is not in them, though a walk finds it.
    ASSERT_EQ(::kill(watch, SIGSTOP), 0);
    tree_.File("docs/unseen.c", "u");
    EXPECT_EQ(Run({"find", "*.c", tree_.Path("docs")}).out.find("unseen.c"), std::string::npos);
    EXPECT_NE(Run({"find", "--walk", "*.c", tree_.Path("docs")}).out.find("unseen.c"),
              std::string::npos);
    ASSERT_EQ(::kill(watch, SIGCONT), 0);

    // SIGTERM ends the watch cleanly, and the place is no longer live.
    ASSERT_EQ(::kill(watch, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(watch, &status, 0), watch);
    reaper.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ListSays(Place("docs"), "not live: not watched (quarrow-cli index watch)"));
}

TEST_F(IndexCommand, RefusesWhatItCannotIndexInWords) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"index", "add", tree_.Path("docs/a.c")},
         "only folders, drives, shares and servers can be indexed"},
        {{"index", "add", tree_.Path("missing")}, "missing"},
        {{"index", "remove", tree_.Path("docs")}, "not an indexed place"},
        {{"index", "update", tree_.Path("docs")}, "not an indexed place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    }
}

TEST_F(IndexCommand, SetsADamagedCatalogAsideAndGoesOn) {
    home_.Folder("cache").Folder("cache/quarrow");
    home_.File("cache/quarrow/catalog.sqlite", "this is no database");
    ProgramOutcome found = Run({"find", "-j1", "--catalog", "*.c", tree_.Path("docs")});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, tree_.Path("docs/sub/b.c") + "\n" + tree_.Path("docs/a.c") + "\n");
    EXPECT_NE(found.err.find("was set aside as"), std::string::npos) << found.err;
    EXPECT_EQ(Run({"index", "add", tree_.Path("docs")}).status, 0);
    EXPECT_EQ(Run({"index", "list"}).err, "");
}

} // namespace
} // namespace quarrow
