#pragma once
// File access in place of CreateFileW / GetFileSizeEx / ReadFile / WriteFile /
// FlushFileBuffers / CloseHandle. Every failure is a Win32-style number
// (platform/errors.h), so callers written for the Windows codes keep working.
// Paths are UTF-8. An open file is owned by an Fd (platform/fd.h), which
// closes it; the steps on an open file take its descriptor, so that one a
// caller's own owner holds (a QFile's) serves as well.

#include "platform/fd.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace quarvel::platform {

// How the reader of an open file finds its end: at the end of the data, or
// at the size the file reported when it was opened.
enum class EReadEnd { AtEndOfData, AtReportedSize };

// Opens an existing regular file for reading by its size; other readers and
// writers stay allowed and the handle is not inherited by child processes. A
// folder is refused with 5 (access denied), as on Windows; a FIFO, a device,
// a socket, a pseudo-file that reports size 0 while it holds data (procfs)
// and a sysfs attribute (it reports a page whatever it holds) with 50 (not
// supported), as their size says nothing of their content; a size-0 file
// whose first read fails with that read's error. Returns 0 with `handle`
// holding the file, or the error number with `handle` empty; what `handle`
// held before is closed either way.
std::uint32_t openFileForReading(const std::string& path, Fd& handle);

// The size in bytes of the open file `fd`; 6 for a negative `fd`, as for
// every step below on an open file.
std::uint32_t fileSize(int fd, std::int64_t* size);

// A moment as the file system records it.
struct FileTime {
    std::int64_t seconds = 0; // since 1970-01-01 00:00 UTC
    std::uint32_t nanoseconds = 0;
};

// Which file an open handle or a path leads to (its device and inode), and
// what the details of a file show. The birth time only where the file system
// records it.
struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0; // type and permission bits, as st_mode
    std::uint32_t owner = 0;
    std::int64_t size = 0;
    std::optional<FileTime> born;
    FileTime modified;
    FileTime accessed;
};

// The status of the open file `fd`, whatever its name is now.
std::uint32_t fileStatus(int fd, FileStatus* status);

// The status of the file `path` names now, links followed as an open follows
// them; 2 or 3 when nothing is there.
std::uint32_t pathStatus(const std::string& path, FileStatus* status);

// True when both are one file: the same inode on the same device.
bool isSameFile(const FileStatus& a, const FileStatus& b);

// The name of the user with that id; empty when the system knows none.
std::string userName(std::uint32_t owner);

// Reads up to `count` bytes; `got` 0 with result 0 means the end of the file.
// An interrupted read is retried, never reported.
std::uint32_t readFile(int fd, void* buffer, std::uint32_t count, std::uint32_t* got);

// Writes all of `size` bytes to a file open for writing, going on after short
// and interrupted writes; 0 or the error of the write that failed (112 when
// the file takes nothing more).
std::uint32_t writeFile(int fd, const void* data, std::size_t size);
// writeFile for a caller that keeps errno values: 0, or the errno value of
// the write that failed (EBADF for a negative `fd`, ENOSPC when the file
// takes nothing more).
int writeAll(int fd, const void* data, std::size_t size);

// Puts what was written to `fd` on the disk; 0 or the error.
std::uint32_t flushFile(int fd);

// Puts the names of `folder` on the disk, so that a file created or renamed
// in it lasts (Windows needs no such step); 0 or the error of the open or the
// flush.
std::uint32_t flushFolder(const std::string& folder);

// A C stream over the file's bytes, unchanged ("rb"), for the text readers.
// Only a regular file opens, so no reader waits on a FIFO or reads a device
// without end: errno EACCES for a folder, EOPNOTSUPP for the rest. A reader
// that stops at the reported size asks for AtReportedSize and has pseudo-files
// refused as openFileForReading refuses them. Empty with errno set when the
// file cannot be opened.
CFile openCFileForReading(const std::string& path, EReadEnd end = EReadEnd::AtEndOfData);

} // namespace quarvel::platform
