#include "platform/file.h"

#include "platform/errors.h"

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

int toFd(FileHandle handle) { return static_cast<int>(handle); }

// O_NONBLOCK keeps the open of a FIFO without a writer from hanging; it is
// cleared again so that reads behave as on a normal file.
int openReadOnlyFd(const std::string& path)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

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

// Opens the path for reading and refuses what refusalToRead refuses; -1 with
// errno set on failure.
int openReadableFd(const std::string& path, EReadEnd end)
{
    const int fd = openReadOnlyFd(path);
    if (fd < 0) {
        // A socket, or a device without its driver: no file to read either.
        if (errno == ENXIO)
            errno = EOPNOTSUPP;
        return -1;
    }
    const int refusal = refusalToRead(fd, end);
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    return fd;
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

std::uint32_t openFileForReading(const std::string& path, FileHandle* handle)
{
    *handle = InvalidFileHandle;
    if (path.empty())
        return ErrorPathNotFound;
    const int fd = openReadableFd(path, EReadEnd::AtReportedSize);
    if (fd < 0)
        return errnoToWin32ForPath(errno, path);
    *handle = fd;
    return ErrorSuccess;
}

std::uint32_t fileSize(FileHandle handle, std::int64_t* size)
{
    struct stat st {};
    if (handle < 0 || ::fstat(toFd(handle), &st) != 0)
        return handle < 0 ? ErrorInvalidHandle : errnoToWin32(errno);
    *size = static_cast<std::int64_t>(st.st_size);
    return ErrorSuccess;
}

std::uint32_t fileStatus(FileHandle handle, FileStatus* status)
{
    if (handle < 0)
        return ErrorInvalidHandle;
    const int error = statusAt(toFd(handle), "", AT_EMPTY_PATH, status);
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

std::uint32_t readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* got)
{
    *got = 0;
    if (handle < 0)
        return ErrorInvalidHandle;
    ssize_t n = -1;
    do {
        n = ::read(toFd(handle), buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errnoToWin32(errno);
    *got = static_cast<std::uint32_t>(n);
    return ErrorSuccess;
}

std::uint32_t writeFile(FileHandle handle, const void* data, std::size_t size)
{
    if (handle < 0)
        return ErrorInvalidHandle;
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(toFd(handle), next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errnoToWin32(errno);
        }
        if (written == 0)
            return ErrorDiskFull;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return ErrorSuccess;
}

std::uint32_t flushFile(FileHandle handle)
{
    if (handle < 0)
        return ErrorInvalidHandle;
    return ::fsync(toFd(handle)) == 0 ? ErrorSuccess : errnoToWin32(errno);
}

std::uint32_t flushFolder(const std::string& folder)
{
    const ScopedFileHandle held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held.get() < 0)
        return errnoToWin32ForPath(errno, folder);
    return flushFile(held.get());
}

void closeFile(FileHandle handle)
{
    if (handle >= 0)
        ::close(toFd(handle));
}

std::FILE* openCFileForReading(const std::string& path, EReadEnd end)
{
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = openReadableFd(path, end);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

} // namespace quarvel::platform
