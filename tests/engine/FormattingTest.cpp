#include "resources/Formatting.h"

#include "support/ForeignLocale.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(FormatSize, PicksTheUnitBeforeRoundingInTheUnitsOfEachLanguage) {
    const struct {
        uint64_t size;
        const char* english;
        const char* french;
    } cases[] = {
        {0, "0 B", "0 o"},
        {1023, "1023 B", "1023 o"},
        {1024, "1 KB", "1 Ko"},
        {1048575, "1023 KB", "1023 Ko"},
        {1048576, "1.00 MB", "1,00 Mo"},
        {1073741823, "1024.00 MB", "1024,00 Mo"},
        {5492165909, "5.11 GB", "5,11 Go"},
        {1099511627775, "1024.00 GB", "1024,00 Go"},
        {1099511627776, "1.00 TB", "1,00 To"},
        {3848290697216, "3.50 TB", "3,50 To"},
        {UINT64_MAX, "16777216.00 TB", "16777216,00 To"},
    };
    for (const auto& [size, english, french] : cases) {
        EXPECT_EQ(FormatSize(size, UiLanguage::English), english) << size;
        EXPECT_EQ(FormatSize(size, UiLanguage::French), french) << size;
    }
}

// Both programs set the language once at start; every size follows it from then on.
TEST(FormatSize, FollowsTheProgramsLanguage) {
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::English); // until a program sets it
    EXPECT_EQ(FormatSize(2048), "2 KB");
    SetUiLanguage(UiLanguage::French);
    EXPECT_EQ(FormatSize(2048), "2 Ko");
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(FormatSize(2048), "2 KB");
}

// The desktop program takes the process locale from the environment; sizes and dates must look
// the same in every one of them.
TEST(Formatting, IgnoresTheProcessLocale) {
    const std::string size = FormatSize(5492165909, UiLanguage::French);
    const NodeTime time = ToNodeTime(timespec{test::UtcTime(2005, 6, 15, 14, 3, 22), 0});
    const std::string date = FormatNodeTime(time);

    test::ScopedForeignLocale locale;
    ASSERT_FALSE(locale.Name().empty());
    EXPECT_EQ(FormatSize(5492165909, UiLanguage::French), size) << locale.Name();
    EXPECT_EQ(FormatSize(1048576, UiLanguage::French), "1,00 Mo") << locale.Name();
    EXPECT_EQ(FormatSize(1048576, UiLanguage::English), "1.00 MB") << locale.Name();
    EXPECT_EQ(FormatNodeTime(time), date) << locale.Name();
    EXPECT_EQ(FormatNodeTime(time), "06/15/05 14:03:22") << locale.Name();
}

} // namespace
} // namespace quarrow
