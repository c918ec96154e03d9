#include "resources/NodeTime.h"

#include "resources/Formatting.h"
#include "support/TempTree.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace quarrow {
namespace {

using test::UtcTime;

NodeTime At(time_t seconds, long nanoseconds = 0) {
    return ToNodeTime(timespec{seconds, nanoseconds});
}

TEST(ToNodeTime, GivesTheOleDateOfTheUtcTime) {
    const NodeTime time = At(UtcTime(2005, 6, 15, 14, 3, 22));
    EXPECT_EQ(time.status, NodeTimeStatus::Valid);
    // 15 June 2005 is day 38518 after 30 December 1899.
    EXPECT_DOUBLE_EQ(time.date, 38518.0 + (14 * 3600 + 3 * 60 + 22) / 86400.0);
    EXPECT_DOUBLE_EQ(At(UtcTime(1899, 12, 30)).date, 0.0);
    // Before the epoch of OLE dates the fraction still counts forward from the day.
    EXPECT_DOUBLE_EQ(At(UtcTime(1899, 12, 29, 6)).date, -1.25);
}

// The text of each time also shows that ToNodeTime and FormatNodeTime agree on dates far from
// today, before 1970 and before the OLE epoch.
TEST(ToNodeTime, KeepsYears100To9999AndShowsThemInUtc) {
    struct Case {
        time_t seconds;
        long nanoseconds;
        const char* text;
    };
    const Case cases[] = {
        {UtcTime(2005, 6, 15, 14, 3, 22), 0, "06/15/05 14:03:22"},
        {0, 0, "01/01/70 00:00:00"},
        {-1, 0, "12/31/69 23:59:59"},
        {UtcTime(1899, 12, 29, 6), 0, "12/29/99 06:00:00"},
        {UtcTime(1600, 2, 29, 23, 59, 59), 0, "02/29/00 23:59:59"},
        {UtcTime(2040, 12, 31, 23, 59, 59), 999999999, "12/31/40 23:59:59"}, // no rounding up
        {UtcTime(100, 1, 1), 0, "01/01/00 00:00:00"},
        {UtcTime(9999, 12, 31, 23, 59, 59), 0, "12/31/99 23:59:59"},
        {UtcTime(99, 12, 31, 23, 59, 59), 0, "Invalid DateTime"},
        {UtcTime(10000, 1, 1), 0, "Invalid DateTime"},
        {std::numeric_limits<time_t>::max(), 0, "Invalid DateTime"},
        {std::numeric_limits<time_t>::min(), 0, "Invalid DateTime"},
    };
    for (const Case& c : cases) {
        const NodeTime time = At(c.seconds, c.nanoseconds);
        EXPECT_EQ(FormatNodeTime(time), c.text) << c.seconds;
        EXPECT_EQ(time.status == NodeTimeStatus::Invalid,
                  std::string_view(c.text) == "Invalid DateTime")
            << c.seconds;
    }
}

TEST(FormatNodeTime, ShowsOleDatesOfAnyOriginAndStatus) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<NodeTime, const char*> cases[] = {
        {NodeTime{}, "12/30/99 00:00:00"}, // a new node's time: 0.0 and Valid
        {{-1.25, NodeTimeStatus::Valid}, "12/29/99 06:00:00"},
        {{38518.5, NodeTimeStatus::Valid}, "06/15/05 12:00:00"},
        {{38518.5 + 0.4 / 86400, NodeTimeStatus::Valid}, "06/15/05 12:00:00"},
        {{1.9999999999, NodeTimeStatus::Valid}, "01/01/00 00:00:00"}, // rounds into the next day
        {{-657434.5, NodeTimeStatus::Valid}, "01/01/00 12:00:00"},    // 1 January 100
        {{-657435.0, NodeTimeStatus::Valid}, "Invalid DateTime"},     // 31 December 99
        {{2958466.0, NodeTimeStatus::Valid}, "Invalid DateTime"},     // 1 January 10000
        {{nan, NodeTimeStatus::Valid}, "Invalid DateTime"},
        {{38518.5, NodeTimeStatus::Invalid}, "Invalid DateTime"},
        {{38518.5, NodeTimeStatus::Null}, ""},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(FormatNodeTime(time), text) << time.date;
}

} // namespace
} // namespace quarrow
