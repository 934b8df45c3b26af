#include "kestrane/linux/safe_delete.h"

#include "foundation/text/hex.h"
#include "kestrane/linux/mount_table.h"
#include "platform/linux/fd_posix.h"
#include "platform/random.h"
#include "platform/utf8.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::forEachEntry;
using quarvel::platform::openAt;

namespace {

const char* const logDomain = "Kestrane";

// The names in the open folder `fd` but "." and "..".
Errno listNames(int fd, std::vector<std::string>& names)
{
    return Errno(forEachEntry(fd, [&](const dirent& entry) { names.emplace_back(entry.d_name); }));
}

// A folder of the walk: what it was when it was entered, and its entries.
struct Level {
    std::string name; // in the folder above
    ItemStatus status;
    std::vector<std::string> entries;
    std::size_t next = 0;
};

// Reads what the open folder `folder`, named `name` in the folder above, is
// and its entries; a folder that is not on the mount of `home` is refused.
FileOpCode enterFolder(const Fd& folder, const std::string& name, const ItemStatus& home, Level& level)
{
    level.name = name;
    if (const Errno err = statusAt(folder.get(), "", level.status))
        return fileOpCode(err);
    if (!sameMount(level.status, home))
        return refusedOtherMount;
    return fileOpCode(listNames(folder.get(), level.entries));
}

// The folder that holds the item, opened without following links, the
// item's name and its path in one form.
FileOpCode openParent(const std::string& path, Fd& parent, std::string& name, std::string& cleanPath)
{
    if (path.empty() || path[0] != '/')
        return refusedInvalid;
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return refusedInvalid;
        if (!part.empty()) {
            parts.push_back(part);
            cleanPath += "/" + part;
        }
        start = end + 1;
    }
    if (parts.empty())
        return refusedRoot;
    if (const Errno err{openAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY, parent)})
        return fileOpCode(err);
    // Each folder on the way is opened into `parent` from the one it holds,
    // which closes once the next is open.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // A missing folder on the way, or one that is a link or no folder,
        // makes the path invalid, as the Windows file operation says of a
        // path whose folder is missing.
        if (const Errno err{openAt(parent.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, parent)})
            return err == ENOENT || err == ENOTDIR || err == ELOOP ? refusedInvalid : fileOpCode(err);
    }
    name = parts.back();
    return {};
}

// What a walk of a tree does besides checking it.
enum class EWalk { CheckOnly, Remove };

// Opens the held item itself, checked to be the item that was held: its name
// may have been given to another item since (0x7C for another item).
FileOpCode openHeld(const HeldItem& item, Fd& opened)
{
    if (const Errno err{openAt(item.parent.get(), item.name.c_str(), O_PATH | O_NOFOLLOW, opened)})
        return fileOpCode(err);
    ItemStatus status;
    if (const Errno err = statusAt(opened.get(), "", status))
        return fileOpCode(err);
    return sameItem(status, item.status) ? FileOpCode() : refusedInvalid;
}

// Walks the held folder, open as `heldFd` (openHeld), and everything below
// it, refusing whatever lies on another mount than the folder; a walk that
// removes deletes each entry it has checked, and each folder once it is
// empty. A walk that only checks first lets nothing be deleted of a tree that
// would be refused halfway.
//
// Only the folder being walked is open, whatever the depth: the way back up
// goes through "..", which must lead to the very folder that was entered on
// the way down. When the folder was moved meanwhile it leads elsewhere, and
// the walk stops there, so it never works on a folder outside the tree.
FileOpCode walkTree(const HeldItem& item, int heldFd, EWalk walk)
{
    const ItemStatus& home = item.status;
    std::vector<Level> levels(1);
    Fd folder;
    if (const Errno err{openAt(heldFd, ".", O_RDONLY | O_DIRECTORY, folder)})
        return fileOpCode(err);
    if (const FileOpCode rc = enterFolder(folder, item.name, home, levels.back()))
        return rc;
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const std::string& child = level.entries[level.next++];
            ItemStatus status;
            if (const Errno err = statusAt(folder.get(), child.c_str(), status))
                return fileOpCode(err);
            if (!sameMount(status, home))
                return refusedOtherMount;
            if (S_ISDIR(status.mode)) {
                Level below;
                Fd opened;
                if (const Errno err{openAt(folder.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, opened)})
                    return fileOpCode(err);
                if (const FileOpCode rc = enterFolder(opened, child, home, below))
                    return rc;
                folder = std::move(opened);
                levels.push_back(std::move(below));
            } else if (walk == EWalk::Remove && ::unlinkat(folder.get(), child.c_str(), 0) != 0) {
                return fileOpCode(lastErrno());
            }
            continue;
        }
        const std::string done = std::move(level.name);
        levels.pop_back();
        if (levels.empty()) {
            if (walk == EWalk::Remove && ::unlinkat(item.parent.get(), done.c_str(), AT_REMOVEDIR) != 0)
                return fileOpCode(lastErrno());
            return {};
        }
        Fd up;
        if (const Errno err{openAt(folder.get(), "..", O_RDONLY | O_DIRECTORY, up)})
            return fileOpCode(err);
        ItemStatus above;
        if (const Errno err = statusAt(up.get(), "", above))
            return fileOpCode(err);
        if (!sameItem(above, levels.back().status))
            return refusedInvalid;
        folder = std::move(up);
        if (walk == EWalk::Remove && ::unlinkat(folder.get(), done.c_str(), AT_REMOVEDIR) != 0)
            return fileOpCode(lastErrno());
    }
}

