#pragma once
// Files that are not plain files, for the tests of everything that opens a
// path: a FIFO that holds data (its writer stays open, so nothing waits), a
// procfs file that reports size 0 but has text, a sysfs attribute that
// reports a page (4096) but holds a few bytes, an endless device and a
// socket.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline const std::string procFileWithText = "/proc/version";
inline const std::string sysfsFileWithText = "/sys/devices/system/cpu/online";

// A UNIX socket bound to a path, for as long as it lives. An address holds
// at most 107 bytes of path, which a path below a long temporary folder
// outgrows: the socket is bound by its name alone, in a child process that
// works in its folder (a child's working folder is its own), so it stands at
// the path itself whatever its length, with nothing made elsewhere and
// without /proc. The child binds the socket this process holds.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : m_path(path)
    {
        const std::filesystem::path place(path);
        const std::string folder = place.parent_path().string();
        const std::string name = place.filename().string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= sizeof address.sun_path) {
            ADD_FAILURE() << "a socket's name holds at most " << sizeof address.sun_path - 1 << " bytes: " << path;
            return;
        }
        name.copy(address.sun_path, name.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(m_fd, 0) << std::strerror(errno);
        ::unlink(path.c_str());
        const pid_t child = ::fork();
        if (child == 0) {
            if (!folder.empty() && ::chdir(folder.c_str()) != 0)
                ::_exit(errno);
            ::_exit(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno);
        }
        int status = -1;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        const bool exited = WIFEXITED(status);
        EXPECT_TRUE(exited && WEXITSTATUS(status) == 0)
            << path << ": " << (exited ? std::strerror(WEXITSTATUS(status)) : "the binding process did not end");
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};
inline const std::string endlessDevice = "/dev/zero";

class FifoWithContent {
public:
    explicit FifoWithContent(const std::string& content = "data in the pipe\n")
        : m_dir(std::filesystem::temp_directory_path() / ("brevinor-fifo-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "pipe").string();
        ::unlink(m_path.c_str());
        EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
        // Read and write: the open does not wait for a reader, and the pipe
        // keeps a writer for as long as the test runs.
        m_writer = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(m_writer, 0);
        EXPECT_EQ(::write(m_writer, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }
    ~FifoWithContent()
    {
        if (m_writer >= 0)
            ::close(m_writer);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    FifoWithContent(const FifoWithContent&) = delete;
    FifoWithContent& operator=(const FifoWithContent&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::string m_path;
    int m_writer = -1;
};

} // namespace testsupport
