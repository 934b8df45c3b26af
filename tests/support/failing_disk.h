#pragma once
// A disk that fails under a writer, for the tests of what the writer does
// then: work runs on a thread of its own whose flushes to the disk (fsync,
// fdatasync), whose opens of a folder to read or flush it (not those that
// make an unnamed file in it, nor those that only hold its place), whose
// opens that make an unnamed file (a file system without them), whose
// renames with flags (renameat2, as a system or file system without them
// answers), or whose asks of the system-call filter itself (for a filter
// that tells of the calls it stops, as before Linux 5.0; for an answer to
// such a call, as 5.0 to 5.4 to one that lets the call run), fail with an
// error the test chooses. The kernel's system-call filter (seccomp) makes
// them fail; it stays with that thread, which ends with the work, so the rest
// of the test process is untouched.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

enum class EFailingCall { FlushToDisk, OpenFolder, UnnamedFile, RenameWithFlags, CallListener, CallAnswer };

// Empty when `work` ran with the calls failing, else why it could not run.
inline std::string runOnFailingDisk(EFailingCall call, int error, const std::function<void()>& work)
{
#ifndef __x86_64__
    return "the filter knows the system calls of x86-64 only";
#endif
    constexpr std::uint32_t allow = SECCOMP_RET_ALLOW;
    const std::uint32_t fail = SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
    // Calls of another architecture (a 32-bit program's) pass.
    // The flags of an open are its third argument (openat), whose low half
    // comes first; O_TMPFILE holds O_DIRECTORY.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, allow),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (call == EFailingCall::FlushToDisk) {
        filter.insert(filter.end(), {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        });
    } else if (call == EFailingCall::RenameWithFlags) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1));
    } else if (call == EFailingCall::UnnamedFile) {
        filter.insert(filter.end(), {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        });
    } else if (call == EFailingCall::CallListener) {
        filter.insert(filter.end(), {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, SECCOMP_FILTER_FLAG_NEW_LISTENER, 0, 1),
        });
    } else if (call == EFailingCall::CallAnswer) {
        filter.insert(filter.end(), {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(SECCOMP_IOCTL_NOTIF_SEND), 0, 1),
        });
    } else {
        filter.insert(filter.end(), {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 5),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_PATH, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 0, 1),
        });
    }
    filter.insert(filter.end(), {BPF_STMT(BPF_RET | BPF_K, fail), BPF_STMT(BPF_RET | BPF_K, allow)});
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};

    std::string problem;
    std::thread failing([&] {
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
            problem = std::string("no system-call filter for a thread: ") + std::strerror(errno);
            return;
        }
        work();
    });
    failing.join();
    return problem;
}

} // namespace testsupport
