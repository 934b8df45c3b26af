#include "platform/private_file.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/linux/fd_posix.h"
#include "platform/linux/road_linux.h"
#include "platform/rename.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quarvel::platform {

namespace {

mode_t withoutGroupAndOthers(mode_t mode)
{
    return mode & 07777 & ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
}

// Takes the permissions of group and others from what `fd` holds open, when
// it is ours and of the type `type` (S_IFDIR, S_IFREG). What is checked and
// changed is the object open, whatever takes its name meanwhile.
void restrictOwned(int fd, mode_t type)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0 || (info.st_mode & S_IFMT) != type || info.st_uid != ::getuid())
        return;
    if (withoutGroupAndOthers(info.st_mode) != (info.st_mode & 07777))
        ::fchmod(fd, withoutGroupAndOthers(info.st_mode));
}

// The settings folder, opened once for every step that follows: a link in
// its place (a user's dotfiles folder, say) is followed here and nowhere
// else, so whatever takes the folder's name meanwhile, the steps stay in the
// folder opened. `linked` says a link was met, whose target's permissions
// are its owner's. A path descriptor, so a folder its owner may not list
// serves too.
int openFolderOnce(const std::string& folder, Fd& opened, bool& linked)
{
    linked = false;
    const int error = openAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, opened);
    if (error != ENOTDIR)
        return error;
    linked = true;
    return openAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY, opened);
}

// The file `name` of the open folder `folder`, made (0600, empty) when
// nothing is there, never through a link; a link that is there (put there
// since its links were followed) is followed. Non-blocking: a FIFO put in
// the file's place must not hold the caller until some reader comes. Empty
// when the file can be opened neither for writing nor for reading.
Fd openPrivateFile(int folder, const char* name)
{
    const int flags = O_NONBLOCK | O_NOCTTY;
    Fd file;
    if (openAt(folder, name, O_WRONLY | O_CREAT | O_NOFOLLOW | flags, file, 0600) != 0
        && openAt(folder, name, O_RDONLY | flags, file) != 0)
        openAt(folder, name, O_WRONLY | flags, file);
    return file;
}

// Follows a chain of links, link after link, while `atLink` finds one where
// the chain has got to (0 or an errno value) and `follow` takes the step to
// where it leads (0 or an errno value): at most as many as the system follows
// in one name (MAXSYMLINKS), which no save goes past, since the store tells
// longer chains at the start as links that never end. 0, ELOOP for a longer
// chain, or the errno value of the step that failed; `followed` says whether
// a link was met.
template <typename AtLink, typename Follow>
int followChain(AtLink atLink, Follow follow, bool& followed)
{
    constexpr int mostLinks = 40;
    followed = false;
    for (int links = 0;; ++links) {
        bool link = false;
        if (const int error = atLink(link))
            return error;
        if (!link)
            return 0;
        if (links == mostLinks)
            return ELOOP;
        followed = true;
        if (const int error = follow())
            return error;
    }
}

// The target of the link `name` in the open folder `folder`; 0 or errno.
int readLinkAt(int folder, const std::string& name, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows the link `name` of the open folder `folder` one step, as the system
// does: `folder` becomes the folder its target names, opened from the link's
// folder (or from the root), and `name` the target's last part. 0 or errno;
// for a target that must name a folder ("x/", ".", ".."), EISDIR once the
// system finds one there, else its reason (links that never end, a file),
// and ENOTDIR, as for a file, where it finds nothing: no file can be made at
// a name that must be a folder.
int followLink(Fd& folder, std::string& name)
{
    std::string target;
    if (const int error = readLinkAt(folder.get(), name, target))
        return error;
    const int from = target[0] == '/' ? AT_FDCWD : folder.get();
    const std::size_t slash = target.rfind('/');
    std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        Fd named;
        const int error = openAt(from, target.c_str(), O_PATH | O_DIRECTORY, named);
        return error == ENOENT ? ENOTDIR : error ? error : EISDIR;
    }
    const std::string way = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    Fd next;
    if (const int error = openAt(from, way.c_str(), O_PATH | O_DIRECTORY, next))
        return error;
    folder = std::move(next);
    name = std::move(last);
    return 0;
}

// Follows the links at `name` of the open folder `folder`, link after link,
// to the folder and name of what they lead to, which may not be there yet.
// 0, ELOOP for links that never end, or the errno of the step that failed;
// `followed` says whether a link was met.
int followLinks(Fd& folder, std::string& name, bool& followed)
{
    const auto atLink = [&folder, &name](bool& link) {
        struct stat info{};
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        link = S_ISLNK(info.st_mode);
        return 0;
    };
    return followChain(atLink, [&folder, &name] { return followLink(folder, name); }, followed);
}

