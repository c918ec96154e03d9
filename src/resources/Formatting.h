#pragma once

#include "resources/NodeTime.h"

#include <cstdint>
#include <string>

namespace quarrow {

// A byte count as a short text in French units: "512 o", "12 Ko", "1.50 Mo", "3.20 Go",
// "1.00 To". The unit is chosen before rounding, so 1073741823 bytes read "1024.00 Mo".
std::string FormatSize(uint64_t size);

// A time as the "C" locale's "%x %X" (MM/dd/yy HH:mm:ss, UTC) whatever the process locale;
// empty for a Null time, "Invalid DateTime" for an Invalid one.
std::string FormatNodeTime(const NodeTime& time);

} // namespace quarrow
