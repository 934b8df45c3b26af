#include "kestrane/linux/registry_file.h"

#include "kestrane/linux/atomic_file.h"
#include "kestrane/linux/xdg_dirs.h"
#include "platform/errors.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarvel::shell::platform {

namespace {

constexpr std::uint32_t errorBadDatabase = 1009;
constexpr auto lockPatience = std::chrono::seconds(10);

unsigned parseOptions()
{
    return pugi::parse_default | pugi::parse_ws_pcdata_single;
}

// Holds the lock file's flock; every wait for it ends.
class FileLock {
public:
    FileLock(const std::string& path, bool exclusive)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = quarvel::platform::errnoToWin32(errno);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + lockPatience;
        auto pause = std::chrono::microseconds(200);
        while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                error_ = errno == EWOULDBLOCK ? quarvel::platform::ErrorTimeout : quarvel::platform::errnoToWin32(errno);
                return;
            }
            std::this_thread::sleep_for(pause);
            if (pause < std::chrono::milliseconds(10))
                pause *= 2;
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    std::uint32_t error() const { return error_; }

private:
    int fd_ = -1;
    std::uint32_t error_ = 0;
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

std::uint32_t RegistryFile::load(pugi::xml_document& document) const
{
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            return quarvel::platform::errnoToWin32(errno);
        document.append_child("registry");
        return 0;
    }
    std::string data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return quarvel::platform::errnoToWin32(err);
        }
        if (n == 0)
            break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!document.load_buffer(data.data(), data.size(), parseOptions(), pugi::encoding_utf8)
        || !document.child("registry"))
        return errorBadDatabase;
    return 0;
}

std::uint32_t RegistryFile::save(const pugi::xml_document& document) const
{
    std::ostringstream text;
    document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    return writeFileAtomically(path_, text.str(), 0600);
}

std::uint32_t RegistryFile::locked(bool exclusive, const std::function<std::uint32_t(pugi::xml_document&)>& work) const
{
    const std::string folder = path_.substr(0, path_.find_last_of('/'));
    if (!makeFolders(folder))
        return quarvel::platform::errnoToWin32(errno);
    const FileLock lock(path_ + ".lock", exclusive);
    if (lock.error())
        return lock.error();
    pugi::xml_document document;
    if (const std::uint32_t rc = load(document))
        return rc;
    try {
        return work(document);
    } catch (const std::range_error&) {
        return errorBadDatabase; // a name or text that is not UTF-8
    }
}

std::uint32_t RegistryFile::read(const std::function<std::uint32_t(pugi::xml_node root)>& body) const
{
    return locked(false, [&](pugi::xml_document& document) { return body(document.child("registry")); });
}

std::uint32_t RegistryFile::change(const std::function<std::uint32_t(pugi::xml_node root, bool& changed)>& body,
    const std::function<void(pugi::xml_node root)>& saved) const
{
    return locked(true, [&](pugi::xml_document& document) {
        bool changed = false;
        std::uint32_t rc = body(document.child("registry"), changed);
        if (rc != 0 || !changed)
            return rc;
        if ((rc = save(document)) != 0)
            return rc;
        if (saved)
            saved(document.child("registry"));
        return std::uint32_t(0);
    });
}

} // namespace quarvel::shell::platform
