#pragma once
// Replacing a file whole, so that a reader sees the old content or the new,
// never half of it.

#include <cstdint>
#include <string>

namespace quarvel::shell::platform {

// Writes `content` to a fresh temporary file beside `path` (a unique name,
// created exclusively, so nothing planted there is used), flushes it to the
// disk, gives it `mode`, renames it over `path` and flushes the folder. 0 or
// the Win32 error; on an error before the rename `path` is left as it was.
// A symbolic link at `path` is replaced, not followed.
std::uint32_t writeFileAtomically(const std::string& path, const std::string& content, unsigned mode);

// The name of the file that writeFileAtomically wrote the temporary file
// `name` for; empty when `name` is no such temporary.
std::string temporaryTarget(const std::string& name);

// Removes the temporary files that writers of `path` killed before their
// rename left beside it. Only for a caller that holds a lock every writer of
// `path` takes, so that no write is under way.
void removeLeftoverTemporaries(const std::string& path);

} // namespace quarvel::shell::platform
