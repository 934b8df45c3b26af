#include "kestrane/linux/registry_file.h"

#include "kestrane/linux/atomic_file.h"
#include "kestrane/linux/xdg_dirs.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/linux/fd_posix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::openAt;

namespace {

namespace os = quarvel::platform;

constexpr std::uint32_t errorFileTooLarge = 223;
constexpr std::uint32_t errorBadDatabase = 1009;

unsigned parseOptions()
{
    return pugi::parse_default | pugi::parse_ws_pcdata_single;
}

// Holds the lock file's flock for one call. A waiter blocks in the kernel
// until the holder is done (or has died), so no call gives up while others
// take their turns. A link at the lock's name is refused, never followed: its
// target is no lock file of ours, and it may not even exist yet.
//
// A call that only reads opens the lock for reading, which is all a shared
// lock needs, so a registry the user cannot write can still be read. Where
// the lock file is missing and cannot be made, the look goes on without it:
// no writer of this user can be at work there, and a writer with more rights
// replaces the file whole, so the look still reads one whole version.
class FileLock {
public:
    FileLock(const std::string& path, bool exclusive)
    {
        constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int err = openAt(AT_FDCWD, path.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_CREAT | flags, fd_, 0600);
        if (!exclusive && (err == EACCES || err == EROFS)) {
            err = openAt(AT_FDCWD, path.c_str(), O_RDONLY | flags, fd_);
            if (err == ENOENT)
                return;
        }
        if (err != 0) {
            error_ = os::errnoToWin32(err);
            return;
        }
        struct stat st {};
        if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error_ = os::ErrorNotSupported;
            return;
        }
        while (::flock(fd_.get(), exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                error_ = os::errnoToWin32(errno);
                return;
            }
        }
    }
    std::uint32_t error() const { return error_; }

private:
    Fd fd_;
    std::uint32_t error_ = 0;
};

// The file the registry's name stands for: the name itself, or the end of its
// chain of links, so that a save replaces the target and the link stays. A
// link whose target is missing gives 2: creating its target would write
// wherever the link points.
std::uint32_t resolveTarget(const std::string& path, std::string& target)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return 0;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return os::errnoToWin32(errno);
    target = real;
    std::free(real);
    // The lock is made beside the target: a link that leads to anything but
    // a file (a device, a FIFO, a folder) is refused here, as the reading
    // would refuse it, before a lock file appears in a folder that is not
    // the registry's (/dev, say).
    if (::stat(target.c_str(), &st) != 0)
        return os::errnoToWin32(errno);
    if (S_ISDIR(st.st_mode))
        return os::ErrorAccessDenied;
    if (!S_ISREG(st.st_mode))
        return os::ErrorNotSupported;
    return 0;
}

// Reads at most one byte past the limit, so a file that grows while it is
// read is refused too.
std::uint32_t readLimited(int file, std::string& data)
{
    std::int64_t size = 0;
    if (const std::uint32_t rc = os::fileSize(file, &size))
        return rc;
    if (static_cast<std::uint64_t>(size) > maxRegistryFileBytes)
        return errorFileTooLarge;
    data.reserve(static_cast<std::size_t>(size));
    char chunk[65536];
    for (;;) {
        std::uint32_t got = 0;
        if (const std::uint32_t rc = os::readFile(file, chunk, sizeof chunk, &got))
            return rc;
        if (got == 0)
            return 0;
        if (data.size() + got > maxRegistryFileBytes)
            return errorFileTooLarge;
        data.append(chunk, got);
    }
}

// Keys nested deeper than the Windows registry allows would be deleted by a
// recursion as deep as they are.
class DepthCheck : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override
    {
        // depth() counts from 0 for the keys right below the root.
        tooDeep = std::strcmp(node.name(), "key") == 0 && static_cast<unsigned>(depth()) >= maxKeyDepth;
        return !tooDeep;
    }
    bool tooDeep = false;
};

std::uint32_t checkTree(pugi::xml_node root)
{
    DepthCheck check;
    root.traverse(check);
    return check.tooDeep ? errorBadDatabase : 0;
}

// Collects the text of a save. It stops at the size limit or when memory runs
// out and says so, so that a cut text is never taken for the whole.
class TextWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override
    {
        if (error)
            return;
        if (text.size() + size > maxRegistryFileBytes) {
            error = errorFileTooLarge;
            return;
        }
        try {
            text.append(static_cast<const char*>(data), size);
        } catch (const std::bad_alloc&) {
            error = os::ErrorNotEnoughMemory;
        }
    }
    std::string text;
    std::uint32_t error = 0;
};

} // namespace

std::string registryFilePath()
{
    return configHome() + "/kestrane/registry.xml";
}

RegistryFile::RegistryFile(std::string path)
    : path_(std::move(path))
{
}

std::uint32_t RegistryFile::load(const std::string& target, pugi::xml_document& document) const
{
    Fd file;
    const std::uint32_t rc = os::openFileForReading(target, file);
    if (rc == os::ErrorFileNotFound) {
        document.append_child("registry");
        return 0;
    }
    if (rc != 0)
        return rc;
    std::string data;
    if (const std::uint32_t readError = readLimited(file.get(), data))
        return readError;
    if (!document.load_buffer(data.data(), data.size(), parseOptions(), pugi::encoding_utf8)
        || !document.child("registry"))
        return errorBadDatabase;
    return checkTree(document.child("registry"));
}

std::uint32_t RegistryFile::save(const std::string& target, const pugi::xml_document& document) const
{
    if (const std::uint32_t rc = checkTree(document.child("registry")))
        return rc;
    // One line per element and no indentation, so the text grows with the
    // content alone, however deep the keys are.
    TextWriter writer;
    document.save(writer, "", pugi::format_indent, pugi::encoding_utf8);
    if (writer.error)
        return writer.error;
    removeLeftoverTemporaries(target);
    return writeFileAtomically(target, writer.text, 0600);
}

std::uint32_t RegistryFile::locked(bool exclusive,
    const std::function<std::uint32_t(pugi::xml_document&, const std::string& target)>& work) const
{
    const std::string folder = path_.substr(0, path_.find_last_of('/'));
    if (const int err = makeFolders(folder))
        return os::errnoToWin32(err);
    // The lock lies beside the file the name leads to, not beside the name:
    // writers that reach one file through different names (a link in
    // another configuration folder) take one lock, as the save replaces that
    // file and removes the temporaries beside it. A link changed meanwhile
    // leads this call to the file it named when the call began.
    std::string target;
    if (const std::uint32_t rc = resolveTarget(path_, target))
        return rc;
    const FileLock lock(target + ".lock", exclusive);
    if (lock.error())
        return lock.error();
    pugi::xml_document document;
    if (const std::uint32_t rc = load(target, document))
        return rc;
    return work(document, target);
}

std::uint32_t RegistryFile::read(const std::function<std::uint32_t(pugi::xml_node root)>& body) const
{
    return locked(false, [&](pugi::xml_document& document, const std::string&) {
        return body(document.child("registry"));
    });
}

std::uint32_t RegistryFile::change(const std::function<std::uint32_t(pugi::xml_node root, bool& changed)>& body,
    const std::function<std::uint32_t(pugi::xml_node root)>& then) const
{
    return locked(true, [&](pugi::xml_document& document, const std::string& target) {
        bool changed = false;
        std::uint32_t rc = body(document.child("registry"), changed);
        if (rc == 0 && changed)
            rc = save(target, document);
        if (rc != 0)
            return rc;
        return then ? then(document.child("registry")) : std::uint32_t(0);
    });
}

} // namespace quarvel::shell::platform
