#pragma once
// Local wall-clock time for log records, in place of GetLocalTime and
// SystemTimeToFileTime. A time value is the Windows FILETIME count: 100-ns
// intervals since 1 January 1601, holding local calendar time (no time zone).

#include <cstdint>

namespace quarvel::platform {

struct SLocalTime {
    int year = 1601;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The current local date and time, with milliseconds.
SLocalTime localTimeNow();

// Calendar fields to the 100-ns count, and back; no time-zone change either way.
// Fields before 1601 give 0.
std::uint64_t toFileTime(const SLocalTime& time);
SLocalTime fromFileTime(std::uint64_t fileTime);

} // namespace quarvel::platform