// An overlay keeps a copy of its folder in its upper layer wherever the
// folder holds anything of its own, and a rename or a delete on the overlay
// moves or empties that copy, with whatever is mounted below it there, which
// the overlay does not show. 50 when the table shows a mount at or below the
// place of `folder`, seen through `overlay`, in that layer, or when that place
// cannot be told (no upper layer named, or nothing found under its name here):
// then nothing is known of the mounts there.
FileOpCode upperLayerRefusal(const std::vector<MountEntry>& table, const MountEntry& overlay, const std::string& folder)
{
    std::string upper, place, upperPath;
    Fd layer;
    ItemStatus layerStatus;
    if (!overlayUpperLayer(overlay, upper) || !placeInFileSystem(overlay, folder, place)
        || openAt(AT_FDCWD, upper.c_str(), O_PATH | O_DIRECTORY, layer) != 0 || statusAt(layer.get(), "", layerStatus)
        || pathOfFolder(layer.get(), upperPath) != 0) {
        g_log(logDomain, G_LOG_LEVEL_MESSAGE,
            "%s lies on an overlay whose upper layer is not named or not found here, so what is mounted there "
            "cannot be told",
            folder.c_str());
        return refusedOtherMount;
    }
    const std::string copy = place == "/" ? upperPath : upperPath == "/" ? place : upperPath + place;
    return hasMountBelow(table, copy, layerStatus.mount) ? refusedOtherMount : FileOpCode();
}

// For the held folder, open as `heldFd`: 50 when the mount table shows a
// mount below it, 0 when it shows none. The table also tells of a mount that
// only another view of the folder's file system shows, or only the upper
// layer of the overlay it lies on, which no walk of the folder meets.
// `answered` is false when there is no table to ask; a folder on an overlay
// is refused then, as only the table names the upper layer.
FileOpCode mountTableRefusal(const HeldItem& item, int heldFd, bool& answered)
{
    std::string path;
    std::vector<MountEntry> table;
    answered = pathOfFolder(heldFd, path) == 0 && readMountTable(table) == 0;
    if (!answered) {
        struct statfs fileSystem {};
        answered = ::fstatfs(heldFd, &fileSystem) == 0 && fileSystem.f_type == OVERLAYFS_SUPER_MAGIC;
        return answered ? refusedOtherMount : FileOpCode();
    }
    if (hasMountBelow(table, path, item.status.mount))
        return refusedOtherMount;
    const MountEntry* own = findMount(table, item.status.mount);
    return own && own->type == "overlay" ? upperLayerRefusal(table, *own, path) : FileOpCode();
}

// How many random names a put-back or a setting aside tries: two drawn alike
// are as good as impossible, so more than one only guards against a folder
// that refuses a name for some other reason.
constexpr int randomNameAttempts = 4;

// `name` with ".put-back." and 16 hexadecimal digits from the system's random
// source, which no one can guess in advance; empty when the source gives
// nothing.
std::string randomPutBackName(const std::string& name)
{
    unsigned char bytes[8];
    if (quarvel::platform::randomBytes(bytes, sizeof bytes))
        return {};
    return nameWithSuffix(name, ".put-back." + util::toHex(bytes, sizeof bytes), NAME_MAX);
}

