#include "kestrane/linux/trash.h"

#include "kestrane/linux/error_codes.h"
#include "kestrane/linux/mount_table.h"
#include "kestrane/linux/safe_delete.h"
#include "kestrane/linux/xdg_dirs.h"
#include "platform/app_data.h"
#include "platform/file.h"
#include "platform/linux/fd_posix.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::openAt;

namespace {

// How many names an item may try in the Trash.
constexpr int maxNameAttempts = 100000;
// Every name the item could take in the Trash is taken. Not 183 (already
// exists), which the caller reads as the file operation's DE_ERROR_MAX (0xB7).
constexpr FileOpCode noFreeName(quarvel::platform::ErrorFileExists);
const std::string infoExtension = ".trashinfo";

struct TrashFolders {
    Fd folder; // the Trash folder that holds files/ and info/
    Fd files;
    Fd info;
    // The place the item is recorded under: its absolute path in the home
    // Trash; in the Trash of another mount, its path from that mount's top
    // folder, so that the record holds wherever the volume is mounted next.
    std::string recordedPath;
};

// The folder `name` of `parentFd`, made when missing, opened not through a
// link.
Errno openSubfolder(int parentFd, const char* name, Fd& folder)
{
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST)
        return lastErrno();
    return Errno(openAt(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW, folder));
}

// Like openSubfolder; the folder must belong to this user, as a Trash on a
// volume that others write to must.
Errno openOwnFolder(int parentFd, const char* name, Fd& folder)
{
    if (const Errno err = openSubfolder(parentFd, name, folder))
        return err;
    ItemStatus status;
    if (const Errno err = statusAt(folder.get(), "", status))
        return err;
    return status.owner == ::getuid() ? Errno() : Errno(EPERM);
}

// files/ and info/ of the Trash folder `trashFd`; its files/ must lie on the
// mount and file system of the folder `place`, where a rename can reach it.
Errno openTrashParts(int trashFd, const ItemStatus& place, TrashFolders& trash)
{
    if (const Errno err{openAt(trashFd, ".", O_PATH | O_DIRECTORY, trash.folder)})
        return err;
    if (const Errno err = openSubfolder(trashFd, "files", trash.files))
        return err;
    if (const Errno err = openSubfolder(trashFd, "info", trash.info))
        return err;
    ItemStatus files;
    if (const Errno err = statusAt(trash.files.get(), "", files))
        return err;
    return sameMount(files, place) ? Errno() : Errno(EXDEV);
}

// The home Trash folder. A user who keeps it elsewhere links it in: a link
// at its name is followed when the link and the folder it leads to are the
// user's own. Links inside it are never followed (openTrashParts).
Errno openHomeTrashFolder(int dataFd, Fd& home)
{
    ItemStatus link;
    if (statusAt(dataFd, "Trash", link) || !S_ISLNK(link.mode))
        return openSubfolder(dataFd, "Trash", home);
    if (link.owner != ::getuid())
        return Errno(EPERM);
    ItemStatus target;
    if (const Errno err = openWithStatus(dataFd, "Trash", O_PATH | O_DIRECTORY, home, target))
        return err;
    return target.owner == ::getuid() ? Errno() : Errno(EPERM);
}

Errno openHomeTrash(const std::string& data, const HeldItem& item, TrashFolders& trash)
{
    if (const Errno err{makeFolders(data)})
        return err;
    Fd dataFolder;
    if (const Errno err{openAt(AT_FDCWD, data.c_str(), O_PATH | O_DIRECTORY, dataFolder)})
        return err;
    Fd home;
    if (const Errno err = openHomeTrashFolder(dataFolder.get(), home))
        return err;
    trash.recordedPath = item.path;
    return openTrashParts(home.get(), item.parentStatus, trash);
}

// The last `count` parts of the clean absolute path `path`.
std::string lastParts(const std::string& path, std::size_t count)
{
    std::size_t start = path.size();
    while (count-- > 0 && start > 0)
        start = path.rfind('/', start - 1);
    return path.substr(start + 1);
}

