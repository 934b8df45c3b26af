#include "platform/private_file.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/linux/fd_posix.h"
#include "platform/rename.h"

#include <algorithm>
#include <cerrno>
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
// nothing is there, never through a link; a link that is there is followed,
// since the stored values are in the file it leads to. Non-blocking: a FIFO
// put in the file's place must not hold the caller until some reader comes.
// Empty when the file can be opened neither for writing nor for reading.
Fd openPrivateFile(int folder, const char* name)
{
    const int flags = O_NONBLOCK | O_NOCTTY;
    Fd file;
    if (openAt(folder, name, O_WRONLY | O_CREAT | O_NOFOLLOW | flags, file, 0600) != 0
        && openAt(folder, name, O_RDONLY | flags, file) != 0)
        openAt(folder, name, O_WRONLY | flags, file);
    return file;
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
std::string writtenFile(const std::string& filePath)
{
    constexpr int mostLinks = 127;
    std::filesystem::path current(filePath);
    for (int followed = 0; followed < mostLinks; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)))
            return current.string();
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            return current.string();
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return filePath;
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
    Fd openFolder;
    bool linked = false;
    if (openFolderOnce(folder, openFolder, linked) != 0)
        return;
    // The folder itself is tightened only when it is no link's target, which
    // may belong to someone else, and only when its owner may read it, as a
    // file its owner may neither read nor write is left as it is.
    Fd readable;
    if (!linked && openAt(openFolder.get(), ".", O_RDONLY | O_DIRECTORY, readable) == 0)
        restrictOwned(readable.get(), S_IFDIR);
    const Fd openFile = openPrivateFile(openFolder.get(), file.filename().c_str());
    if (openFile.valid())
        restrictOwned(openFile.get(), S_IFREG);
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
    return parentFolder(written) == parentFolder(filePath) ? ErrorSuccess : writeProblemIn(written, bytes);
}

} // namespace quarvel::platform
