// A share watch against a stand-in helper (tests/cli/FakeSmbHelper.cpp) that plays a server
// that cannot notify and helpers that send a path out of the share or messages out of turn:
// each ends the watch with the reason, and a malformed message takes its helper down with it.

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

TEST(ShareWatch, AMalformedOrUntimelyMessageEndsTheWatchAndItsHelper) {
    const struct {
        const char* share;
        std::vector<ShareWatch::Event> before; // what is taken before the helper is stopped
    } cases[] = {
        // One usable change and one that climbs out of the share: none of them is taken.
        {"//host/hostile/", {ShareWatch::Event::Watching}},
        {"//host/early/", {}},
        {"//host/twice/", {ShareWatch::Event::Watching, ShareWatch::Event::Changes}},
    };
    for (const auto& [share, before] : cases) {
        SCOPED_TRACE(share);
        SmbNetwork network(FakeSettings(), nullptr);
        std::string problem;
        const std::unique_ptr<ShareWatch> watch = network.WatchShare(share, problem);
        ASSERT_TRUE(watch) << problem;
        ASSERT_GT(watch->Pid(), 0);
        std::vector<helper::Change> changes;
        int error = 0;
        for (const ShareWatch::Event expected : before)
            EXPECT_EQ(watch->Read(kBound, changes, error, problem), expected);
        changes.clear();
        EXPECT_EQ(watch->Read(kBound, changes, error, problem), ShareWatch::Event::Ended);
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(error, EPROTO);
        EXPECT_NE(problem.find("malformed"), std::string::npos) << problem;
        EXPECT_EQ(watch->Pid(), -1); // killed and reaped
    }
}

} // namespace
} // namespace quarrow
