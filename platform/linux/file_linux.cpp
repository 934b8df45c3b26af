#include "platform/file.h"

#include "platform/errors.h"
#include "platform/linux/fd_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>

namespace quarvel::platform {

namespace {

// Only a regular file's content ends: a FIFO, a device or a socket is
// refused (EOPNOTSUPP), a folder too (EACCES, as Windows answers). A reader
// that stops at the reported size also needs that size to be the content,
// which pseudo-files do not give: a procfs file that reports 0 while it holds
// data, or whose first read fails, would pass for an empty file, and a sysfs
// attribute reports a page (4096) whatever it holds, so its data would end
// before that size as if it had shrunk. Returns 0 or the errno that refuses it.
int refusalToRead(int fd, EReadEnd end)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EACCES;
    if (!S_ISREG(st.st_mode))
        return EOPNOTSUPP;
    if (end != EReadEnd::AtReportedSize)
        return 0;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0 && fs.f_type == SYSFS_MAGIC)
        return EOPNOTSUPP;
    if (st.st_size == 0) {
        char probe = 0;
        ssize_t n = -1;
        do {
            n = ::pread(fd, &probe, 1, 0);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno;
        if (n > 0)
            return EOPNOTSUPP;
    }
    return 0;
}

// Opens the path for reading into `opened` and refuses what refusalToRead
// refuses; 0 or the errno value, with `opened` empty. O_NONBLOCK keeps the
// open of a FIFO without a writer from hanging; it is cleared again so that
// reads behave as on a normal file.
int openReadable(const std::string& path, EReadEnd end, Fd& opened)
{
    int error = 0;
    do {
        error = openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, opened);
    } while (error == EINTR);
    // A socket, or a device without its driver: no file to read either.
    if (error != 0)
        return error == ENXIO ? EOPNOTSUPP : error;
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK);
    const int refusal = refusalToRead(opened.get(), end);
    if (refusal != 0)
        opened.reset();
    return refusal;
}

FileTime fileTime(const struct statx_timestamp& time)
{
    return {time.tv_sec, time.tv_nsec};
}

FileTime fileTime(const struct timespec& time)
{
    return {time.tv_sec, static_cast<std::uint32_t>(time.tv_nsec)};
}

// statx gives the birth time where the file system keeps one; a kernel or a
// sandbox without it still answers stat. Returns 0 or the errno.
int statusAt(int folder, const char* path, int flags, FileStatus* status)
{
    struct statx sx {};
    if (::statx(folder, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        *status = {};
        status->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        status->inode = sx.stx_ino;
        status->mode = sx.stx_mode;
        status->owner = sx.stx_uid;
        status->size = static_cast<std::int64_t>(sx.stx_size);
        if (sx.stx_mask & STATX_BTIME)
            status->born = fileTime(sx.stx_btime);
        status->modified = fileTime(sx.stx_mtime);
        status->accessed = fileTime(sx.stx_atime);
        return 0;
    }
    if (errno != ENOSYS && errno != EPERM)
        return errno;
    struct stat st {};
    if (::fstatat(folder, path, &st, flags) != 0)
        return errno;
    *status = {};
    status->device = st.st_dev;
    status->inode = st.st_ino;
    status->mode = st.st_mode;
    status->owner = st.st_uid;
    status->size = static_cast<std::int64_t>(st.st_size);
    status->modified = fileTime(st.st_mtim);
    status->accessed = fileTime(st.st_atim);
    return 0;
}

} // namespace

std::uint32_t openFileForReading(const std::string& path, Fd& handle)
{
    if (path.empty()) {
        handle.reset();
        return ErrorPathNotFound;
    }
    const int error = openReadable(path, EReadEnd::AtReportedSize, handle);
    return error == 0 ? ErrorSuccess : errnoToWin32ForPath(error, path);
}

std::uint32_t fileSize(int fd, std::int64_t* size)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return fd < 0 ? ErrorInvalidHandle : errnoToWin32(errno);
    *size = static_cast<std::int64_t>(st.st_size);
    return ErrorSuccess;
}

std::uint32_t fileStatus(int fd, FileStatus* status)
{
    if (fd < 0)
        return ErrorInvalidHandle;
    const int error = statusAt(fd, "", AT_EMPTY_PATH, status);
    return error == 0 ? ErrorSuccess : errnoToWin32(error);
}

std::uint32_t pathStatus(const std::string& path, FileStatus* status)
{
    if (path.empty())
        return ErrorPathNotFound;
    const int error = statusAt(AT_FDCWD, path.c_str(), 0, status);
    return error == 0 ? ErrorSuccess : errnoToWin32ForPath(error, path);
}

bool isSameFile(const FileStatus& a, const FileStatus& b)
{
    return a.device == b.device && a.inode == b.inode;
}

std::string userName(std::uint32_t owner)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found && found->pw_name ? std::string(found->pw_name) : std::string();
    }
}

std::uint32_t readFile(int fd, void* buffer, std::uint32_t count, std::uint32_t* got)
{
    *got = 0;
    if (fd < 0)
        return ErrorInvalidHandle;
    ssize_t n = -1;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errnoToWin32(errno);
    *got = static_cast<std::uint32_t>(n);
    return ErrorSuccess;
}

int writeAll(int fd, const void* data, std::size_t size)
{
    if (fd < 0)
        return EBADF;
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::uint32_t writeFile(int fd, const void* data, std::size_t size)
{
    return errnoToWin32(writeAll(fd, data, size));
}

std::uint32_t flushFile(int fd)
{
    if (fd < 0)
        return ErrorInvalidHandle;
    return ::fsync(fd) == 0 ? ErrorSuccess : errnoToWin32(errno);
}

std::uint32_t flushFolder(const std::string& folder)
{
    Fd held;
    if (const int error = openAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY, held))
        return errnoToWin32ForPath(error, folder);
    return flushFile(held.get());
}

CFile openCFileForReading(const std::string& path, EReadEnd end)
{
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    Fd fd;
    if (const int error = openReadable(path, end, fd)) {
        errno = error;
        return nullptr;
    }
    CFile file(::fdopen(fd.get(), "rb"));
    if (!file)
        return nullptr; // with fdopen's errno: closing an open descriptor leaves it
    fd.release(); // the stream closes it
    return file;
}

} // namespace quarvel::platform
