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

// However often another process makes a name again or takes it away between
// two steps of a look, the look ends: past this many rounds it answers what
// the last one met.
constexpr int mostRounds = 16;

// Why a taker cannot use an item of type `mode` as a lock file: 0 for a
// regular one.
std::uint32_t typeProblem(mode_t mode)
{
    if (S_ISLNK(mode))
        return ErrorCantResolveFilename;
    if (S_ISDIR(mode))
        return ErrorAccessDenied;
    return S_ISREG(mode) ? ErrorSuccess : ErrorNotSupported;
}

// Why the open of a lock file failed with `error`, opened never through a
// link and without blocking: ELOOP is a link, ENXIO a socket or a device with
// no driver behind it.
std::uint32_t openProblem(int error)
{
    switch (error) {
    case ELOOP:
        return ErrorCantResolveFilename;
    case EISDIR:
        return ErrorAccessDenied;
    case ENXIO:
        return ErrorNotSupported;
    default:
        return errnoToWin32(error);
    }
}

// Whether making a file failed for `error` because its folder takes no new
// file: where no save can write its new copy either.
bool takesNoNewFile(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// The open `file` of a regular file, or why it is none.
std::uint32_t regularProblem(int file)
{
    struct stat info{};
    if (::fstat(file, &info) != 0)
        return errnoToWin32(errno);
    return typeProblem(info.st_mode);
}

// Whether `file` is what the name `name` of the open folder `folder` names now.
bool isNamed(int folder, const std::string& name, int file)
{
    struct stat named{};
    struct stat opened{};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file, &opened) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::chrono::milliseconds ageOf(int file)
{
    struct stat info{};
    timespec now{};
    if (::fstat(file, &info) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return std::chrono::milliseconds(0);
    const std::chrono::milliseconds age = std::chrono::seconds(now.tv_sec - info.st_mtim.tv_sec)
        + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec - info.st_mtim.tv_nsec));
    return age < std::chrono::milliseconds(0) ? -age : age;
}

std::string firstLineOf(int file)
{
    char text[64];
    const ssize_t length = ::pread(file, text, sizeof text, 0);
    const std::string read(text, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    return read.substr(0, read.find('\n'));
}

SLockFileState blocked(std::uint32_t problem)
{
    return {EState::Blocked, problem, {}, {}};
}

// The folder of `place.path`, where the locks go, as its road leads there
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

// Opens the regular file `name` of the open folder `folder` for reading and
// writing into `file`, never through a link and without blocking on what is
// no file, and makes it (0600) when nothing is there and `make`. 0, or the
// errno value of the step that failed (ENOENT where nothing is there, or it
// went meanwhile; EEXIST where something came meanwhile); `problem` says why
// what is there is no lock file a taker can use.
int openRegular(int folder, const std::string& name, bool make, Fd& file, std::uint32_t& problem)
{
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    problem = ErrorSuccess;
    struct stat info{};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int looked = errno;
        if (looked != ENOENT)
            problem = errnoToWin32(looked);
        else if (make)
            return openAt(folder, name.c_str(), flags | O_CREAT | O_EXCL, file, 0600);
        return looked;
    }
    if ((problem = typeProblem(info.st_mode)) != ErrorSuccess)
        return EINVAL;
    if (const int error = openAt(folder, name.c_str(), flags, file)) {
        if (error != ENOENT)
            problem = openProblem(error);
        return error;
    }
    // Something else put there since the look.
    if ((problem = regularProblem(file.get())) != ErrorSuccess) {
        file.reset();
        return EINVAL;
    }
    return 0;
}

} // namespace

std::uint32_t openLockFile(const SPrivateFile& place, const std::string& lockName, Fd& file)
{
    file.reset();
    if (place.state != SPrivateFile::EState::Reached)
        return ErrorSuccess;
    const Fd folder = folderOf(place);
    if (!folder.valid())
        return ErrorSuccess;
    std::uint32_t problem = ErrorSuccess;
    for (int round = 0; round < mostRounds; ++round) {
        const int error = openRegular(folder.get(), lockName, true, file, problem);
        if (error == 0 || problem != ErrorSuccess)
            return problem;
        if (error != ENOENT && error != EEXIST)
            return takesNoNewFile(error) ? ErrorSuccess : openProblem(error);
    }
    return ErrorSharingViolation;
}

std::uint32_t tryLockByte(int file, int byte)
{
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    if (::fcntl(file, F_OFD_SETLK, &range) == 0)
        return ErrorSuccess;
    return errno == EAGAIN || errno == EACCES ? ErrorSharingViolation : errnoToWin32(errno);
}

void unlockByte(int file, int byte)
{
    struct flock range{};
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    ::fcntl(file, F_OFD_SETLK, &range);
}

SLockFileState clearLockFile(const SPrivateFile& place, const std::string& lockName)
{
    if (place.state != SPrivateFile::EState::Reached)
        return {};
    const Fd folder = folderOf(place);
    if (!folder.valid())
        return {};
    for (int round = 0; round < mostRounds; ++round) {
        Fd file;
        std::uint32_t problem = ErrorSuccess;
        const int error = openRegular(folder.get(), lockName, false, file, problem);
        if (problem != ErrorSuccess)
            return blocked(problem);
        if (error == ENOENT)
            return {};
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return {EState::Held, ErrorSuccess, firstLineOf(file.get()), ageOf(file.get())};
            return blocked(errnoToWin32(errno));
        }
        // Removed while held, so that no taker that comes meanwhile holds
        // what goes: a taker makes its file anew, and holds that one.
        if (isNamed(folder.get(), lockName, file.get()) && ::unlinkat(folder.get(), lockName.c_str(), 0) != 0)
            return blocked(errnoToWin32(errno));
    }
    return {EState::Held, ErrorSuccess, {}, {}};
}

} // namespace quarvel::platform
