#pragma once
// The level scale of the logger: a higher level means more detail, 0 is off.

#include <cstdint>

namespace quarvel::logger {

enum ELogLevel : std::int32_t {
    Off = 0,
    Fatal = 1,
    Error = 2,
    Warning = 3,
    Information = 4,
    Debug = 5,
    Trace = 6,
};

struct SLogLevelName {
    ELogLevel level;
    const char* shortName; // always five letters: it fills a fixed column of the log file
    const char* longName;  // shown to the user
};

constexpr int logLevelCount = 7;

// One row per level, in level order.
extern const SLogLevelName logLevelNames[logLevelCount];

// The row of a level, or null for a value outside the scale.
const SLogLevelName* findLogLevel(std::int32_t level);

} // namespace quarvel::logger
