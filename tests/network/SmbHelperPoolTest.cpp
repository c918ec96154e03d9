// The SMB helper processes against the private Samba server and servers that never answer:
// calls from several threads run on helpers of their own, a deadline kills the helper that
// overstays and the next call gets a fresh one, a helper killed mid-call fails that call only,
// and a helper that answers anything malformed is stopped without harm to the program.

#include "platform/SmbHelperPool.h"

#include "SambaServer.h"
#include "platform/FailureText.h"
#include "platform/SmbNetwork.h"
#include "support/LocalSocket.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "support/Waits.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>

namespace quarrow {
namespace {

// The deadline of a call the private server answers: it only bounds a fault, so it leaves a
// fresh helper's start and login room on a machine busy with other tests.
constexpr int kAnsweredCall = 30000;

using namespace std::chrono_literals;
using test::LocalSocket;
using test::SambaServer;
using Clock = std::chrono::steady_clock;

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// The parent of a running process, from its stat line (0 when it cannot be read).
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    // The state and the parent follow the command name, whose closing parenthesis is the last.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// The processes whose parent is this one, reaped or not.
std::vector<pid_t> ChildrenOfThisProcess() {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (ParentOf(pid) == ::getpid())
            children.push_back(pid);
    }
    return children;
}

std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The helpers out on a call, once one is (polling while it starts).
std::vector<pid_t> BusyHelpers(const SmbHelperPool& pool) {
    std::vector<pid_t> busy;
    for (const auto giveUp = Clock::now() + test::PollLimit;
         busy.empty() && Clock::now() < giveUp;) {
        std::this_thread::sleep_for(10ms);
        busy = pool.BusyPids();
        std::erase(busy, 0); // a helper still starting
    }
    return busy;
}

class SmbHelpers : public testing::Test {
protected:
    SmbHelpers() { ::setenv("HOME", server_.ClientHome().c_str(), 1); }

    SmbSettings Settings(int timeoutMilliseconds) const {
        return server_.ClientSettings(timeoutMilliseconds);
    }
    SmbHelperPool::Settings PoolSettings(std::string program = DefaultHelperProgram()) const {
        SmbHelperPool::Settings settings;
        settings.program = std::move(program);
        settings.configure.port = server_.Port();
        settings.configure.configFile = server_.ClientConf();
        return settings;
    }
    static helper::Request ReadFolderRequest(const std::string& url, uint32_t timeout = 30000) {
        helper::Request request;
        request.kind = helper::RequestKind::ReadFolder;
        request.url = url;
        request.timeoutMilliseconds = timeout;
        return request;
    }

    // A listing on the silent server at 127.0.0.3, on a thread of its own, that waits for an
    // answer for SilentServerWait: ending it "at once" means within a stall, far sooner.
    static constexpr auto SilentServerWait = 6 * test::BusyMachineStall;
    std::future<int> CallSilentServer(SmbHelperPool& pool) const {
        return std::async(std::launch::async, [&pool] {
            std::vector<helper::BrowseEntry> entries;
            std::vector<DirectoryEntry> files;
            const auto wait = static_cast<uint32_t>(SilentServerWait.count());
            return pool.Call(ReadFolderRequest("smb://127.0.0.3/public/", wait),
                             static_cast<int>(wait), entries, files);
        });
    }

    SambaServer server_;
};

// Three folders of a server that never answers, listed from three threads, are out on helpers
// of their own at once, each until its timeout, instead of one after another; the real server
// lists alike from any number of threads.
TEST_F(SmbHelpers, CallsFromSeveralThreadsRunAtOnce) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbNetwork network(Settings(2000), nullptr);
    std::vector<DirectoryEntry> expected;
    int error = 0;
    ASSERT_TRUE(network.ReadFolder("//127.0.0.1/public/", expected, error)) << error;
    EXPECT_EQ(Names(expected),
              (std::vector<std::string>{".hidden.txt", "Dossier été", "big-sparse.bin", "docs",
                                        "empty", "readme.txt"}));

    std::vector<std::future<int>> silentCalls;
    for (const char* share : {"a", "b", "c"})
        silentCalls.push_back(std::async(std::launch::async, [&, share] {
            std::vector<DirectoryEntry> entries;
            int failure = 0;
            network.ReadFolder(std::string("//127.0.0.3/") + share + "/", entries, failure);
            return failure;
        }));
    // Each call holds its helper for the 2 s of its timeout; calls that waited for each other
    // would never hold three at once.
    const auto allOut = [&] { return network.Helpers().BusyPids().size() >= 3; };
    const auto allEnded = [&] {
        return std::all_of(silentCalls.begin(), silentCalls.end(), [](const auto& call) {
            return call.wait_for(0s) == std::future_status::ready;
        });
    };
    while (!allOut() && !allEnded())
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(allOut());
    std::vector<std::future<std::vector<std::string>>> realCalls;
    for (int i = 0; i < 4; ++i)
        realCalls.push_back(std::async(std::launch::async, [&] {
            std::vector<DirectoryEntry> entries;
            int failure = 0;
            network.ReadFolder("//127.0.0.1/public/", entries, failure);
            return Names(entries);
        }));
    for (auto& call : realCalls)
        EXPECT_EQ(call.get(), Names(expected));
    EXPECT_GE(network.Helpers().Running(), 4u); // the silent calls still hold theirs
    for (auto& call : silentCalls)
        EXPECT_EQ(call.get(), ETIMEDOUT);
    EXPECT_EQ(FailureText(ETIMEDOUT, "//127.0.0.3/a/", network.TimeoutSeconds()),
              "127.0.0.3 did not answer within 2 s");
}