// The name a put-back tries beside the item's after `attempt` names failed.
std::string putBackName(const std::string& name, int attempt)
{
    if (attempt > sequentialPutBackNames)
        return randomPutBackName(name);
    return nameWithSuffix(name, attempt == 1 ? ".put-back" : ".put-back." + std::to_string(attempt), NAME_MAX);
}

// Renames `from` of `fromFd` to the names `nameAt(1)`, `nameAt(2)`, ... of
// `toFd` until one is free, at most `attempts` times; `placedAs` gets the
// last name tried.
template <typename NameAt>
Errno renameToFreeName(int fromFd, const std::string& from, int toFd, int attempts, NameAt&& nameAt,
    std::string& placedAs)
{
    Errno err(EEXIST);
    for (int attempt = 1; err == EEXIST && attempt <= attempts; ++attempt) {
        placedAs = nameAt(attempt);
        err = placedAs.empty() ? Errno(EIO) : renameNoReplace(fromFd, from, toFd, placedAs);
    }
    return err;
}

// Moves `from` of `fromFd` into the folder setAsideFolder of the Trash folder
// `trashFd` under a random name: the Trash's owner alone writes there. Where
// something other than a folder has that name (the user's own file or link,
// never followed), into the Trash folder itself, which the Trash neither lists
// nor empties either. `placedPath` gets where it went.
Errno setAside(int fromFd, const std::string& from, const std::string& name, int trashFd, std::string& placedPath)
{
    if (trashFd < 0)
        return Errno(ENOENT);
    if (::mkdirat(trashFd, setAsideFolder, 0700) != 0 && errno != EEXIST)
        return lastErrno();
    Fd aside;
    std::string asideName = std::string("the Trash's folder ") + setAsideFolder;
    if (const Errno err{openAt(trashFd, setAsideFolder, O_PATH | O_DIRECTORY | O_NOFOLLOW, aside)}) {
        if (err != ENOTDIR)
            return err;
        if (const Errno own{openAt(trashFd, ".", O_PATH | O_DIRECTORY, aside)})
            return own;
        asideName = "the Trash folder";
    }
    std::string placedAs;
    if (const Errno err = renameToFreeName(fromFd, from, aside.get(), randomNameAttempts,
            [&](int) { return randomPutBackName(name); }, placedAs))
        return err;
    if (pathOfFolder(aside.get(), placedPath) != 0)
        placedPath = asideName;
    placedPath += "/" + placedAs;
    return {};
}

} // namespace

Errno statusAt(int dirFd, const char* name, ItemStatus& status)
{
    const int emptyPath = *name ? 0 : AT_EMPTY_PATH;
    struct statx sx {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPath,
            STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_MNT_ID, &sx)
        != 0)
        return lastErrno();
    status.mode = sx.stx_mode;
    status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    status.inode = sx.stx_ino;
    status.owner = sx.stx_uid;
    if (sx.stx_mask & STATX_MNT_ID) {
        status.mount = sx.stx_mnt_id;
        return {};
    }
    // Kernels before 5.8 name the mount only along with a file handle; the
    // empty handle is too small, yet the mount id comes back all the same.
    struct file_handle probe {};
    int mountId = 0;
    if (::name_to_handle_at(dirFd, name, &probe, &mountId, emptyPath) != 0 && errno != EOVERFLOW)
        return lastErrno();
    status.mount = static_cast<std::uint64_t>(mountId);
    return {};
}

FileOpCode holdItem(const std::string& path, HeldItem& item)
{
    if (const FileOpCode rc = openParent(path, item.parent, item.name, item.path))
        return rc;
    if (const Errno err = statusAt(item.parent.get(), "", item.parentStatus))
        return fileOpCode(err);
    if (const Errno err{openAt(item.parent.get(), item.name.c_str(), O_PATH | O_NOFOLLOW, item.self)})
        return fileOpCode(err);
    if (const Errno err = statusAt(item.self.get(), "", item.status))
        return fileOpCode(err);
    return sameMount(item.status, item.parentStatus) ? FileOpCode() : refusedOtherMount;
}

