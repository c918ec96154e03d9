#pragma once

#include "resources/NodeTime.h"
#include "resources/UiLanguage.h"

#include <cstdint>
#include <string>

namespace quarrow {

// A byte count as a short text in the units of language: "512 B", "12 KB", "1.50 MB", "3.20 GB",
// "1.00 TB" in English, "512 o", "12 Ko", "1,50 Mo", "3,20 Go", "1,00 To" in French. The unit
// is chosen before rounding, so 1073741823 bytes read "1024.00 MB"; the decimal separator is the
// language's: "1.50 MB", "1,50 Mo".
std::string FormatSize(uint64_t size, UiLanguage language);
// The same in the program's language (CurrentUiLanguage).
std::string FormatSize(uint64_t size);

// A time as the "C" locale's "%x %X" (MM/dd/yy HH:mm:ss, UTC) whatever the process locale;
// empty for a Null time, "Invalid DateTime" for an Invalid one.
std::string FormatNodeTime(const NodeTime& time);

} // namespace quarrow
