// The session's list of servers that announce themselves, over scripted sources: what a
// listing sees before a run ends, what it is told afterwards, and what a refresh keeps.
#include "platform/ServerDirectory.h"

#include "support/Waits.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace quarrow;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Names(const std::vector<DiscoveredServer>& servers) {
    std::vector<std::string> names;
    for (const DiscoveredServer& server : servers)
        names.push_back(server.name);
    return names;
}

// Counts the listener's calls and lets a test wait for the next one.
struct ChangeCounter {
    std::mutex lock;
    std::condition_variable changed;
    int calls = 0;

    std::function<void()> Listener() {
        return [this] {
            std::lock_guard guard(lock);
            ++calls;
            changed.notify_all();
        };
    }
    bool WaitBeyond(int seen) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, test::PollLimit, [&] { return calls > seen; });
    }
    int Calls() {
        std::lock_guard guard(lock);
        return calls;
    }
};

} // namespace

TEST(ServerDirectoryTest, ListingsGetWhatIsKnownByTheFirstAnswerAndAreToldOfTheRest) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> earlyFound;
    ServerDirectory directory(
        {[&earlyFound](const DiscoveryProgress& progress) {
             const DiscoveredServer early{"early", "", {"10.0.0.1"}, "DNS-SD"};
             progress.Found(early);
             // A second address of the same server joins the first.
             progress.Found({"EARLY", "", {"10.0.0.2"}, "DNS-SD"});
             earlyFound.set_value();
             return std::vector<DiscoveredServer>{
                 {"early", "", {"10.0.0.1", "10.0.0.2"}, "DNS-SD"}};
         },
         [opened](const DiscoveryProgress& progress) {
             opened.wait();
             const DiscoveredServer late{"late", "GROUP", {"10.0.0.3"}, "WS-Discovery"};
             progress.Found(late);
             return std::vector<DiscoveredServer>{late};
         }},
        1000ms);
    ChangeCounter counter;
    directory.SetChangeListener(counter.Listener());

    // However long a busy machine takes to run the early source, the first answer waits for
    // it here, not in the directory.
    directory.Start();
    ASSERT_EQ(earlyFound.get_future().wait_for(test::PollLimit), std::future_status::ready);
    const std::vector<DiscoveredServer> first = directory.FirstServers();
    ASSERT_EQ(Names(first), std::vector<std::string>{"early"});
    EXPECT_EQ(first.front().addresses, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(directory.AddressOf("EARLY", false), "10.0.0.1");
    EXPECT_EQ(directory.AddressOf("late", false), std::nullopt);

    const int before = counter.Calls();
    gate.set_value();
    ASSERT_TRUE(counter.WaitBeyond(before)) << "the late server was never told of";
    EXPECT_EQ(Names(directory.Servers()), (std::vector<std::string>{"early", "late"}));
    // The run is over: the next listing answers at once from it.
    EXPECT_EQ(Names(directory.FirstServers()), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(directory.AddressOf("Late", false), "10.0.0.3");
}

TEST(ServerDirectoryTest, ARefreshKeepsTheLastRunListedUntilTheNewRunEnds) {
    std::mutex lock;
    int run = 0;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    ServerDirectory directory({[&](const DiscoveryProgress& progress) {
                                  int thisRun = 0;
                                  {
                                      std::lock_guard guard(lock);
                                      thisRun = ++run;
                                  }
                                  if (thisRun == 1)
                                      return std::vector<DiscoveredServer>{
                                          {"stays", "", {"10.0.0.1"}, "DNS-SD"},
                                          {"goes", "", {"10.0.0.2"}, "DNS-SD"}};
                                  const DiscoveredServer stays{"stays", "", {"10.0.0.1"}, "DNS-SD"};
                                  progress.Found(stays);
                                  opened.wait();
                                  return std::vector<DiscoveredServer>{stays};
                              }},
                              20ms);
    ChangeCounter counter;
    directory.SetChangeListener(counter.Listener());
    ASSERT_EQ(Names(directory.Servers()), (std::vector<std::string>{"stays", "goes"}));

    // Asked again: while the new run is under way, a server it has not heard yet stays.
    directory.Refresh();
    EXPECT_EQ(Names(directory.FirstServers()), (std::vector<std::string>{"stays", "goes"}));
    const int before = counter.Calls();
    gate.set_value();
    ASSERT_TRUE(counter.WaitBeyond(before));
    EXPECT_EQ(Names(directory.Servers()), std::vector<std::string>{"stays"});
    std::lock_guard guard(lock);
    EXPECT_EQ(run, 2);
}

// The sources of a run are asked at once, so that the slowest alone bounds it: here each waits
// until the other has begun.
TEST(ServerDirectoryTest, AsksEverySourceAtOnce) {
    std::mutex lock;
    std::condition_variable changed;
    int begun = 0;
    const auto source = [&](const std::string& name) {
        return [&, name](const DiscoveryProgress&) {
            std::unique_lock guard(lock);
            ++begun;
            changed.notify_all();
            if (!changed.wait_for(guard, test::PollLimit, [&] { return begun == 2; }))
                return std::vector<DiscoveredServer>{};
            return std::vector<DiscoveredServer>{{name, "", {"10.0.0.1"}, "DNS-SD"}};
        };
    };
    ServerDirectory directory({source("one"), source("two")});
    EXPECT_EQ(Names(directory.Servers()), (std::vector<std::string>{"one", "two"}));
}

TEST(ServerDirectoryTest, ClosingCancelsARunUnderWay) {
    std::promise<bool> sawCancel;
    std::future<bool> saw = sawCancel.get_future();
    {
        ServerDirectory directory({[&sawCancel](const DiscoveryProgress& progress) {
            // A source that would otherwise run for a long while ends when cancelled.
            const auto giveUp = std::chrono::steady_clock::now() + 20s;
            while (!progress.Cancelled() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(5ms);
            sawCancel.set_value(progress.Cancelled());
            return std::vector<DiscoveredServer>{};
        }});
        directory.Start();
    }
    ASSERT_EQ(saw.wait_for(0s), std::future_status::ready);
    EXPECT_TRUE(saw.get());
}
