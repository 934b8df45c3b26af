#include "kestrane/linux/safe_delete.h"

#include "foundation/text/hex.h"
#include "kestrane/linux/mount_table.h"
#include "kestrane/linux/upper_layer.h"
#include "platform/linux/fd_posix.h"
#include "platform/random.h"
#include "platform/utf8.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::forEachEntry;
using quarvel::platform::openAt;

namespace {

const char* const logDomain = "Kestrane";

// The refusals said on this thread: a road's answer 50 that none explained
// came from a step the system or the file system does not support.
thread_local std::uint64_t refusalCount = 0;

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
// and its entries; a folder that is not on the mount of `home` is refused,
// the log naming the item walked, `itemPath`, and the folder's path.
FileOpCode enterFolder(const Fd& folder, const std::string& name, const ItemStatus& home, Level& level,
    const std::string& itemPath, const std::string& path)
{
    level.name = name;
    if (const Errno err = statusAt(folder.get(), "", level.status))
        return fileOpCode(err);
    if (!sameMount(level.status, home))
        return refuse(itemPath, "%s lies on another mount", path.c_str());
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
    // The path of an entry of the folder being walked, for the log.
    const auto pathOf = [&](const std::string& child) {
        std::string path = item.path;
        for (std::size_t i = 1; i < levels.size(); ++i)
            path += "/" + levels[i].name;
        return path + "/" + child;
    };
    Fd folder;
    if (const Errno err{openAt(heldFd, ".", O_RDONLY | O_DIRECTORY, folder)})
        return fileOpCode(err);
    if (const FileOpCode rc = enterFolder(folder, item.name, home, levels.back(), item.path, item.path))
        return rc;
    for (;;) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const std::string& child = level.entries[level.next++];
            ItemStatus status;
            if (const Errno err = statusAt(folder.get(), child.c_str(), status))
                return fileOpCode(err);
            if (!sameMount(status, home))
                return refuse(item.path, "%s lies on another mount", pathOf(child).c_str());
            if (S_ISDIR(status.mode)) {
                Level below;
                Fd opened;
                if (const Errno err{openAt(folder.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, opened)})
                    return fileOpCode(err);
                if (const FileOpCode rc = enterFolder(opened, child, home, below, item.path, pathOf(child)))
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

// 50 when the table shows a mount at or below the copy of the held folder,
// open as `heldFd` at `path` on the overlay `overlay`, in the overlay's upper
// layer (upper_layer.h). Where that layer is not reached, nothing is known
// of what is mounted there, and a delete through the overlay, which never
// reaches such a mount, goes on as `rm -rf` would; the log says so at the
// level info, unless `unseen` says it was told already.
FileOpCode upperLayerRefusal(const HeldItem& item, const std::vector<MountEntry>& table, const MountEntry& overlay,
    int heldFd, const std::string& path, EUnseen unseen)
{
    UpperCopy copy;
    std::string why;
    if (!findUpperCopy(table, overlay, heldFd, path, copy, why)) {
        if (unseen == EUnseen::Tell)
            g_log(logDomain, G_LOG_LEVEL_INFO,
                "%s lies on an overlay whose upper layer is not reached (%s): what is mounted on its copy there is "
                "not seen",
                item.path.c_str(), why.c_str());
        return {};
    }
    if (const MountEntry* mount = findMountBelow(table, copy.path, copy.mount))
        return refuse(item.path, "the mount at %s lies at or below its copy %s in the upper layer of its overlay",
            mount->mountPoint.c_str(), copy.path.c_str());
    return {};
}

// For the held folder, open as `heldFd`: 50 when the mount table shows a
// mount below it, 0 when it shows none. The table also tells of a mount that
// only another view of the folder's file system shows, or only the upper
// layer of the overlay it lies on, which no walk of the folder meets.
// `answered` is false when there is no table to ask. What it cannot see is
// logged as `unseen` says.
FileOpCode mountTableRefusal(const HeldItem& item, int heldFd, bool& answered, EUnseen unseen)
{
    std::string path;
    std::vector<MountEntry> table;
    int err = pathOfFolder(heldFd, path);
    if (!err)
        err = readMountTable(table);
    answered = err == 0;
    if (!answered) {
        if (unseen == EUnseen::Tell)
            g_log(logDomain, G_LOG_LEVEL_INFO,
                "%s: no mount table can be read (%s), so only the mounts a walk of it meets are seen",
                item.path.c_str(), std::strerror(err));
        return {};
    }
    if (const MountEntry* mount = findMountBelow(table, path, item.status.mount))
        return refuse(item.path, "the mount at %s lies below it", mount->mountPoint.c_str());
    const MountEntry* own = findMount(table, item.status.mount);
    return own && own->type == "overlay" ? upperLayerRefusal(item, table, *own, heldFd, path, unseen) : FileOpCode();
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
// `trashFd` under a random name: the Trash's owner alone writes there.
// Whatever keeps that folder from taking it (something other than a folder
// has its name, the user's own file or link, never followed; no free inode
// to make it; no right to write there; another file system mounted there),
// into the Trash folder itself, which the Trash neither lists nor empties
// either, by a rename, which needs no new inode but for a folder where the
// file system cannot refuse to replace in the rename (an empty folder holds
// the new name first). `placedPath` gets where it went; the error is that of
// the last rename tried.
Errno setAside(int fromFd, const std::string& from, const std::string& name, int trashFd, std::string& placedPath)
{
    if (trashFd < 0)
        return Errno(ENOENT);
    const auto moveInto = [&](const Fd& folder, const std::string& folderName) {
        std::string placedAs;
        if (const Errno err = renameToFreeName(fromFd, from, folder.get(), randomNameAttempts,
                [&](int) { return randomPutBackName(name); }, placedAs))
            return err;
        if (pathOfFolder(folder.get(), placedPath) != 0)
            placedPath = folderName;
        placedPath += "/" + placedAs;
        return Errno();
    };
    Fd aside;
    if ((::mkdirat(trashFd, setAsideFolder, 0700) == 0 || errno == EEXIST)
        && !openAt(trashFd, setAsideFolder, O_PATH | O_DIRECTORY | O_NOFOLLOW, aside)
        && !moveInto(aside, std::string("the Trash's folder ") + setAsideFolder))
        return {};
    Fd own;
    if (const Errno err{openAt(trashFd, ".", O_PATH | O_DIRECTORY, own)})
        return err;
    return moveInto(own, "the Trash folder");
}

} // namespace

FileOpCode refuse(const std::string& path, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    gchar* why = g_strdup_vprintf(format, arguments);
    va_end(arguments);
    g_log(logDomain, G_LOG_LEVEL_MESSAGE, "%s is refused: %s", path.c_str(), why);
    g_free(why);
    ++refusalCount;
    return refusedOtherMount;
}

std::uint64_t refusalsSaid()
{
    return refusalCount;
}

FileOpCode explained(const std::string& path, std::uint64_t said, FileOpCode answer)
{
    if (answer == refusedOtherMount && refusalCount == said)
        return refuse(path, "the system or the file system does not support a step of it");
    return answer;
}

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

Errno openWithStatus(int dirFd, const char* name, int flags, Fd& opened, ItemStatus& status)
{
    if (const Errno err{openAt(dirFd, name, flags, opened)})
        return err;
    return statusAt(opened.get(), "", status);
}

Errno openMountTop(int parentFd, const ItemStatus& place, Fd& top, std::size_t& levels)
{
    levels = 0;
    ItemStatus here;
    if (const Errno err = openWithStatus(parentFd, ".", O_PATH | O_DIRECTORY, top, here))
        return err;
    for (;;) {
        Fd up;
        ItemStatus above;
        if (const Errno err = openWithStatus(top.get(), "..", O_PATH | O_DIRECTORY, up, above))
            return err;
        if (!sameMount(above, place) || sameItem(above, here))
            return {};
        top = std::move(up);
        here = above;
        ++levels;
    }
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
    return sameMount(item.status, item.parentStatus) ? FileOpCode() : refuse(item.path, "it is a mount point");
}

FileOpCode refuseMountsBelow(const HeldItem& item, EUnseen unseen)
{
    Fd folder;
    if (const FileOpCode rc = openHeld(item, folder))
        return rc;
    bool answered = false;
    if (const FileOpCode rc = mountTableRefusal(item, folder.get(), answered, unseen); answered)
        return rc;
    // Without the table (no /proc) the tree itself answers.
    return walkTree(item, folder.get(), EWalk::CheckOnly);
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

namespace {

// The path of the name `name` of the open folder `folderFd`, for the log.
std::string pathIn(int folderFd, const std::string& name)
{
    std::string folder;
    if (pathOfFolder(folderFd, folder) != 0)
        folder = "the folder it was to go to";
    return folder + (folder == "/" ? "" : "/") + name;
}

// After a move of the held item to `to` of `toFd` that failed with `err`,
// what it left there that is no item to put back: a second link of what the
// item's name still holds (the move could not give the new name up, and no
// item loses its last name), the empty folder made for a folder, which goes
// again where it can, or what the look at it could not tell (`look`, else
// `moved` is what is there). True when so, and the log says what stays.
bool leftBehind(const HeldItem& item, int toFd, const std::string& to, Errno err, Errno look, const ItemStatus& moved)
{
    const std::string where = pathIn(toFd, to);
    if (look) {
        g_log(logDomain, G_LOG_LEVEL_WARNING, "%s could not be moved (%s); what is at %s could not be looked at (%s)",
            item.path.c_str(), std::strerror(err.value()), where.c_str(), std::strerror(look.value()));
        return true;
    }
    ItemStatus atName;
    if (!statusAt(item.parent.get(), item.name.c_str(), atName) && sameItem(atName, moved)) {
        g_log(logDomain, G_LOG_LEVEL_WARNING, "%s could not be moved (%s); a second link of it is left at %s",
            item.path.c_str(), std::strerror(err.value()), where.c_str());
        return true;
    }
    if (!S_ISDIR(item.status.mode) || !S_ISDIR(moved.mode) || sameItem(moved, item.status))
        return false;
    // A folder with anything in it is no folder the move made.
    if (::unlinkat(toFd, to.c_str(), AT_REMOVEDIR) == 0)
        return true;
    if (errno == ENOTEMPTY || errno == EEXIST)
        return false;
    g_log(logDomain, G_LOG_LEVEL_WARNING, "%s could not be moved (%s); the empty folder made for it is left at %s (%s)",
        item.path.c_str(), std::strerror(err.value()), where.c_str(), std::strerror(errno));
    return true;
}

} // namespace

SMove moveHeldItem(const HeldItem& item, int toFd, const std::string& to, int trashFd)
{
    const Errno err = renameNoReplace(item.parent.get(), item.name, toFd, to);
    if (err == EEXIST)
        return {EMoved::NameTaken, err};
    ItemStatus moved;
    const Errno look = statusAt(toFd, to.c_str(), moved);
    if (!err && !look && sameItem(moved, item.status))
        return {EMoved::Done, {}};
    if (look == ENOENT)
        return {EMoved::Failed, err ? err : look};
    if (err && leftBehind(item, toFd, to, err, look, moved))
        return {EMoved::Failed, err};
    // What the move took goes back: another item, the held item after a
    // step failed, or what a look could not tell after the move.
    std::string placedAs;
    putBack(toFd, to, item, trashFd, placedAs);
    ItemStatus left;
    const bool leftAtNewName = !statusAt(toFd, to.c_str(), left);
    if (err || look)
        return {EMoved::Failed, err ? err : look, leftAtNewName};
    return {EMoved::NotTheItem, {}, leftAtNewName};
}

namespace {

FileOpCode deleteHeldPath(const std::string& path)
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
    if (const FileOpCode rc = mountTableRefusal(item, folder.get(), answered, EUnseen::Tell))
        return rc;
    if (const FileOpCode rc = walkTree(item, folder.get(), EWalk::CheckOnly))
        return rc;
    return walkTree(item, folder.get(), EWalk::Remove);
}

} // namespace

FileOpCode deletePermanently(const std::string& path)
{
    const std::uint64_t said = refusalsSaid();
    return explained(path, said, deleteHeldPath(path));
}

} // namespace quarvel::shell::platform
