#include "platform/local_time.h"

#include <ctime>

namespace quarvel::platform {

SLocalTime localTimeNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm fields{};
    ::localtime_r(&now.tv_sec, &fields);
    SLocalTime t;
    t.year = fields.tm_year + 1900;
    t.month = fields.tm_mon + 1;
    t.day = fields.tm_mday;
    t.hour = fields.tm_hour;
    t.minute = fields.tm_min;
    // A leap second shows as :59, as Windows never reports :60.
    t.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
    t.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    return t;
}

} // namespace quarvel::platform
