#include "foundation/log/logger_format.h"

#include "platform/local_time.h"

#include <cstdio>

namespace quarvel::logger::internal {

namespace {

void appendId(std::string& out, std::uint64_t id)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%05llu", static_cast<unsigned long long>(id));
    out.append(digits, static_cast<std::size_t>(n));
}

void appendTime(std::string& out, std::uint64_t time)
{
    const platform::SLocalTime t = platform::fromFileTime(time);
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%04i.%02i.%02i %02i:%02i:%02i:%03i", t.year, t.month, t.day,
                                t.hour, t.minute, t.second, t.millisecond);
    out.append(text, static_cast<std::size_t>(n));
}

} // namespace

void formatLogLine(std::string& out, std::uint64_t time, std::uint64_t processId, std::uint64_t threadId,
                   ELogLevel level, const char* tag, const char* text)
{
    out.clear();
    if (time > 0) {
        out += '[';
        appendTime(out, time);
        out += "] ";
    }
    out += '[';
    // Levels outside the scale never reach an appender; keep the column anyway.
    const SLogLevelName* row = findLogLevel(level);
    out += row ? row->shortName : "?????";
    out += "] [";
    appendId(out, processId);
    out += "] [";
    appendId(out, threadId);
    out += "] [";
    if (tag)
        out += tag;
    out += "] ";
    if (text)
        out += text;
}

} // namespace quarvel::logger::internal
