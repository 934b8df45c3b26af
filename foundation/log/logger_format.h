#pragma once
// The text form of a log line in the log file.

#include "foundation/log/logger_levels.h"

#include <cstdint>
#include <string>

namespace quarvel::logger::internal {

// Replaces `out` with
//   [yyyy.mm.dd hh:mm:ss:mmm] [LEVEL] [pid] [tid] [tag] text
// without a line end. The time part is left out when `time` is 0; ids have at
// least five digits. The ids are taken 64 bits wide so that any platform's ids
// print in full. A null tag or text counts as empty.
void formatLogLine(std::string& out, std::uint64_t time, std::uint64_t processId, std::uint64_t threadId,
                   ELogLevel level, const char* tag, const char* text);

} // namespace quarvel::logger::internal