// Where the open folder `folder` is now, for the user; `fallback` where the
// system cannot say.
std::string currentPathOf(int folder, const std::string& fallback)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error ? fallback : path.string();
}

// What the file `name` of the open folder `folder` is.
SPrivateFile stateOf(int folder, const std::string& name)
{
    using EState = SPrivateFile::EState;
    struct stat info{};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SPrivateFile{} : SPrivateFile{EState::Unreachable, errnoToWin32(errno), {}, {}, {}};
    if (S_ISDIR(info.st_mode))
        return {EState::NotAFile, ErrorAccessDenied, {}, {}, {}};
    // A link put there meanwhile is followed as it says.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return {EState::NotAFile, ErrorNotSupported, {}, {}, {}};
    return {};
}

std::string parentFolder(const std::string& filePath)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(filePath, error);
    return error ? std::string(".") : file.parent_path().string();
}

std::string nameOf(const std::string& filePath)
{
    return std::filesystem::path(filePath).filename().string();
}

// A new file in `folder` that no one else can open: unnamed where the file
// system has them, else named and unlinked at once. 0 or the errno value.
int anonymousFileIn(const std::string& folder, Fd& file)
{
    const int error = openAt(AT_FDCWD, folder.c_str(), O_TMPFILE | O_WRONLY, file, 0600);
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        return error;
    std::string name = folder + "/.brevinor-probe-XXXXXX";
    file.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.valid())
        return errno;
    ::unlink(name.c_str());
    return 0;
}

// Whether a file system or a file is mounted at `path` (a file bound there,
// as a container binds a configuration file in place): no rename replaces
// what is there.
bool isMountPoint(const std::string& path)
{
    struct statx info{};
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) == 0
        && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Why `bytes` bytes cannot be written and flushed to a new file beside
// `filePath`, the path the error is told for; 0 when they can.
std::uint32_t writeProblemIn(const std::string& filePath, std::size_t bytes)
{
    Fd probe;
    if (const int error = anonymousFileIn(parentFolder(filePath), probe))
        return errnoToWin32ForPath(error, filePath);
    const std::vector<char> zeros(std::max<std::size_t>(bytes, 1), '\0');
    const std::uint32_t result = writeFile(probe.get(), zeros.data(), zeros.size());
    return result == ErrorSuccess ? flushFile(probe.get()) : result;
}

// The file a save to `filePath` writes: as the writer does, a link there is
// followed, link after link, to the name the last one gives (also one that
// names nothing yet); a chain too long to follow leaves `filePath` itself.
// The writer joins a link's target to the link's folder and takes ".." away
// by name, not as the system follows it: below the road's name, ".." then
// leaves that name, not the folder.
std::string writtenFile(const std::string& filePath)
{
    std::filesystem::path current(filePath);
    const auto atLink = [&current](bool& link) {
        std::error_code error;
        link = std::filesystem::is_symlink(std::filesystem::symlink_status(current, error));
        return 0;
    };
    const auto follow = [&current] {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            return error.value();
        current = (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
        return 0;
    };
    bool followed = false;
    return followChain(atLink, follow, followed) == ELOOP ? filePath : current.string();
}

} // namespace

SPrivateFile preparePrivateFile(const std::string& filePath)
{
    using EState = SPrivateFile::EState;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(filePath, error);
    if (filePath.empty() || error)
        return {EState::FolderMissing, ErrorPathNotFound, {}, {}, filePath};
    const std::string folder = file.parent_path().string();
    // Above the file's own folder is the user's configuration folder, whose
    // permissions are not ours to choose.
    std::filesystem::create_directories(file.parent_path().parent_path(), error);
    if (error)
        return {EState::FolderMissing, errnoToWin32ForPath(error.value(), folder), {}, {}, filePath};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {EState::FolderMissing, errnoToWin32ForPath(errno, folder), {}, {}, filePath};
    Fd openFolder;
    bool linked = false;
    if (const int failed = openFolderOnce(folder, openFolder, linked))
        return {failed == ENOENT ? EState::FolderMissing : EState::Unreachable, errnoToWin32ForPath(failed, folder), {},
                {}, filePath};
    // The folder itself is tightened only when it is no link's target, which
    // may belong to someone else, and only when its owner may read it, as a
    // file its owner may neither read nor write is left as it is.
    Fd readable;
    if (!linked && openAt(openFolder.get(), ".", O_RDONLY | O_DIRECTORY, readable) == 0)
        restrictOwned(readable.get(), S_IFDIR);

    std::string name = file.filename().string();
    bool followed = false;
    if (const int failed = followLinks(openFolder, name, followed)) {
        const EState state = failed == ENOENT ? EState::FolderMissing
                                              : failed == EISDIR ? EState::NotAFile : EState::Unreachable;
        return {state, failed == ENOENT ? ErrorPathNotFound : errnoToWin32(failed), {}, {}, filePath};
    }
    if (const Fd openFile = openPrivateFile(openFolder.get(), name.c_str()); openFile.valid())
        restrictOwned(openFile.get(), S_IFREG);

    SPrivateFile reached = stateOf(openFolder.get(), name);
    reached.shownPath = followed ? currentPathOf(openFolder.get(), folder) + "/" + name : filePath;
    if (reached.state != EState::Reached)
        return reached;
    // The folder's name, as the links lead now, for a road where the system
    // has no /proc.
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, error);
    reached.folder = road::through(openFolder.get(), error ? std::string() : real.parent_path().string(), file.string());
    if (!reached.folder.empty()) {
        reached.path = reached.folder + "/" + name;
        return reached;
    }
    // Where no road can be made the steps go by name, through the links as
    // they are then.
    reached.path = filePath;
    reached.folder = (error ? file : real).parent_path().string();
    return reached;
}