// The launcher makes each helper as a child of the program itself, so that the program can
// signal it and wait for it as for a helper it started; two helpers at once are two processes.
TEST_F(SmbHelpers, HelpersAreChildrenOfTheProgram) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbHelperPool pool(PoolSettings());
    std::future<int> first = CallSilentServer(pool);
    std::future<int> second = CallSilentServer(pool);
    std::vector<pid_t> busy;
    for (const auto giveUp = Clock::now() + test::PollLimit;
         busy.size() < 2 && Clock::now() < giveUp;) {
        std::this_thread::sleep_for(10ms);
        busy = pool.BusyPids();
        std::erase(busy, 0);
    }
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_NE(busy[0], busy[1]);
    for (const pid_t pid : busy)
        EXPECT_EQ(ParentOf(pid), ::getpid()) << pid;
    pool.Shutdown();
    EXPECT_EQ(first.get(), ECONNABORTED);
    EXPECT_EQ(second.get(), ECONNABORTED);
}

// Helpers idle past the limit are stopped, and the launcher with the last of them: an idle
// program keeps no process.
TEST_F(SmbHelpers, AnIdlePoolKeepsNoProcess) {
    SmbHelperPool::Settings settings = PoolSettings();
    settings.idleLimit = 200ms;
    SmbHelperPool pool(settings);
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;
    ASSERT_EQ(
        pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), kAnsweredCall, entries, files), 0);
    EXPECT_EQ(ChildrenOfThisProcess().size(), 2u); // the helper and its launcher
    std::vector<pid_t> children = ChildrenOfThisProcess();
    for (const auto giveUp = Clock::now() + test::PollLimit;
         !children.empty() && Clock::now() < giveUp;) {
        std::this_thread::sleep_for(50ms);
        children = ChildrenOfThisProcess();
    }
    EXPECT_TRUE(children.empty()) << children.size();
    EXPECT_EQ(pool.Running(), 0u);

    files.clear();
    EXPECT_EQ(
        pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), kAnsweredCall, entries, files), 0);
    EXPECT_EQ(files.size(), 6u);
}

TEST_F(SmbHelpers, ADeadlineKillsTheHelperAndTheNextCallGetsAFreshOne) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbHelperPool pool(PoolSettings());
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;

    // The deadline is the call's; the request would wait on the server for much longer.
    std::future<int> call = std::async(std::launch::async, [&] {
        return pool.Call(ReadFolderRequest("smb://127.0.0.3/public/"), 2000, entries, files);
    });
    const std::vector<pid_t> busy = BusyHelpers(pool);
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(call.get(), ETIMEDOUT);
    EXPECT_FALSE(Alive(busy.front()));
    EXPECT_EQ(pool.Running(), 0u);

    EXPECT_EQ(
        pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), kAnsweredCall, entries, files), 0);
    EXPECT_EQ(files.size(), 6u);
    EXPECT_EQ(pool.Running(), 1u);
}

// A helper someone stopped (SIGSTOP) is ended at the deadline, and the failure says so
// instead of blaming the server it was asking.
TEST_F(SmbHelpers, AStoppedHelperIsEndedAndBlamedNotTheServer) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbHelperPool pool(PoolSettings());
    test::StartLogCapture();
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;
    std::future<int> call = std::async(std::launch::async, [&] {
        return pool.Call(ReadFolderRequest("smb://127.0.0.3/public/"), 2000, entries, files);
    });
    const std::vector<pid_t> busy = BusyHelpers(pool);
    ASSERT_EQ(busy.size(), 1u);
    ::kill(busy.front(), SIGSTOP);
    ASSERT_EQ(call.wait_for(test::WaitBound(2s)), std::future_status::ready);
    EXPECT_EQ(call.get(), HelperStoppedError);
    EXPECT_FALSE(Alive(busy.front()));
    const std::string log = test::CapturedLog();
    EXPECT_NE(
        log.find("(pid " + std::to_string(busy.front()) + ") was found stopped and was ended"),
        std::string::npos)
        << log;
    EXPECT_EQ(FailureText(HelperStoppedError, "//127.0.0.3/public/", 2),
              "The network helper was stopped while asking 127.0.0.3 and was ended");
}

