// The remaining-time estimator driven by a hand-set clock.
#include "app/main_window/remaining_time_estimator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using quarvel::platform::Tick;

class ManualClock : public quarvel::platform::IClock {
public:
    Tick tickCount() const override { return now; }
    Tick now = 0;
};

struct SHms {
    std::uint32_t h = 0, m = 0, s = 0;
    bool ok = false;
};

bool operator==(const SHms& a, const SHms& b)
{
    return a.h == b.h && a.m == b.m && a.s == b.s && a.ok == b.ok;
}

std::ostream& operator<<(std::ostream& os, const SHms& t)
{
    return os << t.h << "h " << t.m << "m " << t.s << "s " << (t.ok ? "true" : "false");
}

class EstimatorTest : public ::testing::Test {
protected:
    SHms update(std::uint64_t processed)
    {
        SHms t;
        t.ok = estimator.update(processed, t.h, t.m, t.s);
        return t;
    }

    ManualClock clock;
    CRemainingTimeEstimator estimator{clock};
};

// One reset, then one update after `elapsed` ms with `processed` of `total` bytes.
struct SSingleUpdateCase {
    const char* name;
    Tick resetAt;
    std::uint32_t elapsed;
    std::uint64_t total;
    std::uint64_t processed;
    SHms expected;
};

TEST_F(EstimatorTest, SingleUpdateTable)
{
    const SSingleUpdateCase cases[] = {
        // A quarter in 2 s: 3 more quarters take 6 s.
        {"first update", 1000, 2000, 4000000, 1000000, {0, 0, 6, true}},
        // 1000 bytes a second, 7322900 bytes left: 7322.9 s.
        {"hours minutes seconds", 1000, 1000, 7323900, 1000, {2, 2, 2, true}},
        // 3723.5 s: each of the three parts differs from the others.
        {"one hour two minutes three seconds", 1000, 1000, 3724500, 1000, {1, 2, 3, true}},
        {"last block", 1000, 500, 32768, 32768, {0, 0, 0, true}},
        {"empty file", 1000, 500, 0, 0, {0, 0, 0, true}},
        {"nothing processed", 1000, 500, 100, 0, {0, 0, 0, true}},
        // The 32-bit tick wraps between reset and update: the interval is still 2000 ms.
        {"tick wraps", 0xFFFFFC18u, 2000, 4000000, 1000000, {0, 0, 6, true}},
        // One byte in 49.7 days, 2^62 bytes to go: held at the limit, no overflow.
        {"huge estimate clamped", 1, 0xFFFFFFFFu, (std::uint64_t(1) << 62) + 1, 1, {1193046, 28, 15, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRemainingTimeEstimator fresh(clock);
        clock.now = c.resetAt;
        fresh.reset(c.total);
        clock.now = c.resetAt + c.elapsed;
        SHms t;
        t.ok = fresh.update(c.processed, t.h, t.m, t.s);
        EXPECT_EQ(t, c.expected);
    }
}

TEST_F(EstimatorTest, EmptyFileAndLastBlockAddNoSample)
{
    clock.now = 100;
    estimator.reset(1000);
    clock.now = 200;
    update(100);
    ASSERT_EQ(estimator.samples().size(), 1u);
    clock.now = 300;
    EXPECT_EQ(update(1000), (SHms{0, 0, 0, true}));
    EXPECT_EQ(estimator.samples().size(), 1u);
    estimator.reset(0);
    clock.now = 400;
    EXPECT_EQ(update(10), (SHms{0, 0, 0, true}));
    EXPECT_TRUE(estimator.samples().empty());
}

TEST_F(EstimatorTest, UpdatesWithinOneTickAddNoSampleAndTheirBytesAreLost)
{
    clock.now = 0;
    estimator.reset(1000000);
    clock.now = 1000;
    update(1000);
    update(5000); // same tick
    ASSERT_EQ(estimator.samples().size(), 1u);
    clock.now = 2000;
    update(6000);
    ASSERT_EQ(estimator.samples().size(), 2u);
    // The second sample holds only the bytes since the same-tick update.
    EXPECT_EQ(estimator.samples()[1].bytes, 1000u);
    EXPECT_EQ(estimator.samples()[1].elapsedMs, 1000u);
}

TEST_F(EstimatorTest, RingKeepsTheLast1024SamplesReplacingTheOldestFirst)
{
    clock.now = 0;
    estimator.reset(std::uint64_t(1) << 40);
    for (std::uint64_t i = 1; i <= 1025; ++i) {
        clock.now += static_cast<Tick>(i); // sample i lasts i ms
        update(i * 10);
    }
    const auto& samples = estimator.samples();
    ASSERT_EQ(samples.size(), 1024u);
    EXPECT_EQ(samples[0].elapsedMs, 1025u); // sample 1 was overwritten by sample 1025
    EXPECT_EQ(samples[1].elapsedMs, 2u);
    EXPECT_EQ(samples[1023].elapsedMs, 1024u);
    clock.now += 1;
    update(1026 * 10);
    EXPECT_EQ(estimator.samples()[1].elapsedMs, 1u); // then sample 2
}

// A fast run (a megabyte in 100 ms) and then a slow one on another file: the
// second run's estimate is its own speed alone, whether or not Stop came between.
TEST_F(EstimatorTest, EachCalculationStartsFromNoSamples)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "after a Stop" : "after a finished run");
        CRemainingTimeEstimator estimator(clock);
        clock.now = 0;
        estimator.reset(2000000);
        clock.now = 100;
        SHms first;
        first.ok = estimator.update(1000000, first.h, first.m, first.s);
        ASSERT_EQ(estimator.samples().size(), 1u);
        if (stopped)
            estimator.clear();

        estimator.reset(100000);
        EXPECT_TRUE(estimator.samples().empty());
        clock.now = 2100;
        // 1000 bytes in 2000 ms: 99000 bytes take 198 s (the old sample would make it 0 s).
        SHms second;
        second.ok = estimator.update(1000, second.h, second.m, second.s);
        EXPECT_EQ(second, (SHms{0, 3, 18, true}));
        EXPECT_EQ(estimator.samples().size(), 1u);
    }
}

TEST_F(EstimatorTest, ProcessedGoingBackwardsGivesNoEstimate)
{
    clock.now = 0;
    estimator.reset(10000);
    clock.now = 1000;
    update(5000);
    clock.now = 2000;
    EXPECT_EQ(update(4000), (SHms{0, 0, 0, true}));
    EXPECT_EQ(estimator.samples().size(), 1u);
}

TEST_F(EstimatorTest, EstimateSecondsEdges)
{
    EXPECT_EQ(estimator.estimateSeconds(100), 0.0); // no samples
    clock.now = 0;
    estimator.reset(100);
    clock.now = 10;
    update(50);
    EXPECT_EQ(estimator.estimateSeconds(0), 0.0);
    EXPECT_DOUBLE_EQ(estimator.estimateSeconds(50), 0.01);
}

} // namespace