Errno openVolumeTrash(const HeldItem& item, TrashFolders& trash)
{
    Fd top;
    std::size_t levels = 0;
    if (const Errno err = openMountTop(item.parent.get(), item.parentStatus, top, levels))
        return err;
    // The item's folder is `levels` below the top, so the item's path from
    // the top is that many parts of its path and its name.
    trash.recordedPath = lastParts(item.path, levels + 1);
    const std::string uid = std::to_string(::getuid());
    // A Trash the administrator shares: a real folder (never a link) with the
    // sticky bit, holding a folder per user. Anything else there is passed
    // over.
    Fd shared;
    ItemStatus sharedStatus;
    if (!openWithStatus(top.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW, shared, sharedStatus)
        && (sharedStatus.mode & S_ISVTX)) {
        Fd mine;
        if (!openOwnFolder(shared.get(), uid.c_str(), mine) && !openTrashParts(mine.get(), item.parentStatus, trash))
            return {};
    }
    Fd mine;
    if (const Errno err = openOwnFolder(top.get(), (".Trash-" + uid).c_str(), mine))
        return err;
    return openTrashParts(mine.get(), item.parentStatus, trash);
}

// The status of what `path` names or, where it is missing, of the nearest
// folder above it that exists: where the missing folders would be made. Links
// are followed, as the making follows them.
Errno nearestExisting(std::string path, ItemStatus& status)
{
    for (;;) {
        Fd found;
        const Errno err{openAt(AT_FDCWD, path.c_str(), O_PATH, found)};
        if (!err)
            return statusAt(found.get(), "", status);
        const std::size_t slash = path.rfind('/');
        if ((err != ENOENT && err != ENOTDIR) || slash == std::string::npos || path == "/")
            return err;
        path.resize(slash == 0 ? 1 : slash);
    }
}

// The Trash that takes `item`, chosen before anything is made, as the
// freedesktop rules choose it: the home Trash for an item on the mount where
// the home Trash is (or would be made), else the Trash at the top of the
// item's own mount. An item on another mount is never refused because the
// home Trash cannot be made (a read-only or full data folder). The item's
// folder tells its mount and file system: a rename takes the item from there.
Errno openTrashFor(const HeldItem& item, TrashFolders& trash)
{
    const std::string data = quarvel::platform::userDataDir();
    if (data.empty())
        return Errno(ENOENT);
    ItemStatus home;
    if (const Errno err = nearestExisting(data + "/Trash", home))
        return err;
    if (!sameMount(home, item.parentStatus))
        return openVolumeTrash(item, trash);
    // A home Trash whose parts lie on another mount than its folder cannot
    // take the item by a rename either.
    const Errno err = openHomeTrash(data, item, trash);
    return err == EXDEV ? openVolumeTrash(item, trash) : err;
}

std::string infoText(const std::string& path)
{
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(g_uri_escape_string(path.c_str(), "/", FALSE), &g_free);
    const std::string location = escaped.get();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + location + "\nDeletionDate=" + date + "\n";
}

// The name in the Trash: the item's, with ".N" from the second attempt on,
// short enough that the information file's name fits the system's limit of
// NAME_MAX bytes.
std::string trashName(const std::string& name, int attempt)
{
    const std::string suffix = attempt == 1 ? std::string() : "." + std::to_string(attempt);
    return nameWithSuffix(name, suffix, NAME_MAX - infoExtension.size());
}

// The folder that lies in the Trash as `name`, checked for mounts below it
// once more: the check before the move read the folder's path, which a
// writer of the folder it came from can change while the mount table is
// read; in the Trash no one else can. A folder with a mount below goes back
// where it came from, or, where no name can be had there, out of files/
// (putBack). What the check could not see, the check before the move said.
FileOpCode recheckInTrash(const TrashFolders& trash, const std::string& name, const HeldItem& item)
{
    HeldItem moved;
    moved.name = name;
    moved.status = item.status;
    moved.path = item.path;
    FileOpCode rc = fileOpCode(Errno(openAt(trash.files.get(), ".", O_PATH | O_DIRECTORY, moved.parent)));
    if (!rc)
        rc = refuseMountsBelow(moved, EUnseen::AlreadyTold);
    if (rc) {
        std::string placedAs;
        putBack(trash.files.get(), name, item, trash.folder.get(), placedAs);
    }
    return rc;
}

