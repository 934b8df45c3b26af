#include "platform/private_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::platform {

namespace {

// Tightens a folder or file that we own to `mode`; a symbolic link is left
// alone (its target may belong to someone else).
void restrictOwned(const std::string& path, mode_t mode, bool folder)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::getuid())
        return;
    if ((folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) && (info.st_mode & 07777) != mode)
        ::chmod(path.c_str(), mode);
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
    restrictOwned(folder, 0700, true);
    // Non-blocking: a FIFO put in the file's place must not hold the caller
    // until some reader comes.
    const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    restrictOwned(filePath, 0600, false);
}

} // namespace quarvel::platform
