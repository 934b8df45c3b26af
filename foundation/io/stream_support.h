#pragma once
// What every stream implementation shares: its last error behind its own
// lock, and the argument checks that open each read.

#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"

#include <cstdint>

namespace quarvel::io::internal {

using StreamError = sync::LockedValue<SErrorCode>;

// Clears the last error, refuses a null count pointer with {5, 5}, answers a
// size below 1 with success and got 0, and refuses a null buffer with {5, 5}.
// Returns true when the read goes on; otherwise `result` holds what read()
// returns.
inline bool startRead(StreamError& lastError, const std::uint8_t* buffer, std::int32_t size, std::uint32_t* got,
                      bool& result)
{
    lastError.set(err::ok());
    if (!got) {
        lastError.set(err::libError(err::InvalidArgument));
        result = false;
        return false;
    }
    if (size <= 0) {
        *got = 0;
        result = true;
        return false;
    }
    if (!buffer) {
        lastError.set(err::libError(err::InvalidArgument));
        result = false;
        return false;
    }
    return true;
}

} // namespace quarvel::io::internal
