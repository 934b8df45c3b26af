#include "kestrane/linux/safe_delete.h"

#include "platform/errors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

namespace {

int win32(int err)
{
    return static_cast<int>(quarvel::platform::errnoToWin32(err));
}

class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The folder that holds the item, opened without following links, the item's
// name and its own status; 0 or the file operation's number.
int openParent(const std::string& path, Fd& parent, std::string& name, struct stat& item)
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
        if (!part.empty())
            parts.push_back(part);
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
    if (::fstatat(parent.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return win32(errno);
    return 0;
}

int removeTree(int parentFd, const std::string& name)
{
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return win32(errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return win32(err);
    }
    int rc = 0;
    while (rc == 0) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno)
                rc = win32(errno);
            break;
        }
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            rc = win32(errno);
        else if (S_ISDIR(st.st_mode))
            rc = removeTree(fd, child);
        else if (::unlinkat(fd, child.c_str(), 0) != 0)
            rc = win32(errno);
    }
    ::closedir(dir);
    if (rc == 0 && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
        rc = win32(errno);
    return rc;
}

} // namespace

int checkDeletable(const std::string& path)
{
    Fd parent;
    std::string name;
    struct stat item {};
    return openParent(path, parent, name, item);
}

int deletePermanently(const std::string& path)
{
    Fd parent;
    std::string name;
    struct stat item {};
    if (const int rc = openParent(path, parent, name, item))
        return rc;
    if (S_ISDIR(item.st_mode))
        return removeTree(parent.get(), name);
    return ::unlinkat(parent.get(), name.c_str(), 0) == 0 ? 0 : win32(errno);
}

} // namespace quarvel::shell::platform
