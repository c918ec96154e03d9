#include "resources/Formatting.h"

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
