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

// However often other processes leave a lock file at the name again, the
// look ends: past this many removals it answers that the name is held.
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

// What an open of a lock file met.
struct SOpened {
    // Why what is there is no lock file a taker can use (Win32-style).
    std::uint32_t problem = ErrorSuccess;
    // The errno value of the open, where it failed (ENOENT: nothing there).
    int error = 0;
    // Whether anything was at the name when it was looked at.
    bool there = false;
};

// Opens the regular file `name` of the open folder `folder` for reading and
// writing into `file`, never through a link and without blocking on what is
// no file, and with `create` (O_CREAT) makes it (0600) when nothing is there;
// what is there is looked at first, so that no device is opened.
SOpened openRegular(int folder, const std::string& name, int create, Fd& file)
{
    SOpened opened;
    struct stat info{};
    opened.there = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!opened.there && errno != ENOENT)
        opened.problem = errnoToWin32(errno);
    else if (opened.there)
        opened.problem = typeProblem(info.st_mode);
    if (opened.problem != ErrorSuccess)
        return opened;
    opened.error = openAt(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | create, file, 0600);
    // Something else put there since the look.
    if (!opened.error && (opened.problem = regularProblem(file.get())) != ErrorSuccess)
        file.reset();
    return opened;
}

} // namespace

std::uint32_t openLockFile(const SPrivateFile& place, const std::string& lockName, Fd& file)
{
    file.reset();
    const Fd folder = place.state == SPrivateFile::EState::Reached ? folderOf(place) : Fd();
    if (!folder.valid())
        return ErrorSuccess;
    const SOpened opened = openRegular(folder.get(), lockName, O_CREAT, file);
    if (opened.problem != ErrorSuccess || !opened.error)
        return opened.problem;
    // Where the folder takes no new file, no save can write there either.
    return !opened.there && takesNoNewFile(opened.error) ? ErrorSuccess : openProblem(opened.error);
}

std::uint32_t tryLockFile(int file)
{
    if (::flock(file, LOCK_EX | LOCK_NB) == 0)
        return ErrorSuccess;
    return errno == EWOULDBLOCK ? ErrorSharingViolation : errnoToWin32(errno);
}

SLockFileState clearLockFile(const SPrivateFile& place, const std::string& lockName)
{
    const Fd folder = place.state == SPrivateFile::EState::Reached ? folderOf(place) : Fd();
    if (!folder.valid())
        return {};
    for (int round = 0; round < mostRounds; ++round) {
        Fd file;
        const SOpened opened = openRegular(folder.get(), lockName, 0, file);
        if (opened.problem != ErrorSuccess)
            return blocked(opened.problem);
        // Nothing there, or gone between the look and the open.
        if (opened.error == ENOENT)
            return {};
        if (opened.error)
            return blocked(openProblem(opened.error));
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
