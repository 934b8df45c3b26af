/*
 * Checks that elapsed time survives the wrap of the tick counter, and that the system clock counts
 * from boot.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace p = quarvel::platform;

TEST(PlatformClock, IntervalIsMeasuredByDifferenceAcrossTheWrap)
{
    struct Case {
        p::Tick since;
        p::Tick now;
        std::uint32_t interval;
        bool passed;
    };
    // Third row: 0x100 ticks up to the wrap and 0x90 after it make 256 + 144 = 400.
    const Case cases[] = {
        {1000, 1399, 400, false},
        {1000, 1400, 400, true},
        {0xFFFFFF00u, 0x00000090u, 400, true},  // wrapped, 400 ms later
        {0xFFFFFF00u, 0x0000008Fu, 400, false}, // wrapped, 399 ms later
        {0xFFFFFE00u, 0x00000010u, 400, true},  // the sum since + interval would wrap past now
        {5, 5, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p::tickIntervalPassed(c.since, c.now, c.interval), c.passed) << c.since << " -> " << c.now;
}

TEST(PlatformClock, TicksAreMillisecondsSinceBoot)
{
    timespec ts{};
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &ts), 0);
    const auto bootMs = static_cast<p::Tick>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
    const p::Tick tick = p::systemClock().tickCount();
    // The difference is unsigned, so a tick even one behind bootMs becomes huge and fails too.
    EXPECT_LT(static_cast<p::Tick>(tick - bootMs), 1000u);
}
