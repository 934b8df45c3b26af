/*
 * Uses the level number itself as the index into the name table, so the rows must stay in level
 * order.
 */
#include "foundation/log/logger_levels.h"

namespace quarvel::logger {

const SLogLevelName logLevelNames[logLevelCount] = {
    {Off, "OFFFF", "OFF"},
    {Fatal, "FATAL", "FATAL"},
    {Error, "ERROR", "ERROR"},
    {Warning, "WARNG", "WARNING"},
    {Information, "INFRM", "INFORMATION"},
    {Debug, "DEBUG", "DEBUG"},
    {Trace, "TRACE", "TRACE"},
};

const SLogLevelName* findLogLevel(std::int32_t level)
{
    // The argument is a plain integer, so values such as -1 or 7 must be stopped before the
    // lookup.
    if (level < 0 || level >= logLevelCount)
        return nullptr;
    return &logLevelNames[level];
}

} // namespace quarvel::logger
