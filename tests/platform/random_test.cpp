// The operating system's generator: every byte asked for is filled, and two
// draws differ (the chance that 64 random bytes repeat is 2^-512).

#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using quarvel::platform::randomBytes;

TEST(RandomBytes, FillsEveryByteAndNeverRepeats)
{
    std::vector<unsigned char> first(64, 0), second(64, 0);
    ASSERT_EQ(randomBytes(first.data(), first.size()), 0u);
    ASSERT_EQ(randomBytes(second.data(), second.size()), 0u);
    EXPECT_NE(first, second);

    // A request larger than one system call may serve: no zero tail is left.
    std::vector<unsigned char> large(4 * 1024 * 1024, 0);
    ASSERT_EQ(randomBytes(large.data(), large.size()), 0u);
    const auto lastQuarter = large.begin() + static_cast<std::ptrdiff_t>(large.size() * 3 / 4);
    EXPECT_GT(std::count_if(lastQuarter, large.end(), [](unsigned char b) { return b != 0; }), 1000000);
}

TEST(RandomBytes, ArgumentChecks)
{
    unsigned char untouched = 0x42;
    EXPECT_EQ(randomBytes(&untouched, 0), 0u);
    EXPECT_EQ(untouched, 0x42);
    EXPECT_EQ(randomBytes(nullptr, 0), 0u);
    EXPECT_EQ(randomBytes(nullptr, 8), 87u);
}

} // namespace
