#include "platform/private_file_lock.h"

#include "platform/errors.h"
#include "platform/linux/fd_posix.h"
#include "platform/linux/road_linux.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

using EState = SLockFileState::EState;

SLockFileState blocked(std::uint32_t problem)
{
    return {EState::Blocked, problem, {}, {}, {}, 0, 0};
}

std::chrono::milliseconds ageOf(const struct stat& info)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::chrono::milliseconds age = std::chrono::seconds(now.tv_sec - info.st_mtim.tv_sec)
        + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec - info.st_mtim.tv_nsec));
    return age < std::chrono::milliseconds(0) ? -age : age;
}

// Whether `file` is the file `device` and `inode` name.
bool isFile(int file, std::uint64_t device, std::uint64_t inode)
{
    struct stat opened{};
    return ::fstat(file, &opened) == 0 && opened.st_dev == device && opened.st_ino == inode;
}

// Whether `file` is what the name `name` of the open folder `folder` names now.
bool isNamed(int folder, const std::string& name, int file)
{
    struct stat named{};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isFile(file, named.st_dev, named.st_ino);
}

// The first line of the text of the regular file `name` of the open folder
// `folder`, when `name` still names the file open as `held`.
std::string firstLineOf(int folder, const std::string& name, int held)
{
    Fd file;
    if (openAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, file) != 0
        || !isNamed(folder, name, held) || !isNamed(folder, name, file.get()))
        return {};
    char text[64];
    const ssize_t length = ::read(file.get(), text, sizeof text);
    const std::string read(text, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    return read.substr(0, read.find('\n'));
}

// What a taker meets at `name` of the open folder `folder`: its type as the
// name itself has it (a link is not followed, so never waited on); for a
// regular file, whether it can be opened for writing (a takeover opens it so
// before it removes it), whether a process holds it, and whether the folder
// lets it be removed.
SLockFileState nameState(int folder, const std::string& name)
{
    struct stat info{};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SLockFileState{} : blocked(errnoToWin32(errno));
    if (S_ISLNK(info.st_mode))
        return blocked(ErrorCantResolveFilename);
    if (S_ISDIR(info.st_mode))
        return blocked(ErrorAccessDenied);
    if (!S_ISREG(info.st_mode))
        return blocked(ErrorNotSupported);
    // Without blocking: a FIFO put in its place meanwhile must not hold us.
    Fd file;
    if (const int error = openAt(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, file)) {
        if (error == ENOENT)
            return {};
        return blocked(error == ENXIO ? ErrorNotSupported : errnoToWin32(error));
    }
    if (::fstat(file.get(), &info) != 0)
        return blocked(errnoToWin32(errno));
    if (!S_ISREG(info.st_mode))
        return blocked(S_ISDIR(info.st_mode) ? ErrorAccessDenied : ErrorNotSupported);
    // Held for the moment of the look only, and let go with the descriptor.
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return {EState::Held, 0, ageOf(info), name, firstLineOf(folder, name, file.get()), 0, 0};
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return blocked(errnoToWin32(errno));
    return {EState::Unheld, 0, {}, name, {}, info.st_dev, info.st_ino};
}

// The folder of `place.path`, where the lock goes, as its road leads there
// (platform/linux/road_linux.h).
Fd folderOf(const SPrivateFile& place)
{
    Fd folder = road::folderOf(place.folder);
    if (!folder.valid()) {
        const std::size_t slash = place.path.rfind('/');
        const std::string parent = slash == std::string::npos ? "." : place.path.substr(0, std::max<std::size_t>(slash, 1));
        openAt(AT_FDCWD, parent.c_str(), O_PATH | O_DIRECTORY, folder);
    }
    return folder;
}

} // namespace

SLockFileState lockFileState(const SPrivateFile& place, const std::string& lockName,
                             const std::string& takeOverSuffix)
{
    if (place.state != SPrivateFile::EState::Reached)
        return {};
    const Fd folder = folderOf(place);
    if (!folder.valid())
        return {};
    SLockFileState unheld;
    for (std::string name = lockName;; name += takeOverSuffix) {
        SLockFileState state = nameState(folder.get(), name);
        if (state.state != EState::Unheld)
            return state.state == EState::Free && !unheld.name.empty() ? unheld : state;
        unheld = std::move(state);
    }
}

bool takeOverLockFile(const SPrivateFile& place, const SLockFileState& unheld, const std::string& takeOverSuffix)
{
    const Fd folder = folderOf(place);
    const std::string& name = unheld.name;
    const std::string takeOver = name + takeOverSuffix;
    Fd ownLock;
    if (!folder.valid()
        || openAt(folder.get(), takeOver.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                  ownLock, 0600)
            != 0)
        return false;
    bool removed = false;
    Fd file;
    if (::flock(ownLock.get(), LOCK_EX | LOCK_NB) == 0
        && openAt(folder.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, file) == 0
        && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && isNamed(folder.get(), name, file.get())
        && isFile(file.get(), unheld.device, unheld.inode))
        removed = ::unlinkat(folder.get(), name.c_str(), 0) == 0;
    // Removed while still held, so that no other taker ever removes a
    // take-over lock made after it.
    if (isNamed(folder.get(), takeOver, ownLock.get()))
        ::unlinkat(folder.get(), takeOver.c_str(), 0);
    return removed;
}

} // namespace quarvel::platform
