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
    return {EState::Blocked, problem, {}};
}

std::chrono::milliseconds ageOf(const struct stat& info)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::chrono::milliseconds age = std::chrono::seconds(now.tv_sec - info.st_mtim.tv_sec)
        + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec - info.st_mtim.tv_nsec));
    return age < std::chrono::milliseconds(0) ? -age : age;
}

// What a taker meets at `name` of the open folder `folder`: its type as the
// name itself has it (a link is not followed, so never waited on); for a
// regular file, whether it can be opened for writing (a takeover opens it so
// before it removes it), whether a process holds it, and whether the folder
// lets it be removed. `more` says a taker would go on to the takeover's name.
SLockFileState nameState(int folder, const std::string& name, bool& more)
{
    more = false;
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
        return {EState::Held, 0, ageOf(info)};
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return blocked(errnoToWin32(errno));
    more = true;
    return {};
}

// The folder of `place.path`, where the lock goes: the folder its road leads
// to when open, or, without a road, the folder that name is in.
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
    std::string name = lockName;
    for (bool more = true;;) {
        const SLockFileState state = nameState(folder.get(), name, more);
        if (!more)
            return state;
        name += takeOverSuffix;
    }
}

} // namespace quarvel::platform
