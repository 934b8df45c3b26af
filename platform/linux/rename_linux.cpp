#include "platform/rename.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

// `to` as a second link of `from`, then `from` goes; should it not go, the
// new link goes again, so the item keeps its one old name. Nothing where no
// second link can be made for the item: a folder, a file system without
// them, links the system's protection refuses, a file with all the links it
// may have.
std::optional<int> linkThenUnlink(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::linkat(fromFd, from.c_str(), toFd, to.c_str(), 0) != 0) {
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)
            return std::nullopt;
        return errno;
    }
    if (::unlinkat(fromFd, from.c_str(), 0) == 0)
        return 0;
    const int err = errno;
    struct stat added {};
    struct stat old {};
    if (::fstatat(toFd, to.c_str(), &added, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstatat(fromFd, from.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && added.st_dev == old.st_dev
        && added.st_ino == old.st_ino)
        ::unlinkat(toFd, to.c_str(), 0);
    return err;
}

} // namespace

int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (const std::optional<int> linked = linkThenUnlink(fromFd, from, toFd, to))
        return *linked;
    struct stat existing {};
    if (::fstatat(toFd, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0 ? 0 : errno;
}

} // namespace quarvel::platform
