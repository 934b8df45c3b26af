#include "kestrane/linux/atomic_file.h"

#include "platform/errors.h"
#include "platform/fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::forEachEntry;

namespace {

const char temporarySuffix[] = ".kestrane-new-XXXXXX";

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only lasting once the folder that holds the new name is on
// the disk too.
int flushFolder(const std::string& folder)
{
    const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    return ::fsync(fd.get()) != 0 ? errno : 0;
}

} // namespace

int writeAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::uint32_t writeFileAtomically(const std::string& path, const std::string& content, unsigned mode)
{
    std::string temporary = path + temporarySuffix;
    Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return quarvel::platform::errnoToWin32ForPath(errno, path);
    int err = writeAll(fd.get(), content);
    if (!err && ::fchmod(fd.get(), mode) != 0)
        err = errno;
    // Without the flush a crash after the rename could leave an empty file
    // where the old one was.
    if (!err && ::fsync(fd.get()) != 0)
        err = errno;
    if (const int closed = fd.close(); !err)
        err = closed;
    if (!err && ::rename(temporary.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return quarvel::platform::errnoToWin32(err);
    }
    if ((err = flushFolder(folderOf(path))) != 0)
        return quarvel::platform::errnoToWin32(err);
    return 0;
}

std::string temporaryTarget(const std::string& name)
{
    const std::size_t suffix = sizeof temporarySuffix - 1;
    const std::size_t stem = suffix - 6; // without the XXXXXX that mkostemp fills
    if (name.size() <= suffix || name.compare(name.size() - suffix, stem, temporarySuffix, stem) != 0)
        return {};
    return name.substr(0, name.size() - suffix);
}

void removeLeftoverTemporaries(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const Fd folder(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return;
    forEachEntry(folder.get(), [&](const dirent& entry) {
        if (temporaryTarget(entry.d_name) == name)
            ::unlinkat(folder.get(), entry.d_name, 0);
    });
}

} // namespace quarvel::shell::platform
