#pragma once
// A race told step by step instead of left to chance: work runs on a thread
// of its own whose system calls of the kinds named each wait, before they
// run, for a step of the test's (`before`, on the calling thread), which sees
// the call's arguments and may change the files it is about to meet, or
// answer for the system with an error. The kernel's system-call filter
// (seccomp) stops the calls and tells the test of them (its user
// notification, Linux 5.0 on, which can let a call it stopped run from 5.5
// on); it stays with that thread, which ends with the work, so the rest of
// the test process is untouched.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The descriptor on which the kernel tells of the calls that `program`, set
// on the calling thread, stops; or -1, and why there is none. Whether the
// kernel can let a stopped call run (5.5 on) is asked before any call stops,
// with leave to run for a call it does not hold: it answers that it holds no
// such call (ENOENT) when it can; an earlier one, that it knows no such leave
// (EINVAL), and every call it stopped would wait for ever.
inline int listenToHeldCalls(const sock_fprog& program, std::string& problem)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        problem = std::string("no system-call filter for a thread: ") + std::strerror(errno);
        return -1;
    }
    const long listener = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (listener < 0) {
        problem = std::string("no system-call filter that tells of calls: ") + std::strerror(errno);
        return -1;
    }
    seccomp_notif_resp leave{};
    leave.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    if (::ioctl(static_cast<int>(listener), SECCOMP_IOCTL_NOTIF_SEND, &leave) == 0 || errno != ENOENT) {
        problem = std::string("no system-call filter that lets a call it stopped run: ") + std::strerror(errno);
        ::close(static_cast<int>(listener));
        return -1;
    }
    return static_cast<int>(listener);
}

// Runs `work` with every system call of `calls` (__NR_ numbers) of its
// thread held until `before` has seen it: the call then runs, or, where
// `before` gives an errno value, fails with it without running. The
// arguments that are addresses point into this process, so `before` may read
// a name the call is given. Empty when `work` ran so, else why not: where
// the kernel cannot hold the calls and let them run, `work` does not run.
inline std::string runWithCallHook(std::initializer_list<long> calls,
    const std::function<int(const seccomp_data& data)>& before, const std::function<void()>& work)
{
#ifndef __x86_64__
    return "the filter knows the system calls of x86-64 only";
#endif
    // Calls of another architecture (a 32-bit program's) pass.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each call held jumps past the calls after it and the one that lets
    // every other call run.
    auto after = static_cast<unsigned char>(calls.size());
    for (const long call : calls)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), after--, 0));
    filter.insert(filter.end(),
        {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF)});
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    const int done = ::eventfd(0, EFD_CLOEXEC);
    if (done < 0)
        return std::string("no event descriptor: ") + std::strerror(errno);
    std::string problem;
    std::promise<int> listening; // the descriptor the calls are told on, or -1 with `problem` set
    std::thread hooked([&] {
        const int listener = listenToHeldCalls(program, problem);
        listening.set_value(listener);
        if (listener >= 0)
            work();
        ::eventfd_write(done, 1);
    });
    const int listener = listening.get_future().get();
    // Every call held is let go; the loop ends with the work, or at a
    // failure of the kernel's, after which the calls fail without waiting. A
    // call that a signal took away meanwhile is no failure.
    while (listener >= 0) {
        pollfd ready[] = {{listener, POLLIN, 0}, {done, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            problem = std::string("no wait for the calls: ") + std::strerror(errno);
            break;
        }
        if (ready[0].revents & POLLIN) {
            seccomp_notif request{};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == ENOENT || errno == EINTR)
                    continue;
                problem = std::string("no call told: ") + std::strerror(errno);
                break;
            }
            const int error = before(request.data);
            seccomp_notif_resp response{};
            response.id = request.id;
            response.error = -error;
            response.flags = error ? 0 : SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT) {
                problem = std::string("no answer to a call: ") + std::strerror(errno);
                break;
            }
        } else if (ready[1].revents & POLLIN) {
            break;
        }
    }
    // A call still held fails once no one can be told of it.
    if (listener >= 0)
        ::close(listener);
    hooked.join();
    ::close(done);
    return problem;
}

} // namespace testsupport
