#pragma once
// Read-only file access in place of CreateFileW / GetFileSizeEx / ReadFile /
// CloseHandle. Every failure is a Win32-style number (platform/errors.h), so
// callers written for the Windows codes keep working. Paths are UTF-8.

#include <cstdint>
#include <cstdio>
#include <string>

namespace quarvel::platform {

using FileHandle = std::intptr_t;
constexpr FileHandle InvalidFileHandle = -1;

// Opens an existing file for reading; other readers and writers stay allowed
// and the handle is not inherited by child processes. A folder is refused
// with 5 (access denied), as on Windows. Returns 0 and sets `handle`, or the
// error number and leaves `handle` invalid.
std::uint32_t openFileForReading(const std::string& path, FileHandle* handle);

// The size in bytes of the open file behind `handle`.
std::uint32_t fileSize(FileHandle handle, std::int64_t* size);

// Reads up to `count` bytes; `got` 0 with result 0 means the end of the file.
// An interrupted read is retried, never reported.
std::uint32_t readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* got);

// Closes a handle; an invalid one is ignored.
void closeFile(FileHandle handle);

// A C stream over the file's bytes, unchanged ("rb"), for the text readers.
// Unlike fopen, the open does not wait for a writer when the path names a
// FIFO. Null with errno set when the file cannot be opened.
std::FILE* openCFileForReading(const std::string& path);

} // namespace quarvel::platform
