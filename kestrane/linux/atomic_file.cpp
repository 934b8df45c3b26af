#include "kestrane/linux/atomic_file.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/linux/fd_posix.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::forEachEntry;
using quarvel::platform::openAt;

namespace {

namespace os = quarvel::platform;

const char temporarySuffix[] = ".kestrane-new-XXXXXX";

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::uint32_t writeFileAtomically(const std::string& path, const std::string& content, unsigned mode)
{
    std::string temporary = path + temporarySuffix;
    Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return os::errnoToWin32ForPath(errno, path);
    std::uint32_t rc = os::writeFile(fd.get(), content.data(), content.size());
    if (!rc && ::fchmod(fd.get(), mode) != 0)
        rc = os::errnoToWin32(errno);
    // Without the flush a crash after the rename could leave an empty file
    // where the old one was.
    if (!rc)
        rc = os::flushFile(fd.get());
    if (const int closed = fd.close(); !rc && closed)
        rc = os::errnoToWin32(closed);
    if (!rc && ::rename(temporary.c_str(), path.c_str()) != 0)
        rc = os::errnoToWin32(errno);
    if (rc) {
        ::unlink(temporary.c_str());
        return rc;
    }
    // The rename is only lasting once the folder that holds the new name is
    // on the disk too.
    return os::flushFolder(folderOf(path));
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
    Fd folder;
    if (openAt(AT_FDCWD, folderOf(path).c_str(), O_PATH | O_DIRECTORY, folder) != 0)
        return;
    forEachEntry(folder.get(), [&](const dirent& entry) {
        if (temporaryTarget(entry.d_name) == name)
            ::unlinkat(folder.get(), entry.d_name, 0);
    });
}

} // namespace quarvel::shell::platform