// The refusal of an item that the system will not rename into the Trash
// (EXDEV, the Trash being on its mount and file system): on an overlay
// without redirect_dir (the kernel's default) a folder that its lower layer
// holds, which `gio trash` cannot move either.
FileOpCode refuseUnmovable(const TrashFolders& trash, const HeldItem& item)
{
    std::string where;
    if (pathOfFolder(trash.folder.get(), where) != 0)
        where = "of its mount";
    struct statfs fileSystem {};
    const bool onOverlay = S_ISDIR(item.status.mode) && ::fstatfs(item.parent.get(), &fileSystem) == 0
        && fileSystem.f_type == OVERLAYFS_SUPER_MAGIC;
    return refuse(item.path, "the system will not move it into the Trash %s (%s)%s", where.c_str(),
        std::strerror(EXDEV),
        onOverlay ? ": an overlay without redirect_dir moves no folder that its lower layer holds" : "");
}

// The information file first, made exclusively, claims the name (against
// other Trash users, also where the file system cannot rename without
// replacing); the item follows under it.
FileOpCode placeInTrash(const TrashFolders& trash, const HeldItem& item)
{
    const std::string info = infoText(trash.recordedPath);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const std::string name = trashName(item.name, attempt);
        const std::string infoName = name + infoExtension;
        Fd infoFile;
        if (const Errno err{
                openAt(trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, infoFile, 0600)}) {
            if (err == EEXIST)
                continue;
            return fileOpCode(err);
        }
        // An item in the Trash without its whole record could not be restored.
        FileOpCode written = fileOpCode(Errno(quarvel::platform::writeAll(infoFile.get(), info.data(), info.size())));
        if (const Errno closed(infoFile.close()); !written && closed)
            written = fileOpCode(closed);
        if (written) {
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            return written;
        }
        const SMove move = moveHeldItem(item, trash.files.get(), name, trash.folder.get());
        if (move.moved == EMoved::NameTaken) {
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            continue;
        }
        FileOpCode rc;
        bool stays = move.leftAtNewName;
        if (move.moved == EMoved::Done) {
            if (!S_ISDIR(item.status.mode))
                return {};
            rc = recheckInTrash(trash, name, item);
            if (!rc)
                return {};
            ItemStatus left;
            stays = !statusAt(trash.files.get(), name.c_str(), left);
        } else if (move.moved == EMoved::NotTheItem) {
            rc = refusedInvalid;
        } else {
            rc = move.error == EXDEV ? refuseUnmovable(trash, item) : fileOpCode(move.error);
        }
        // What was moved in went back out, beside its old name or out of
        // files/; only what no rename could take out of files/ stays there,
        // with its information file, so that it can be restored.
        if (!stays)
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
        return rc;
    }
    return noFreeName;
}

} // namespace

namespace {

FileOpCode moveHeldPathToTrash(const std::string& path)
{
    HeldItem item;
    if (const FileOpCode rc = holdItem(path, item))
        return rc;
    // Emptying the Trash would delete what is mounted below a folder in it,
    // so such a folder is refused as the permanent delete refuses it, before
    // anything moves (and once more when it lies in the Trash).
    if (S_ISDIR(item.status.mode))
        if (const FileOpCode rc = refuseMountsBelow(item))
            return rc;
    TrashFolders trash;
    if (const Errno err = openTrashFor(item, trash))
        // A full disk says so: space freed there lets the Trash take the item.
        return err == ENOSPC || err == EDQUOT
            ? fileOpCode(err)
            : refuse(item.path, "no Trash can take it (%s)", std::strerror(err.value()));
    return placeInTrash(trash, item);
}

} // namespace

FileOpCode moveToTrash(const std::string& path)
{
    const std::uint64_t said = refusalsSaid();
    return explained(path, said, moveHeldPathToTrash(path));
}

} // namespace quarvel::shell::platform
