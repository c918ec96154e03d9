// A share watch against a stand-in helper (tests/cli/FakeSmbHelper.cpp) that plays a server
// that cannot notify and a helper that sends a path out of the share: either ends the watch
// with the reason, and a malformed change takes its helper down with it.

#include "platform/ShareWatch.h"

#include "platform/SmbNetwork.h"
#include "support/Waits.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace quarrow {
namespace {

constexpr int kBound = static_cast<int>(test::WaitBound(std::chrono::seconds(1)).count());

SmbSettings FakeSettings() {
    SmbSettings settings;
    settings.helperProgram = FAKE_SMB_HELPER;
    return settings;
}

TEST(ShareWatch, AServerThatCannotNotifyEndsTheWatchWithWhy) {
    SmbNetwork network(FakeSettings(), nullptr);
    std::string problem;
    const std::unique_ptr<ShareWatch> watch = network.WatchShare("//host/plain/", problem);
    ASSERT_TRUE(watch) << problem;
    std::vector<helper::Change> changes;
    int error = 0;
    EXPECT_EQ(watch->Read(kBound, changes, error, problem), ShareWatch::Event::Ended);
    EXPECT_EQ(error, EOPNOTSUPP);
    EXPECT_EQ(watch->Fd(), -1);
}

TEST(ShareWatch, AChangeOutsideTheShareIsRefusedAndItsHelperStopped) {
    SmbNetwork network(FakeSettings(), nullptr);
    std::string problem;
    const std::unique_ptr<ShareWatch> watch = network.WatchShare("//host/hostile/", problem);
    ASSERT_TRUE(watch) << problem;
    ASSERT_GT(watch->Pid(), 0);
    std::vector<helper::Change> changes;
    int error = 0;
    ASSERT_EQ(watch->Read(kBound, changes, error, problem), ShareWatch::Event::Watching);
    // The batch holds one usable change and one that climbs out: none of it is taken.
    EXPECT_EQ(watch->Read(kBound, changes, error, problem), ShareWatch::Event::Ended);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(error, EPROTO);
    EXPECT_NE(problem.find("malformed"), std::string::npos) << problem;
    EXPECT_EQ(watch->Pid(), -1); // killed and reaped
}

} // namespace
} // namespace quarrow
