/*
 * Converts calendar fields to a 100-ns count and back by integer arithmetic alone. Both directions
 * pass through a day number relative to 1970, which a fixed offset shifts to the 1601 start, plus
 * the milliseconds within the day. The two day functions are inverses and must change together.
 */
#include "platform/local_time.h"

namespace quarvel::platform {

namespace {

constexpr std::int64_t ticksPerMillisecond = 10'000;
constexpr std::int64_t millisecondsPerDay = 86'400'000;

// Days between 1601-01-01 and 1970-01-01.
constexpr std::int64_t epoch1601To1970Days = 134'774;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Years run from March, so a leap day falls last: 29 February gives a `doy` of 365.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    // The corrections keep leap days from spilling over: the era's last day, 146096, gives 145999
    // / 365 = 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

} // namespace

std::uint64_t toFileTime(const SLocalTime& t)
{
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day) + epoch1601To1970Days;
    const std::int64_t ms = days * millisecondsPerDay
        + ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    // Tested while still signed, since a negative total would wrap to a huge count.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms) * ticksPerMillisecond;
}

SLocalTime fromFileTime(std::uint64_t fileTime)
{
    // Drops what is finer than a millisecond: 19'999 ticks become 1 ms.
    const auto ms = static_cast<std::int64_t>(fileTime / ticksPerMillisecond);
    std::int64_t inDay = ms % millisecondsPerDay;
    SLocalTime t;
    civilFromDays(ms / millisecondsPerDay - epoch1601To1970Days, t.year, t.month, t.day);
    t.millisecond = static_cast<int>(inDay % 1000);
    inDay /= 1000;
    t.second = static_cast<int>(inDay % 60);
    inDay /= 60;
    t.minute = static_cast<int>(inDay % 60);
    t.hour = static_cast<int>(inDay / 60);
    return t;
}

} // namespace quarvel::platform
