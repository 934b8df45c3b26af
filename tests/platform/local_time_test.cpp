/*
 * Checks the conversion between calendar fields and 100-ns counts from 1601, the local clock, and
 * the folders derived from the environment. The conversions run against fixed counts in both
 * directions. The clock has no fixed answer, so its reading is held between two readings taken
 * around it. The folder rows set the environment first and then ask for both paths, since the
 * second lies below the first.
 */
#include "platform/app_data.h"
#include "platform/local_time.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace p = quarvel::platform;

// Expected counts from Python: (datetime(...) - datetime(1601, 1, 1)) in 100-ns units.
TEST(PlatformLocalTime, CalendarFieldsAndFileTimeCountsConvertBothWays)
{
    struct Case {
        p::SLocalTime time;
        std::uint64_t fileTime;
    };
    // One millisecond is 10,000 units, which is the whole count of the first row. 1970 lies
    // 134,774 days after 1601, at 864,000,000,000 units a day. The 2000 and 2100 rows sit on the
    // century leap rule: 2000 has a 29 February and 2100 has none.
    const Case cases[] = {
        {{1601, 1, 1, 0, 0, 0, 1}, 10'000ull},
        {{1970, 1, 1, 0, 0, 0, 0}, 116'444'736'000'000'000ull},
        {{2000, 2, 29, 23, 59, 59, 999}, 125'963'423'999'990'000ull},
        {{2016, 3, 5, 14, 7, 9, 42}, 131'016'604'290'420'000ull},
        {{2100, 3, 1, 0, 0, 0, 0}, 157'520'160'000'000'000ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::toFileTime(c.time), c.fileTime) << c.time.year << "-" << c.time.month;
        const p::SLocalTime back = p::fromFileTime(c.fileTime);
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(back.millisecond, c.time.millisecond);
    }
}

TEST(PlatformLocalTime, SubMillisecondTicksAreDropped)
{
    // The count is 9,999 units past 1970, one short of a millisecond, so rounding to nearest would
    // give 1 here.
    EXPECT_EQ(p::fromFileTime(116'444'736'000'009'999ull).millisecond, 0);
}

// The bounds read the clock the program reads: time() gives the kernel's
// coarse seconds, which lag behind it by up to a tick at a second's turn.
TEST(PlatformLocalTime, NowIsTheLocalWallClock)
{
    const auto wallSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    };
    // The order matters: the reading under test must fall between these two, which lets the second
    // turn over during the test.
    const std::time_t before = wallSeconds();
    const p::SLocalTime now = p::localTimeNow();
    const std::time_t after = wallSeconds();
    std::tm lo{};
    std::tm hi{};
    localtime_r(&before, &lo);
    localtime_r(&after, &hi);
    // Packs the fields into one number that sorts as the times do, because each factor is larger
    // than the highest value of the field added after it. It is no count of seconds: 31 January
    // gives 1 * 32 + 31 = 63 and 1 February 2 * 32 + 1 = 65, with 64 unused.
    const auto key = [](int y, int mo, int d, int h, int mi, int s) {
        return ((((static_cast<long long>(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
    };
    const long long got = key(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // tm_year counts from 1900 and tm_mon from 0, while SLocalTime holds the full year and months
    // from 1.
    EXPECT_GE(got, key(lo.tm_year + 1900, lo.tm_mon + 1, lo.tm_mday, lo.tm_hour, lo.tm_min, lo.tm_sec));
    EXPECT_LE(got, key(hi.tm_year + 1900, hi.tm_mon + 1, hi.tm_mday, hi.tm_hour, hi.tm_min, hi.tm_sec));
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

// XDG base-directory rules: the data folder is $XDG_DATA_HOME when that is an
// absolute path, else ~/.local/share; the file manager's Send To folder lies
// below it.
TEST(PlatformAppData, XdgDataHomeOrTheDefaultBelowHomeAndTheSendToFolderBelowIt)
{
    const std::string home = "/home/someone/.local/share";
    const std::string homeSendTo = "/home/someone/.local/share/Thunar/sendto";
    // Trailing slashes are dropped, but the root keeps its one, and the folder below it must not
    // start with two.
    const struct {
        std::optional<std::string> xdgDataHome;
        std::string dataDir;
        std::string sendTo;
    } rows[] = {
        {"/var/data/", "/var/data", "/var/data/Thunar/sendto"},
        {"/var/data//", "/var/data", "/var/data/Thunar/sendto"},
        {"/", "/", "/Thunar/sendto"},
        {std::nullopt, home, homeSendTo},
        {"", home, homeSendTo},
        {"relative/data", home, homeSendTo}, // a relative value is ignored
    };
    brevinor::test::ScopedEnvironment env;
    env.set("HOME", "/home/someone");
    for (const auto& row : rows) {
        // The quotes tell the row with an empty value from the one where the variable is unset.
        const std::string what = row.xdgDataHome ? "\"" + *row.xdgDataHome + "\"" : "unset";
        env.set("XDG_DATA_HOME", row.xdgDataHome);
        EXPECT_EQ(p::userDataDir(), row.dataDir) << what;
        EXPECT_EQ(p::sendToDir(), row.sendTo) << what;
    }
}
