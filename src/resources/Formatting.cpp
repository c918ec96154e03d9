/*
 * Turns byte counts and node times into display text. FormatSize picks a binary unit by thresholds
 * of 1024, and from MB up passes the quotient to TwoDecimals, which prints it with to_chars and
 * swaps the dot for a comma in French. FormatNodeTime prints through a "C" locale made once, so
 * its output does not follow the process locale.
 */
#include "resources/Formatting.h"

#include <algorithm>
#include <charconv>
#include <locale.h>

namespace quarrow {
namespace {

// Two decimals with the language's separator. to_chars never looks at the process locale,
// which the desktop program sets from the environment.
std::string TwoDecimals(double value, const char* unit, UiLanguage language) {
    // The largest value printed is under 2^24 (terabytes of a 64-bit count), far below what 64
    // chars can hold.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    if (language == UiLanguage::French)
        std::replace(text.begin(), text.end(), '.', ',');
    text += ' ';
    text += unit;
    return text;
}

locale_t CLocale() {
    // Made once on the first call (static initialisation is thread-safe) and kept for the life of
    // the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::string FormatSize(uint64_t size, UiLanguage language) {
    // Bytes, then kilo-, mega-, giga- and terabytes of 1024 each.
    static constexpr const char* english[] = {"B", "KB", "MB", "GB", "TB"};
    static constexpr const char* french[] = {"o", "Ko", "Mo", "Go", "To"};
    const char* const* units = language == UiLanguage::French ? french : english;
    constexpr uint64_t KiB = 1024;
    constexpr uint64_t MiB = KiB << 10;
    constexpr uint64_t GiB = MiB << 10;
    constexpr uint64_t TiB = GiB << 10;
    if (size < KiB)
        return std::to_string(size) + ' ' + units[0];
    // Truncated, not rounded: 1536 bytes read "1 KB".
    if (size < MiB)
        return std::to_string(size >> 10) + ' ' + units[1];
    if (size < GiB)
        return TwoDecimals(static_cast<double>(size) / static_cast<double>(MiB), units[2],
                           language);
    if (size < TiB)
        return TwoDecimals(static_cast<double>(size) / static_cast<double>(GiB), units[3],
                           language);
    // size >> 20 then / MiB is size / 2^40: 1649267441664 bytes give 1.50 TB.
    return TwoDecimals(static_cast<double>(size >> 20) / static_cast<double>(MiB), units[4],
                       language);
}

std::string FormatSize(uint64_t size) {
    return FormatSize(size, CurrentUiLanguage());
}

std::string FormatNodeTime(const NodeTime& time) {
    if (time.status == NodeTimeStatus::Null)
        return {};
    std::tm fields{};
    if (time.status == NodeTimeStatus::Invalid || !BreakDown(time, fields))
        return "Invalid DateTime";
    char buffer[256];
    // Returns 0 when the text does not fit, which gives an empty string.
    const size_t length = strftime_l(buffer, sizeof buffer, "%x %X", &fields, CLocale());
    return std::string(buffer, length);
}

} // namespace quarrow
