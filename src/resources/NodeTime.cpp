/*
 * Converts file times to OLE day numbers, and breaks such numbers back into calendar fields. Both
 * directions move between Unix days and OLE days by a fixed offset and use the civil-date helpers
 * for the calendar. Dates are kept within the day range the constants bound.
 */
#include "resources/NodeTime.h"

#include <cmath>
#include <cstdint>

namespace quarrow {
namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t UnixEpochOleDay = 25569; // 1 January 1970 as an OLE day number
constexpr int64_t FirstOleDay = -657434;   // 1 January 100
constexpr int64_t LastOleDay = 2958465;    // 31 December 9999

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Rounds toward negative infinity: FloorDiv(-1, 86400) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

NodeTime ToNodeTime(const timespec& fileTime) {
    const int64_t seconds = fileTime.tv_sec;
    const int64_t unixDay = FloorDiv(seconds, SecondsPerDay);
    // One second before 1970 gives unixDay -1 and secondOfDay 86399, the last second of that day.
    const int64_t secondOfDay = ((seconds % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
    const int64_t oleDay = unixDay + UnixEpochOleDay;
    if (oleDay < FirstOleDay || oleDay > LastOleDay)
        return {0.0, NodeTimeStatus::Invalid};
    const double fraction = static_cast<double>(secondOfDay) / SecondsPerDay;
    // Before day 0 the fraction is subtracted, so day -1 at 06:00 becomes -1.25, which is the form
    // NodeTime describes.
    const double date = oleDay >= 0 ? static_cast<double>(oleDay) + fraction
                                    : static_cast<double>(oleDay) - fraction;
    return {date, NodeTimeStatus::Valid};
}

bool BreakDown(const NodeTime& time, std::tm& fields) {
    if (time.status != NodeTimeStatus::Valid || !std::isfinite(time.date))
        return false;
    // This coarse bound comes first so that the cast below cannot overflow; the exact day check
    // follows the rounding.
    if (time.date < static_cast<double>(FirstOleDay) - 1 ||
        time.date > static_cast<double>(LastOleDay) + 1)
        return false;
    int64_t oleDay = static_cast<int64_t>(std::trunc(time.date));
    // Taking fabs reads the fraction forward from the day for negative dates too, so -1.25 gives
    // day -1 and 21600 seconds.
    int64_t secondOfDay = std::llround(std::fabs(time.date - static_cast<double>(oleDay)) *
                                       static_cast<double>(SecondsPerDay));
    // A fraction that rounds up to a full day is carried into the next day as second 0.
    if (secondOfDay >= SecondsPerDay) {
        secondOfDay -= SecondsPerDay;
        ++oleDay;
    }
    if (oleDay < FirstOleDay || oleDay > LastOleDay)
        return false;
    const int64_t unixDay = oleDay - UnixEpochOleDay;
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(unixDay, year, month, day);

    fields = std::tm{};
    fields.tm_year = static_cast<int>(year - 1900);
    fields.tm_mon = static_cast<int>(month) - 1;
    fields.tm_mday = static_cast<int>(day);
    fields.tm_hour = static_cast<int>(secondOfDay / 3600);
    fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    fields.tm_sec = static_cast<int>(secondOfDay % 60);
    // unixDay 0 gives 11 % 7 = 4, Thursday; the +11 keeps negative remainders positive, so day -1
    // gives 3.
    fields.tm_wday = static_cast<int>(((unixDay % 7) + 11) % 7); // 1970-01-01 was a Thursday
    // Counts days since 1 January of the same year: 1970-02-01 is unixDay 31, so tm_yday is 31.
    fields.tm_yday = static_cast<int>(unixDay - DaysFromCivil(year, 1, 1));
    fields.tm_isdst = 0;
    return true;
}

} // namespace quarrow
