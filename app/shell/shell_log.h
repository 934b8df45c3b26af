#pragma once
// Failures of the shell integration are shown to nobody; they go to the log
// at DEBUG so a missing entry or shortcut can be explained.

#include "foundation/errors/error_records.h"

namespace quarvel::shell {

// Logs `operation` with the code when the code is not 0.
void logShellFailure(const char* operation, const SErrorCode& result);

} // namespace quarvel::shell
