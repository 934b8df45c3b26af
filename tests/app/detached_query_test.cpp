// Work that a closed dialog stopped waiting for, and the end of the process:
// its teardown must never run under a body that still runs.
#include "app/network/detached_query.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A static object as the process's teardown destroys it; a body that sees it
// gone ends the process with 3.
struct SWatched {
    std::atomic<bool> alive{true};
    ~SWatched()
    {
        alive = false;
        // Long enough for the body to see it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

SWatched& watched()
{
    static SWatched object;
    return object;
}

// Starts a body that keeps running for `ms` (for ever when negative), given
// up at once, as a closing dialog gives it up.
void leaveRunning(int ms)
{
    SWatched& object = watched();
    const auto body = [&object, ms] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (ms < 0 || std::chrono::steady_clock::now() < end) {
            if (!object.alive)
                std::_Exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    EXPECT_FALSE(thisapp::runDetached(body, [] { return true; }));
}

class DetachedWorkDeathTest : public ::testing::Test {
protected:
    // A fresh process: the tests before may have left bodies of their own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_F(DetachedWorkDeathTest, TheEndOfTheProcessNeverTearsDownUnderARunningBody)
{
    struct Case {
        const char* what;
        int bodyMs;
        int exitCode;
    };
    const Case cases[] = {
        {"a body that runs on: the process ends without its teardown", -1, 7},
        {"a body that ends within the grace: the teardown runs after it", 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                alarm(20); // a wait that never ends kills the child instead
                leaveRunning(c.bodyMs);
                thisapp::endProcessIfDetachedWorkRuns(7, 1000);
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "")
            << c.what;
    }
}
