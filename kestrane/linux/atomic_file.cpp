#include "kestrane/linux/atomic_file.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::shell::platform {

std::uint32_t writeFileAtomically(const std::string& path, const std::string& content, unsigned mode)
{
    const std::string temporary = path + ".kestrane-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return quarvel::platform::errnoToWin32ForPath(errno, path);
    std::size_t done = 0;
    int err = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!err && ::fchmod(fd, mode) != 0)
        err = errno;
    // Without the flush a crash after the rename could leave an empty file
    // where the old one was.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temporary.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return quarvel::platform::errnoToWin32(err);
    }
    return 0;
}

} // namespace quarvel::shell::platform
