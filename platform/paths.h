#pragma once
// Path queries in place of GetFileAttributes and GetFullPathName. Paths are
// UTF-8 and use "/".

#include <cstdint>
#include <string>

namespace quarvel::platform {

// True when something exists at the path (a symbolic link counts by its target).
bool pathExists(const std::string& path);

// True when the path names a folder.
bool isDirectory(const std::string& path);

// True when the path names a regular file (through symbolic links): not a
// folder, FIFO, device or socket.
bool isRegularFile(const std::string& path);

// Makes a path absolute against the current folder and folds "." and ".."
// lexically, without touching the file system (as GetFullPathName does). The
// current folder may lie deeper than PATH_MAX, and the answer be longer.
// Returns an empty string and sets `win32Error` when the current folder
// cannot be read; `win32Error` is 0 on success.
std::string fullPath(const std::string& path, std::uint32_t* win32Error = nullptr);

// True when the path begins with "/".
bool isAbsolutePath(const std::string& path);

} // namespace quarvel::platform