TEST_F(SmbHelpers, AHelperKilledMidCallFailsThatCallOnly) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbHelperPool pool(PoolSettings());
    test::StartLogCapture();
    std::future<int> stuck = CallSilentServer(pool);
    const std::vector<pid_t> busy = BusyHelpers(pool);
    ASSERT_EQ(busy.size(), 1u);
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;
    EXPECT_EQ(
        pool.Call(ReadFolderRequest("smb://127.0.0.1/public/docs/"), kAnsweredCall, entries, files),
        0);
    EXPECT_EQ(Names(files), std::vector<std::string>{"notes.md"});

    ::kill(busy.front(), SIGKILL);
    ASSERT_EQ(stuck.wait_for(test::BusyMachineStall), std::future_status::ready);
    EXPECT_EQ(stuck.get(), ECONNABORTED);
    const std::string log = test::CapturedLog();
    EXPECT_NE(log.find("(pid " + std::to_string(busy.front()) + ") ended by signal 9"),
              std::string::npos)
        << log;
    files.clear();
    EXPECT_EQ(
        pool.Call(ReadFolderRequest("smb://127.0.0.1/public/docs/"), kAnsweredCall, entries, files),
        0);
    EXPECT_EQ(Names(files), std::vector<std::string>{"notes.md"});
}

// A program closing while a server keeps it waiting: the call under way ends at once, later
// ones are refused.
TEST_F(SmbHelpers, ShutdownEndsCallsUnderWayAtOnce) {
    LocalSocket silent("127.0.0.3", true, server_.Port());
    ASSERT_NE(silent.Port(), 0);
    SmbHelperPool pool(PoolSettings());
    std::future<int> stuck = CallSilentServer(pool);
    const std::vector<pid_t> busy = BusyHelpers(pool);
    ASSERT_EQ(busy.size(), 1u);
    pool.Shutdown();
    ASSERT_EQ(stuck.wait_for(test::BusyMachineStall), std::future_status::ready);
    EXPECT_EQ(stuck.get(), ECONNABORTED);
    EXPECT_FALSE(Alive(busy.front()));
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;
    EXPECT_EQ(pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), 5000, entries, files),
              ECANCELED);
    EXPECT_EQ(pool.Running(), 0u);
}

// Stand-in helpers that write a prepared answer and then wait: whatever breaks the rules is
// refused at once, the stand-in is stopped and the call fails; nothing of it reaches the caller.
TEST_F(SmbHelpers, MalformedAnswersStopTheHelper) {
    test::TempTree tree;
    const auto frame = [](auto... parts) { return (std::string() + ... + parts); };
    DirectoryEntry escaping;
    escaping.name = "../../etc";
    std::string wrongLength = helper::EncodeDone({1, 0});
    wrongLength[0] = 4; // says 4 bytes, the Done payload is longer
    const std::pair<const char*, std::string> cases[] = {
        {"an oversized frame", std::string("\xff\xff\xff\x7f", 4)},
        {"a frame of length zero", std::string(4, '\0')},
        {"files of another request", frame(helper::EncodeFiles(99, {DirectoryEntry{.name = "x"}}))},
        {"a name that leaves the folder", frame(helper::EncodeFiles(1, {escaping}))},
        {"browse entries for a folder listing", frame(helper::EncodeEntries(1, {{"x", 1, ""}}))},
        {"a length that cuts a message", wrongLength},
        {"a frame of no known type", frame(std::string("\x02\0\0\0\x63\x01", 6))},
        {"silence, then an end", std::string("\x10\0\0", 3)},
    };
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        tree.File("answer", answer);
        // Its wait, were it not stopped, runs far past the bound below.
        tree.File("helper", "#!/bin/sh\ncat '" + tree.Path("answer") + "' >&3\nexec sleep 120\n");
        ::chmod(tree.Path("helper").c_str(), 0755);
        SmbHelperPool pool(PoolSettings(tree.Path("helper")));
        std::vector<helper::BrowseEntry> entries;
        std::vector<DirectoryEntry> files;
        const auto start = Clock::now();
        const int error =
            pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), 2000, entries, files);
        EXPECT_TRUE(error == EPROTO || error == ETIMEDOUT) << error;
        EXPECT_EQ(error == ETIMEDOUT, std::string(what).starts_with("silence"));
        EXPECT_LT(Clock::now() - start, test::WaitBound(2000ms));
        EXPECT_TRUE(files.empty());
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(pool.Running(), 0u);
    }
}

TEST_F(SmbHelpers, AHelperThatCannotStartIsAClearError) {
    SmbHelperPool pool(PoolSettings("/nonexistent/quarrow-smb-helper"));
    test::StartLogCapture();
    std::vector<helper::BrowseEntry> entries;
    std::vector<DirectoryEntry> files;
    EXPECT_EQ(pool.Call(ReadFolderRequest("smb://127.0.0.1/public/"), 2000, entries, files),
              ELIBACC);
    EXPECT_EQ(test::CapturedLog(), "the network helper /nonexistent/quarrow-smb-helper could not "
                                   "be started: No such file or directory\n");
}

} // namespace
} // namespace quarrow
