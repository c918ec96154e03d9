#pragma once

#include <ctime>

namespace quarrow {

enum class NodeTimeStatus { Valid = 0, Invalid = 1, Null = 2 };

// A date and time as an OLE Automation date: days since midnight, 30 December 1899, with the
// time of day as the fraction (for days before that, the fraction counts forward from the day
// too, so -1.25 is 29 December 1899 at 06:00).
struct NodeTime {
    double date = 0.0;
    NodeTimeStatus status = NodeTimeStatus::Valid;
};

// A file time (UTC, whole seconds; the nanoseconds are dropped) as a NodeTime; Invalid when the
// year falls outside 100 to 9999.
NodeTime ToNodeTime(const timespec& fileTime);

// The calendar fields of a Valid time, in UTC; false when the date is outside 100 to 9999.
bool BreakDown(const NodeTime& time, std::tm& fields);

} // namespace quarrow