FileOpCode refuseMountsBelow(const HeldItem& item)
{
    Fd folder;
    if (const FileOpCode rc = openHeld(item, folder))
        return rc;
    bool answered = false;
    if (const FileOpCode rc = mountTableRefusal(item, folder.get(), answered); answered)
        return rc;
    // Without the table (no /proc) the tree itself answers.
    return walkTree(item, folder.get(), EWalk::CheckOnly);
}

Errno renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return lastErrno();
    // A file system without that flag: the name is looked at first, which
    // leaves only a writer racing for it the chance to be replaced.
    struct stat existing {};
    if (::fstatat(toFd, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return Errno(EEXIST);
    return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0 ? Errno() : lastErrno();
}

std::string nameWithSuffix(const std::string& name, const std::string& suffix, std::size_t limit)
{
    namespace utf8 = quarvel::platform::utf8;
    const std::size_t room = limit > suffix.size() ? limit - suffix.size() : 0;
    std::size_t end = 0;
    while (end < name.size()) {
        const utf8::SSequence sequence = utf8::decode(name.data() + end, name.size() - end);
        const std::size_t next = end + (sequence.status == utf8::EStatus::Valid ? sequence.length : 1);
        if (next > room)
            break;
        end = next;
    }
    return name.substr(0, end) + suffix;
}

Errno putBack(int fromFd, const std::string& from, const HeldItem& item, int trashFd, std::string& placedAs)
{
    placedAs = item.name;
    Errno err = renameNoReplace(fromFd, from, item.parent.get(), placedAs);
    if (err == EEXIST)
        err = renameToFreeName(fromFd, from, item.parent.get(), sequentialPutBackNames + randomNameAttempts,
            [&](int attempt) { return putBackName(item.name, attempt); }, placedAs);
    // The caller's answer names the item's path only, which holds another
    // item now or none: where this one went must be said somewhere. The
    // folder may have moved since its path was given.
    if (!err) {
        if (placedAs == item.name)
            return err;
        std::string folder;
        if (pathOfFolder(item.parent.get(), folder) != 0)
            folder = item.path.substr(0, item.path.rfind('/'));
        g_log(logDomain, G_LOG_LEVEL_MESSAGE,
            "%s could not go back to its name, which another item took meanwhile; it is now %s%s%s",
            item.path.c_str(), folder.c_str(), folder == "/" ? "" : "/", placedAs.c_str());
        return err;
    }
    std::string asidePath;
    if (const Errno aside = setAside(fromFd, from, item.name, trashFd, asidePath)) {
        std::string fromPath;
        if (pathOfFolder(fromFd, fromPath) != 0)
            fromPath = "the folder it was moved to";
        g_log(logDomain, G_LOG_LEVEL_WARNING,
            "%s could not go back to its folder (%s) nor be set aside (%s); it is still %s/%s", item.path.c_str(),
            std::strerror(err.value()), std::strerror(aside.value()), fromPath.c_str(), from.c_str());
        return err;
    }
    g_log(logDomain, G_LOG_LEVEL_WARNING,
        "%s could not go back to its folder (%s); it is now %s, which the Trash neither lists nor empties",
        item.path.c_str(), std::strerror(err.value()), asidePath.c_str());
    return err;
}

Errno moveHeldItem(const HeldItem& item, int toFd, const std::string& to, int trashFd)
{
    if (const Errno err = renameNoReplace(item.parent.get(), item.name, toFd, to))
        return err;
    ItemStatus moved;
    if (!statusAt(toFd, to.c_str(), moved) && sameItem(moved, item.status))
        return {};
    std::string placedAs;
    putBack(toFd, to, item, trashFd, placedAs);
    return Errno(ESTALE);
}

FileOpCode deletePermanently(const std::string& path)
{
    HeldItem item;
    if (const FileOpCode rc = holdItem(path, item))
        return rc;
    if (!S_ISDIR(item.status.mode))
        return ::unlinkat(item.parent.get(), item.name.c_str(), 0) == 0 ? FileOpCode() : fileOpCode(lastErrno());
    Fd folder;
    if (const FileOpCode rc = openHeld(item, folder))
        return rc;
    bool answered = false;
    if (const FileOpCode rc = mountTableRefusal(item, folder.get(), answered))
        return rc;
    if (const FileOpCode rc = walkTree(item, folder.get(), EWalk::CheckOnly))
        return rc;
    return walkTree(item, folder.get(), EWalk::Remove);
}

} // namespace quarvel::shell::platform
