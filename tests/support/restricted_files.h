#pragma once
// File systems and permissions as a user without privileges meets them, for
// the tests of what the program does when it may not read or write:
//
// - UnprivilegedFileAccess: root reads and writes whatever the permissions
//   say, so as root this thread's file-system ids become nobody's for the
//   scope (which also drops the capabilities that override permissions);
//   files the test hands over with `handOver` belong to that user. Anyone
//   else is unprivileged already: nothing changes.
// - PrivateTmpfs: a small file system of its own mounted on a folder, and
//   BoundFile: a file bound in another's place (as a container binds a
//   configuration file), in a mount namespace of this thread only (it goes
//   with the process). Mounting needs root; `unavailable` says why it cannot
//   be had.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class UnprivilegedFileAccess {
public:
    static constexpr uid_t nobody = 65534;

    UnprivilegedFileAccess() : m_switched(::geteuid() == 0)
    {
        if (m_switched) {
            ::setfsgid(nobody);
            ::setfsuid(nobody);
        }
    }
    ~UnprivilegedFileAccess()
    {
        if (m_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

    // Empty when the user the scope acts as can reach `path`, else why not:
    // a folder above it that lets only its owner through (a TMPDIR of mode
    // 0700, as a per-user temporary folder is) stops that user before the
    // permissions a test gives, which then tell nothing.
    static std::string unreachable(const std::string& path)
    {
        if (::geteuid() != 0)
            return {};
        const UnprivilegedFileAccess scope;
        std::filesystem::path reached;
        for (const std::filesystem::path& part : std::filesystem::path(path)) {
            struct stat info{};
            if (::stat((reached / part).c_str(), &info) != 0) {
                const std::string error = std::strerror(errno);
                return "the user the test acts as (" + std::to_string(nobody) + ") cannot pass through "
                    + reached.string() + " (" + error
                    + "): run with a temporary folder whose parents others may pass through";
            }
            reached /= part;
        }
        return {};
    }

    // Makes `path` the file of the user the scope acts as.
    static void handOver(const std::string& path)
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(path.c_str(), nobody, nobody), 0) << path << ": " << std::strerror(errno);
        }
    }

private:
    bool m_switched;
};

class PrivateMount {
public:
    // Empty when a file system can be mounted here, else the reason.
    static std::string unavailable()
    {
        if (::geteuid() != 0)
            return "mounting a file system needs root (the test process has threads, so no user namespace)";
        static const std::string reason = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return std::string("no private mount namespace: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("mounts cannot be made private: ") + std::strerror(errno);
            return std::string();
        }();
        return reason;
    }

    ~PrivateMount()
    {
        if (m_mounted)
            ::umount2(m_target.c_str(), MNT_DETACH);
    }
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

protected:
    PrivateMount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
                 const std::string& options)
        : m_target(target)
    {
        m_mounted = unavailable().empty()
            && ::mount(source.c_str(), target.c_str(), type, flags, options.c_str()) == 0;
        EXPECT_TRUE(m_mounted) << target << ": " << std::strerror(errno);
    }

private:
    std::string m_target;
    bool m_mounted = false;
};

class PrivateTmpfs : public PrivateMount {
public:
    PrivateTmpfs(const std::string& folder, const std::string& options)
        : PrivateMount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options)
    {
    }
};

class BoundFile : public PrivateMount {
public:
    BoundFile(const std::string& source, const std::string& target) : PrivateMount(source, target, nullptr, MS_BIND, {})
    {
    }
};

} // namespace testsupport
