// The helper that holds a thread's system calls for the steps of a test:
// where the kernel cannot hold them and let them go again, it says why at
// once and the work does not run, rather than wait for ever on a call that
// nobody can let go. Such kernels are made by the system-call filter of a
// thread of the test's, which answers the helper's asks as they answer.
#include "support/call_hook.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

TEST(CallHook, SaysWhyWhereTheKernelCannotHoldTheCalls)
{
    struct Case {
        const char* kernel;
        std::optional<testsupport::EFailingCall> refused; // what it answers with EINVAL
        const char* problem;
    };
    const Case cases[] = {
        {"this one", std::nullopt, ""},
        {"one without a filter that tells of calls (before 5.0)", testsupport::EFailingCall::CallListener,
            "no system-call filter that tells of calls: Invalid argument"},
        {"one that cannot let a call it stopped run (5.0 to 5.4)", testsupport::EFailingCall::CallAnswer,
            "no system-call filter that lets a call it stopped run: Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel);
        int told = 0;
        long parent = 0;
        std::string problem = "(the helper did not return)";
        const auto hooked = [&] {
            problem = testsupport::runWithCallHook(
                {__NR_getppid},
                [&](const seccomp_data& call) {
                    told += call.nr == __NR_getppid;
                    return 0;
                },
                [&] { parent = ::syscall(SYS_getppid); });
        };
        if (!c.refused) {
            hooked();
            if (!problem.empty())
                GTEST_SKIP() << problem;
        } else if (const std::string refusal = testsupport::runOnFailingDisk(*c.refused, EINVAL, hooked);
                   !refusal.empty()) {
            GTEST_SKIP() << refusal;
        }
        EXPECT_EQ(problem, c.problem);
        if (problem.empty()) {
            EXPECT_EQ(told, 1);
            EXPECT_EQ(parent, ::getppid()) << "the call held ran";
        } else {
            EXPECT_EQ(told, 0);
            EXPECT_EQ(parent, 0) << "the work ran";
        }
    }
}
