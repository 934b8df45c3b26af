#pragma once
// Opening and listing through a descriptor, the steps by which a name is
// resolved in a folder already open rather than by a path checked earlier.

#include "platform/fd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/types.h>

namespace quarvel::platform {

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

// A listing of the open folder `folderFd` (which may be an O_PATH
// descriptor) through a description of its own, so `folderFd` stays as it
// was. 0, or the errno value of the open.
inline int openListing(int folderFd, FolderListing& listing)
{
    Fd own;
    if (const int error = openAt(folderFd, ".", O_RDONLY | O_DIRECTORY, own))
        return error;
    listing.reset(::fdopendir(own.get()));
    if (!listing)
        return errno;
    own.release(); // the listing closes it
    return 0;
}

// Calls `visit(const dirent&)` for every entry of the open folder `folderFd`
// but "." and "..". The listing reads through a description of its own, so
// `folderFd` (which may be an O_PATH descriptor) stays as it was, and may be
// used meanwhile to remove the entries visited. 0, or the errno value of the
// open or of a read of the listing.
template <typename Visit>
int forEachEntry(int folderFd, Visit&& visit)
{
    FolderListing listing;
    if (const int error = openListing(folderFd, listing))
        return error;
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
