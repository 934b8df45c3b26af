#include "kestrane/linux/safe_delete.h"

#include "platform/errors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

namespace {

constexpr int refusedOtherMount = static_cast<int>(quarvel::platform::ErrorNotSupported);

// A folder opened for reading its entries; the stream owns the descriptor.
class FolderStream {
public:
    FolderStream() = default;
    ~FolderStream()
    {
        if (dir_)
            ::closedir(dir_);
    }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    // Opens the folder `name` of `parentFd` without following a link; a
    // folder that is not on the mount of `home` is refused.
    int open(int parentFd, const std::string& name, const ItemStatus& home)
    {
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return win32(errno);
        ItemStatus opened;
        int rc = statusAt(fd, "", opened);
        if (rc != 0)
            rc = win32(rc);
        else if (!sameMount(opened, home))
            rc = refusedOtherMount;
        else if (!(dir_ = ::fdopendir(fd)))
            rc = win32(errno);
        if (rc != 0)
            ::close(fd);
        return rc;
    }

    int fd() const { return ::dirfd(dir_); }

    // Calls `visit` with each entry's name but "." and ".."; stops at the
    // first result that is not 0 and gives it back.
    template <typename Visit>
    int forEach(Visit visit)
    {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir_);
            if (!entry)
                return errno ? win32(errno) : 0;
            const std::string child = entry->d_name;
            if (child == "." || child == "..")
                continue;
            if (const int rc = visit(child))
                return rc;
        }
    }

private:
    DIR* dir_ = nullptr;
};

// The folder that holds the item, opened without following links, the
// item's name and its path in one form; 0 or the file operation's number.
int openParent(const std::string& path, Fd& parent, std::string& name, std::string& cleanPath)
{
    if (path.empty() || path[0] != '/')
        return deleteRefusedInvalid;
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return deleteRefusedInvalid;
        if (!part.empty()) {
            parts.push_back(part);
            cleanPath += "/" + part;
        }
        start = end + 1;
    }
    if (parts.empty())
        return deleteRefusedRoot;
    parent.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return win32(errno);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(parent.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A missing folder on the way, or one that is a link or no folder,
        // makes the path invalid, as the Windows file operation says of a
        // path whose folder is missing.
        if (next < 0)
            return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? deleteRefusedInvalid : win32(errno);
        parent.reset(next);
    }
    name = parts.back();
    return 0;
}

// Walks the folder `name` of `parentFd` and everything below it, refusing
// whatever lies on another mount than `home`; with `remove` it deletes each
// entry it has checked, and the folder last. A walk without `remove` first
// lets nothing be deleted of a tree that would be refused halfway.
int walkTree(int parentFd, const std::string& name, const ItemStatus& home, bool remove)
{
    FolderStream folder;
    int rc = folder.open(parentFd, name, home);
    if (rc == 0)
        rc = folder.forEach([&](const std::string& child) {
            ItemStatus status;
            if (const int err = statusAt(folder.fd(), child.c_str(), status))
                return win32(err);
            if (!sameMount(status, home))
                return refusedOtherMount;
            if (S_ISDIR(status.mode))
                return walkTree(folder.fd(), child, home, remove);
            return remove && ::unlinkat(folder.fd(), child.c_str(), 0) != 0 ? win32(errno) : 0;
        });
    if (rc == 0 && remove && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
        rc = win32(errno);
    return rc;
}

} // namespace

void Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int win32(int err)
{
    return static_cast<int>(quarvel::platform::errnoToWin32(err));
}

int statusAt(int dirFd, const char* name, ItemStatus& status)
{
    const int emptyPath = *name ? 0 : AT_EMPTY_PATH;
    struct statx sx {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPath,
            STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_MNT_ID, &sx)
        != 0)
        return errno;
    status.mode = sx.stx_mode;
    status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    status.inode = sx.stx_ino;
    status.owner = sx.stx_uid;
    if (sx.stx_mask & STATX_MNT_ID) {
        status.mount = sx.stx_mnt_id;
        return 0;
    }
    // Kernels before 5.8 name the mount only along with a file handle; the
    // empty handle is too small, yet the mount id comes back all the same.
    struct file_handle probe {};
    int mountId = 0;
    if (::name_to_handle_at(dirFd, name, &probe, &mountId, emptyPath) != 0 && errno != EOVERFLOW)
        return errno;
    status.mount = static_cast<std::uint64_t>(mountId);
    return 0;
}

int holdItem(const std::string& path, HeldItem& item)
{
    if (const int rc = openParent(path, item.parent, item.name, item.path))
        return rc;
    ItemStatus folder;
    if (const int err = statusAt(item.parent.get(), "", folder))
        return win32(err);
    if (const int err = statusAt(item.parent.get(), item.name.c_str(), item.status))
        return win32(err);
    return sameMount(item.status, folder) ? 0 : refusedOtherMount;
}

int deletePermanently(const std::string& path)
{
    HeldItem item;
    if (const int rc = holdItem(path, item))
        return rc;
    if (!S_ISDIR(item.status.mode))
        return ::unlinkat(item.parent.get(), item.name.c_str(), 0) == 0 ? 0 : win32(errno);
    if (const int rc = walkTree(item.parent.get(), item.name, item.status, false))
        return rc;
    return walkTree(item.parent.get(), item.name, item.status, true);
}

} // namespace quarvel::shell::platform
