#include "platform/rename.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

// Takes the name `to` of the open folder `toFd` with an empty item of the
// kind of `from` (a folder for a folder, else a file), made only where
// nothing has the name. 0 with `made` set to what was made, or the errno
// value (EEXIST when the name is taken).
int takeName(int fromFd, const std::string& from, int toFd, const std::string& to, struct stat& made)
{
    struct stat item {};
    if (::fstatat(fromFd, from.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(item.st_mode)) {
        if (::mkdirat(toFd, to.c_str(), 0700) != 0 || ::fstatat(toFd, to.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        return 0;
    }
    const int file = ::openat(toFd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return errno;
    const int err = ::fstat(file, &made) == 0 ? 0 : errno;
    ::close(file);
    return err;
}

} // namespace

int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    struct stat made {};
    if (const int err = takeName(fromFd, from, toFd, to, made))
        return err;
    if (::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0)
        return 0;
    // The empty item goes again, unless something took its place meanwhile.
    const int err = errno;
    struct stat there {};
    if (::fstatat(toFd, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == made.st_dev
        && there.st_ino == made.st_ino)
        ::unlinkat(toFd, to.c_str(), S_ISDIR(made.st_mode) ? AT_REMOVEDIR : 0);
    return err;
}

} // namespace quarvel::platform
