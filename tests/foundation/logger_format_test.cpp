/*
 * Checks the exact text formatLogLine builds from a time, two ids, a level, a tag and a message.
 * Each case goes through one helper that returns the finished line, so expectations compare whole
 * strings, brackets and padding included.
 */
#include "foundation/log/logger_format.h"

#include <gtest/gtest.h>

#include <string>

namespace lg = quarvel::logger;
using lg::internal::formatLogLine;

namespace {

// 2016-03-05 14:07:09.042 as 100-ns ticks since 1601 (Python: datetime difference).
constexpr std::uint64_t march2016 = 131'016'604'290'420'000ull;

std::string format(std::uint64_t time, std::uint64_t pid, std::uint64_t tid, lg::ELogLevel level, const char* tag,
                   const char* text)
{
    // The string starts with old content, so every expectation also proves that formatLogLine
    // replaces what it finds and does not append to it.
    std::string out = "left over from the previous line";
    formatLogLine(out, time, pid, tid, level, tag, text);
    return out;
}

} // namespace

TEST(LoggerLineFormat, TimeLevelIdsTagAndText)
{
    struct Case {
        std::uint64_t time;
        std::uint64_t pid;
        std::uint64_t tid;
        lg::ELogLevel level;
        const char* tag;
        const char* text;
        const char* expected;
    };
    // Time 0 drops the time bracket altogether, while 1 is a real time whose single 100-ns tick is
    // too small to show in the milliseconds. Ids are padded to five digits but never cut: 42
    // prints as 00042 and 123456 stays whole. A null tag or text prints as empty.
    const Case cases[] = {
        {march2016, 4212, 5120, lg::Error, "calculateHash", "open failed",
         "[2016.03.05 14:07:09:042] [ERROR] [04212] [05120] [calculateHash] open failed"},
        {0, 42, 108, lg::Trace, "mainwindow", "no time", "[TRACE] [00042] [00108] [mainwindow] no time"},
        {1, 1, 2, lg::Off, "t", "", "[1601.01.01 00:00:00:000] [OFFFF] [00001] [00002] [t] "},
        {0, 0, 0, lg::Fatal, "t", "x", "[FATAL] [00000] [00000] [t] x"},
        {0, 123456, 99999, lg::Warning, "t", "x", "[WARNG] [123456] [99999] [t] x"},
        {0, 1, 1, lg::Information, "t", "x", "[INFRM] [00001] [00001] [t] x"},
        {0, 1, 1, lg::Debug, "t", "x", "[DEBUG] [00001] [00001] [t] x"},
        // Widest 32-bit and 64-bit ids print in full.
        {0, 4294967295ull, 18446744073709551615ull, lg::Debug, "t", "x",
         "[DEBUG] [4294967295] [18446744073709551615] [t] x"},
        {0, 1, 1, lg::Error, nullptr, "null tag", "[ERROR] [00001] [00001] [] null tag"},
        {0, 1, 1, lg::Error, "t", nullptr, "[ERROR] [00001] [00001] [t] "},
        {0, 1, 1, lg::Error, "t", "two\nlines", "[ERROR] [00001] [00001] [t] two\nlines"},
        {0, 1, 1, lg::Error, "t\xC3\xA4", "\xE2\x82\xAC", "[ERROR] [00001] [00001] [t\xC3\xA4] \xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.time, c.pid, c.tid, c.level, c.tag, c.text), c.expected);
}

TEST(LoggerLineFormat, LongTagAndTextAreKeptWhole)
{
    // Lengths far above any usual line would expose a fixed-size buffer or a cut-off.
    const std::string tag(5000, 't');
    const std::string text(100000, 'x');
    EXPECT_EQ(format(0, 1, 2, lg::Debug, tag.c_str(), text.c_str()),
              "[DEBUG] [00001] [00002] [" + tag + "] " + text);
}