void createPrivateFile(const std::string& path)
{
    Fd file;
    openAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, file, 0600);
}

std::uint32_t makeCopyPrivate(int handle)
{
    struct stat info{};
    if (::fstat(handle, &info) != 0)
        return errnoToWin32(errno);
    if (withoutGroupAndOthers(info.st_mode) == (info.st_mode & 07777))
        return ErrorSuccess;
    // Permissions count when a file is opened: what others opened while its
    // name let them stays open to them after any change.
    if (info.st_nlink != 0)
        return ErrorAccessDenied;
    return ::fchmod(handle, withoutGroupAndOthers(info.st_mode)) == 0 ? ErrorSuccess : errnoToWin32(errno);
}

void markCopyNewer(int handle, const std::string& replaced)
{
    struct stat copy{};
    struct stat old{};
    if (::fstat(handle, &copy) != 0 || ::stat(replaced.c_str(), &old) != 0)
        return;
    // Milliseconds as a reader counts them, whole seconds and the
    // milliseconds of the nanoseconds.
    const auto milliseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    };
    if (milliseconds(copy.st_mtim) > milliseconds(old.st_mtim))
        return;
    const std::int64_t later = milliseconds(old.st_mtim) + 1;
    const std::int64_t seconds = later / 1000 - (later % 1000 < 0 ? 1 : 0);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(seconds), static_cast<long>((later - seconds * 1000) * 1000000)}};
    ::futimens(handle, times);
}

std::uint32_t moveOpenFileAside(const std::string& path, int handle, const std::string& target)
{
    // The name checked is the name renamed: both go through one open folder,
    // whatever the folders above it become meanwhile.
    const std::string folderPath = parentFolder(path);
    if (parentFolder(target) != folderPath)
        return ErrorInvalidParameter;
    Fd folder;
    if (const int error = openAt(AT_FDCWD, folderPath.c_str(), O_PATH | O_DIRECTORY, folder))
        return errnoToWin32ForPath(error, path);
    const std::string name = nameOf(path);
    struct stat opened{};
    struct stat named{};
    if (::fstat(handle, &opened) != 0)
        return errnoToWin32(errno);
    if (::fstatat(folder.get(), name.c_str(), &named, 0) != 0)
        return errnoToWin32ForPath(errno, path);
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return ErrorInvalidHandle;
    const int error = renameNoReplace(folder.get(), name, folder.get(), nameOf(target));
    return error ? errnoToWin32ForPath(error, target) : ErrorSuccess;
}

std::uint32_t replacementProblem(const std::string& filePath, std::size_t bytes)
{
    struct stat info{};
    if (::stat(filePath.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return ErrorAccessDenied;
        if (!S_ISREG(info.st_mode))
            return ErrorNotSupported;
        Fd file;
        if (const int error = openAt(AT_FDCWD, filePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY, file))
            return errnoToWin32(error);
    }
    // The lock goes beside the name; the copy beside the file the name leads to.
    if (const std::uint32_t result = writeProblemIn(filePath, bytes))
        return result;
    const std::string written = writtenFile(filePath);
    if (parentFolder(written) != parentFolder(filePath)) {
        if (const std::uint32_t result = writeProblemIn(written, bytes))
            return result;
    }
    // Then the copy is renamed over the file.
    return isMountPoint(written) ? ErrorBusy : ErrorSuccess;
}

} // namespace quarvel::platform
