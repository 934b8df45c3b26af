#include "platform/private_file.h"

#include "platform/errors.h"
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

mode_t withoutGroupAndOthers(mode_t mode)
{
    return mode & 07777 & ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
}

// Takes the permissions of group and others from a folder that we own; a
// symbolic link is left alone (its target may belong to someone else).
void restrictOwnedFolder(const std::string& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    if (withoutGroupAndOthers(info.st_mode) != (info.st_mode & 07777))
        ::chmod(path.c_str(), withoutGroupAndOthers(info.st_mode));
}

// The same for the file, also where `path` is a link to it: the stored values
// are in the file the link leads to. What is checked and changed is the file
// opened, whatever takes the name meanwhile. A file its owner may neither
// read nor write is left as it is.
void restrictOwnedFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()
        && withoutGroupAndOthers(info.st_mode) != (info.st_mode & 07777))
        ::fchmod(fd, withoutGroupAndOthers(info.st_mode));
    ::close(fd);
}

std::string parentFolder(const std::string& filePath)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(filePath, error);
    return error ? std::string(".") : file.parent_path().string();
}

// A new file in `folder` that no one else can open: unnamed where the file
// system has them, else named and unlinked at once.
int anonymousFileIn(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/.brevinor-probe-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

} // namespace

void preparePrivateFile(const std::string& filePath)
{
    if (filePath.empty())
        return;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(filePath, error);
    if (error)
        return;
    const std::string folder = file.parent_path().string();
    // Above the file's own folder is the user's configuration folder, whose
    // permissions are not ours to choose.
    std::filesystem::create_directories(file.parent_path().parent_path(), error);
    if (error)
        return;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    restrictOwnedFolder(folder);
    // Non-blocking: a FIFO put in the file's place must not hold the caller
    // until some reader comes. A link is not followed to make a file.
    const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    restrictOwnedFile(filePath);
}

std::uint32_t moveOpenFileAside(const std::string& path, int handle, const std::string& target)
{
    struct stat opened{};
    struct stat named{};
    if (::fstat(handle, &opened) != 0)
        return errnoToWin32(errno);
    if (::stat(path.c_str(), &named) != 0)
        return errnoToWin32ForPath(errno, path);
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return ErrorInvalidHandle;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return ErrorSuccess;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errnoToWin32ForPath(errno, target);
    // A file system without the rename that refuses to replace: a second
    // name, which fails when `target` exists, then the first one goes.
    if (::link(path.c_str(), target.c_str()) == 0)
        return ::unlink(path.c_str()) == 0 ? ErrorSuccess : errnoToWin32(errno);
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errnoToWin32ForPath(errno, target);
    struct stat existing{};
    if (::lstat(target.c_str(), &existing) == 0)
        return ErrorAlreadyExists;
    return ::rename(path.c_str(), target.c_str()) == 0 ? ErrorSuccess : errnoToWin32ForPath(errno, target);
}

std::uint32_t replacementProblem(const std::string& filePath, std::size_t bytes)
{
    struct stat info{};
    if (::stat(filePath.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return ErrorAccessDenied;
        if (!S_ISREG(info.st_mode))
            return ErrorNotSupported;
        const int fd = ::open(filePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errnoToWin32(errno);
        ::close(fd);
    }
    const int fd = anonymousFileIn(parentFolder(filePath));
    if (fd < 0)
        return errnoToWin32ForPath(errno, filePath);
    const std::vector<char> zeros(std::max<std::size_t>(bytes, 1), '\0');
    std::uint32_t result = writeFile(fd, zeros.data(), zeros.size());
    if (result == ErrorSuccess)
        result = flushFile(fd);
    ::close(fd);
    return result;
}

} // namespace quarvel::platform
