#pragma once
// Replacing a file whole, so that a reader sees the old content or the new,
// never half of it.

#include <cstdint>
#include <string>

namespace quarvel::shell::platform {

// Writes `content` to `path` through a temporary file beside it, flushed to
// the disk and renamed over `path`, with the given mode; 0 or the Win32 error.
std::uint32_t writeFileAtomically(const std::string& path, const std::string& content, unsigned mode);

} // namespace quarvel::shell::platform
