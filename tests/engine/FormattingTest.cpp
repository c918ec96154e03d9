#include "resources/Formatting.h"

#include "support/ForeignLocale.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(FormatSize, PicksTheUnitBeforeRounding) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 o"},
        {1023, "1023 o"},
        {1024, "1 Ko"},
        {1048575, "1023 Ko"},
        {1048576, "1.00 Mo"},
        {1073741823, "1024.00 Mo"},
        {5492165909, "5.11 Go"},
        {1099511627775, "1024.00 Go"},
        {1099511627776, "1.00 To"},
        {3848290697216, "3.50 To"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(FormatSize(size), text) << size;
}

} // namespace
} // namespace quarrow

namespace quarrow {
namespace {

// The desktop program takes the process locale from the environment; sizes and dates must look
// the same in every one of them.
TEST(Formatting, IgnoresTheProcessLocale) {
    const std::string size = FormatSize(5492165909);
    const NodeTime time = ToNodeTime(timespec{test::UtcTime(2005, 6, 15, 14, 3, 22), 0});
    const std::string date = FormatNodeTime(time);

    test::ScopedForeignLocale locale;
    ASSERT_FALSE(locale.Name().empty());
    EXPECT_EQ(FormatSize(5492165909), size) << locale.Name();
    EXPECT_EQ(FormatSize(1048576), "1.00 Mo") << locale.Name();
    EXPECT_EQ(FormatNodeTime(time), date) << locale.Name();
    EXPECT_EQ(FormatNodeTime(time), "06/15/05 14:03:22") << locale.Name();
}

} // namespace
} // namespace quarrow
