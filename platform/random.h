#pragma once
// Unpredictable bytes from the operating system's generator, for values that
// must differ between runs (the random part of a cipher header). Never seeded
// by the caller, never derived from the time.

#include <cstddef>
#include <cstdint>

namespace quarvel::platform {

// Fills all `count` bytes, or returns the Win32-style number of the failure
// (platform/errors.h) with the buffer's contents unspecified. A null buffer
// with a count above 0 gives 87 (invalid parameter).
std::uint32_t randomBytes(void* buffer, std::size_t count);

} // namespace quarvel::platform
