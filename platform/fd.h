#pragma once
// Owners of the system's handles: each is closed on every way out, also when
// something between its open and its last use throws.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace quarvel::platform {

// An open descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept
        : fd_(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept
        : fd_(other.release())
    {
    }
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    void reset(int fd = -1) noexcept
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now, for a caller to whom the close's own error counts (the
    // last write may only fail there); 0 or an errno value.
    int close() noexcept
    {
        const int fd = release();
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_ = -1;
};

// Opens `name` of the folder `dirFd` (AT_FDCWD for a path) into `opened`,
// close-on-exec. 0, or the open's errno value, taken before closing what
// `opened` held can change errno; on an error `opened` holds nothing.
inline int openAt(int dirFd, const char* name, int flags, Fd& opened, mode_t mode = 0)
{
    const int fd = ::openat(dirFd, name, flags | O_CLOEXEC, mode);
    const int err = fd < 0 ? errno : 0;
    opened.reset(fd);
    return err;
}

struct CloseFolderListing {
    void operator()(DIR* listing) const noexcept { ::closedir(listing); }
};
using FolderListing = std::unique_ptr<DIR, CloseFolderListing>;

struct CloseCFile {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, CloseCFile>;

// Calls `visit(const dirent&)` for every entry of the open folder `folderFd`
// but "." and "..". The listing reads through a description of its own, so
// `folderFd` (which may be an O_PATH descriptor) stays as it was, and may be
// used meanwhile to remove the entries visited. 0, or the errno value of the
// open or of a read of the listing.
template <typename Visit>
int forEachEntry(int folderFd, Visit&& visit)
{
    Fd own(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.valid())
        return errno;
    const FolderListing listing(::fdopendir(own.get()));
    if (!listing)
        return errno;
    own.release(); // the listing closes it
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry)
            return errno;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            visit(*entry);
    }
}

} // namespace quarvel::platform
