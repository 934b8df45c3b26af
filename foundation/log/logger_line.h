#pragma once
// One log line on its way from a record to the appenders.

#include "foundation/log/logger_levels.h"

#include <cstdint>
#include <string>

namespace quarvel::logger::internal {

template <typename CharT>
struct LogLine {
    // Local wall-clock time as 100-ns intervals since 1601 (platform/local_time.h);
    // 0 means the line has no time.
    std::uint64_t time = 0;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    ELogLevel level = Error;
    std::basic_string<CharT> tag;
    std::basic_string<CharT> text;
    std::uint32_t extra = 0; // carried to the appenders, never shown
};

} // namespace quarvel::logger::internal
