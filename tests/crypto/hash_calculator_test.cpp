// The hashing loop's contract, driven with a recording engine, a scripted
// stream, a recording callback and a hand-driven clock.

#include "crypto/block_read_ahead.h"
#include "crypto/hash_calculator.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace hashtest;
using quarvel::crypto::internal::BlockReadAhead;
using quarvel::crypto::internal::HashCalculator;

namespace {

// Its digest is A5 followed by the number of bytes fed, 24 bits big-endian,
// so a stored digest shows how much of the input reached the engine.
class RecordingEngine : public quarvel::crypto::IHashEngine {
public:
    std::int32_t getLibraryType() const override { return 7; }
    std::int32_t getAlgorithmId() const override { return 77; }
    std::int32_t getDigestSize() const override { return 4; }
    std::int32_t getLibraryVersion() const override { return 1; }
    SError init() override
    {
        calls.push_back("init");
        m_fed = 0;
        return initResult;
    }
    void release() override { calls.push_back("release"); }
    bool isInitialized() const override { return true; }
    SError update(const std::uint8_t* data, std::int32_t length) override
    {
        calls.push_back("update " + std::to_string(length) + (data ? "" : " null"));
        if (data)
            fed.insert(fed.end(), data, data + length);
        m_fed += static_cast<std::uint32_t>(length);
        return ++m_updates == failingUpdate ? SError{54, 3, 0, 0} : SError{};
    }
    SError finish() override
    {
        calls.push_back("finish");
        return {};
    }
    SError getDigest(std::uint8_t* out, std::int32_t outSize) const override
    {
        if (outSize < 4)
            return {5, 10, 0, 0};
        const std::uint8_t digest[4] = {0xA5, static_cast<std::uint8_t>(m_fed >> 16),
                                        static_cast<std::uint8_t>(m_fed >> 8), static_cast<std::uint8_t>(m_fed)};
        std::copy(digest, digest + 4, out);
        return {};
    }

    std::vector<std::string> calls;
    std::vector<std::uint8_t> fed;
    SError initResult;
    int failingUpdate = 0;

private:
    std::uint32_t m_fed = 0;
    int m_updates = 0;
};

class TestCalculator : public HashCalculator {
public:
    TestCalculator(RecordingEngine& engine, const quarvel::platform::IClock& clock) : HashCalculator(engine, clock) {}
};

class HashLoop : public ::testing::Test {
protected:
    std::string hex()
    {
        std::string text;
        EXPECT_EQ(describe(calculator.getHash(text)), "0/0/0/0");
        return text;
    }
    SError run(ScriptedStream& stream, std::int32_t blockSize = 8, std::int32_t interval = 0)
    {
        return calculator.calculate(&stream, blockSize, interval, &callback, &userTag);
    }

    int userTag = 0;
    RecordingEngine engine;
    FakeClock clock;
    TestCalculator calculator{engine, clock};
    RecordingCallback callback;
};

using Lines = std::vector<std::string>;

TEST_F(HashLoop, InputsAreReadInBlocksUntilAReadFindsTheirEnd)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::int32_t> reads;
        Lines engineCalls;
        Lines events;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", 0, {8}, {"init", "update 0 null", "finish", "release"}, {"started", "finished 0/0/0/0"},
         "A5000000"},
        {"one block", 8, {8, 8}, {"init", "update 8", "finish", "release"},
         {"started", "progress 8 100", "finished 0/0/0/0"}, "A5000008"},
        {"block and one byte", 9, {8, 1, 8}, {"init", "update 8", "update 1", "finish", "release"},
         {"started", "progress 8 88.8889", "progress 9 100", "finished 0/0/0/0"}, "A5000009"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, clock);
        RecordingCallback heard;
        ScriptedStream stream(countingBytes(c.size));
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &heard, &userTag)), "0/0/0/0");
        EXPECT_EQ(stream.requested(), c.reads);
        EXPECT_EQ(freshEngine.calls, c.engineCalls);
        EXPECT_EQ(heard.events, c.events);
        for (void* user : heard.users)
            EXPECT_EQ(user, &userTag);
        std::string text;
        fresh.getHash(text);
        EXPECT_EQ(text, c.digest);
        EXPECT_FALSE(fresh.isRunning());
    }
}

TEST_F(HashLoop, DefaultOverloadsUse32KiBBlocks)
{
    ScriptedStream stream(countingBytes(32769));
    EXPECT_EQ(describe(calculator.calculate(&stream, &callback)), "0/0/0/0");
    EXPECT_EQ(stream.requested(), (std::vector<std::int32_t>{32768, 1, 32768}));
    EXPECT_EQ(callback.users.front(), nullptr);
    EXPECT_EQ(hex(), "A5008001");
}

TEST_F(HashLoop, ReadFailureInTheMiddleKeepsTheZeroDigestAndReleasesTheEngine)
{
    ScriptedStream stream(countingBytes(20));
    stream.failRead(1, {1, 23});
    EXPECT_EQ(describe(run(stream)), "1/23/5/60");
    EXPECT_EQ(engine.calls, (Lines{"init", "update 8", "release"}));
    EXPECT_EQ(callback.events, (Lines{"started", "progress 8 40", "finished 1/23/5/60"}));
    EXPECT_EQ(hex(), "00000000");
    EXPECT_FALSE(calculator.isRunning());
}

TEST_F(HashLoop, ReadOfNothingBeforeTheAnnouncedEndFailsInsteadOfSpinning)
{
    ScriptedStream shrunk(countingBytes(10), 20);
    EXPECT_EQ(describe(run(shrunk)), "0/0/5/60");
    EXPECT_EQ(shrunk.requested(), (std::vector<std::int32_t>{8, 8, 8}));
    EXPECT_EQ(hex(), "00000000");

    ScriptedStream stalled(countingBytes(20));
    stalled.deliverNothingAt(1);
    EXPECT_EQ(describe(run(stalled)), "0/0/5/60");
    EXPECT_EQ(stalled.requested().size(), 2u);

    // A file stream answers its end, early or not, as a failure without a cause.
    ScriptedStream ended(countingBytes(10), 20);
    ended.failRead(2, {});
    EXPECT_EQ(describe(run(ended)), "0/0/5/60");
    EXPECT_EQ(ended.requested(), (std::vector<std::int32_t>{8, 8, 8}));
}

// The size announced at the start is the file's size when it was opened; a
// file still being written is read on until a read finds its end, and the
// digest is of everything read. Past the announced size the progress stays at
// 100 %: it never goes beyond, and never back.
TEST_F(HashLoop, AnInputThatGrowsIsReadToItsEnd)
{
    struct Case {
        const char* name;
        std::size_t size;        // bytes there when reading starts
        std::int64_t announced;  // the size at open
        std::size_t growAtRead;  // the read before which 20 bytes are appended
        std::vector<std::int32_t> reads;
        Lines progress;          // empty: only their order is checked
        const char* digest;
    };
    const std::vector<std::int32_t> ahead(16, 8); // 128 bytes: read ahead
    auto aheadAnd = [&](std::vector<std::int32_t> more) {
        std::vector<std::int32_t> reads = ahead;
        reads.insert(reads.end(), more.begin(), more.end());
        return reads;
    };
    const Case cases[] = {
        {"grew between the open and the first read", 12, 8, 99, {8, 8, 8}, {"progress 8 100", "progress 12 100"},
         "A500000C"},
        {"grows as the announced end is reached", 16, 16, 2, {8, 8, 8, 8, 8, 8},
         {"progress 8 50", "progress 16 100", "progress 24 100", "progress 32 100", "progress 36 100"}, "A5000024"},
        {"grows before the last block", 12, 12, 1, {8, 4, 8, 8, 8, 8},
         {"progress 8 66.6667", "progress 12 100", "progress 20 100", "progress 28 100", "progress 32 100"},
         "A5000020"},
        {"was empty when opened", 0, 0, 0, {8, 8, 8, 8}, {"progress 8 100", "progress 16 100", "progress 20 100"},
         "A5000014"},
        {"grows while read ahead", 128, 128, 16, aheadAnd({8, 8, 8, 8}), {}, "A5000094"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, clock);
        RecordingCallback heard;
        ScriptedStream stream(countingBytes(c.size), c.announced);
        stream.beforeRead = [&](std::size_t index) {
            if (index == c.growAtRead)
                stream.append(std::vector<std::uint8_t>(20, 0x5A));
        };
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &heard)), "0/0/0/0");
        EXPECT_EQ(stream.requested(), c.reads);
        std::string text;
        fresh.getHash(text);
        EXPECT_EQ(text, c.digest);
        const Lines progress(heard.events.begin() + 1, heard.events.end() - 1);
        if (!c.progress.empty()) {
            EXPECT_EQ(progress, c.progress);
        }
        float previous = 0.0f;
        for (const std::string& line : progress) {
            const float percent = std::stof(line.substr(line.rfind(' ') + 1));
            EXPECT_GE(percent, previous) << line;
            EXPECT_LE(percent, 100.0f) << line;
            previous = percent;
        }
        EXPECT_EQ(progress.back().substr(progress.back().rfind(' ')), " 100");
        EXPECT_EQ(heard.events.back(), "finished 0/0/0/0");
    }
}

// Past the announced size a read that finds the end may say so either way:
// by delivering nothing, or by failing without a cause, as the file and
// memory streams do. A failure with a cause is still a failure.
TEST_F(HashLoop, TheReadPastTheAnnouncedSizeEndsOrFailsAsTheStreamSays)
{
    ScriptedStream quiet(countingBytes(16));
    quiet.failRead(2, {0, 0});
    EXPECT_EQ(describe(run(quiet)), "0/0/0/0");
    EXPECT_EQ(hex(), "A5000010");

    ScriptedStream broken(countingBytes(16));
    broken.failRead(2, {1, 5});
    EXPECT_EQ(describe(run(broken)), "1/5/5/60");
    EXPECT_EQ(hex(), "00000000");
    EXPECT_EQ(callback.events.back(), "finished 1/5/5/60");
}

TEST_F(HashLoop, ReadThatClaimsMoreThanAskedFailsBeforeTheEngineSeesIt)
{
    ScriptedStream boasting(countingBytes(24));
    boasting.overstateAt(1, 8);
    EXPECT_EQ(describe(run(boasting)), "0/0/5/60");
    EXPECT_EQ(engine.calls, (Lines{"init", "update 8", "release"}));
    EXPECT_EQ(hex(), "00000000");
}

TEST_F(HashLoop, EngineFailureIsTheResult)
{
    engine.failingUpdate = 2;
    ScriptedStream stream(countingBytes(24));
    EXPECT_EQ(describe(run(stream)), "54/3/0/0");
    EXPECT_EQ(engine.calls, (Lines{"init", "update 8", "update 8", "release"}));
    EXPECT_EQ(callback.events.back(), "finished 54/3/0/0");

    RecordingEngine refusing;
    refusing.initResult = {54, 9, 0, 0};
    TestCalculator other(refusing, clock);
    ScriptedStream empty({});
    EXPECT_EQ(describe(other.calculate(&empty, 8, 0, &callback)), "54/9/0/0");
    EXPECT_EQ(refusing.calls, (Lines{"init", "release"}));
}

TEST_F(HashLoop, CancelTakesEffectOnlyBeforeABlockIsRead)
{
    struct Case {
        const char* name;
        int cancelBeforeRead;    // -1: never from the stream
        int cancelAfterProgress; // bytes after whose report to cancel; 0: never
        const char* result;
        const char* finished;
        const char* digest;
        std::size_t reads;
    };
    // 24 bytes in blocks of 8: three reads, and a fourth that finds the end.
    const Case cases[] = {
        {"before the last block", -1, 16, "5/1004/0/0", "finished canceled 5/1004/0/0", "00000000", 2},
        {"during the last block", 2, 0, "5/1004/0/0", "finished canceled 5/1004/0/0", "00000000", 3},
        {"after the last block", -1, 24, "5/1004/0/0", "finished canceled 5/1004/0/0", "00000000", 3},
        {"during the read that finds the end", 3, 0, "0/0/0/0", "finished canceled 0/0/0/0", "A5000018", 4},
        {"before the first block", 0, 0, "5/1004/0/0", "finished canceled 5/1004/0/0", "00000000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, clock);
        RecordingCallback heard;
        ScriptedStream stream(countingBytes(24));
        stream.beforeRead = [&](std::size_t index) {
            if (static_cast<int>(index) == c.cancelBeforeRead)
                fresh.cancel();
        };
        heard.onProgress = [&](std::int64_t processed) {
            if (processed == c.cancelAfterProgress)
                fresh.cancel();
        };
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &heard)), c.result);
        EXPECT_EQ(heard.events.back(), c.finished);
        EXPECT_EQ(stream.requested().size(), c.reads);
        EXPECT_EQ(freshEngine.calls.back(), "release");
        std::uint8_t digest[4] = {};
        EXPECT_EQ(describe(fresh.getHash(digest, 4)), "0/0/0/0");
        std::string text;
        fresh.getHash(text);
        EXPECT_EQ(text, c.digest);
    }
}

TEST_F(HashLoop, CancelBeforeCalculateIsForgotten)
{
    calculator.cancel();
    ScriptedStream stream(countingBytes(9));
    EXPECT_EQ(describe(run(stream)), "0/0/0/0");
    EXPECT_EQ(callback.events.back(), "finished 0/0/0/0");
}

TEST_F(HashLoop, ACanceledCalculatorHashesTheNextInputWhole)
{
    ScriptedStream first(countingBytes(24));
    callback.onProgress = [&](std::int64_t) { calculator.cancel(); };
    EXPECT_EQ(describe(run(first)), "5/1004/0/0");
    callback.onProgress = nullptr;
    ScriptedStream second(countingBytes(24));
    EXPECT_EQ(describe(run(second)), "0/0/0/0");
    EXPECT_EQ(hex(), "A5000018");
}

TEST_F(HashLoop, RefusedArgumentsChangeNothing)
{
    ScriptedStream stream(countingBytes(8));
    EXPECT_EQ(describe(calculator.calculate(nullptr, 8, 0, &callback)), "5/5/0/0");
    EXPECT_EQ(describe(calculator.calculate(&stream, 0, 0, &callback)), "5/5/0/0");
    EXPECT_EQ(describe(calculator.calculate(&stream, -8, 0, &callback)), "5/5/0/0");
    EXPECT_TRUE(callback.events.empty());
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(stream.requested().empty());
}

TEST_F(HashLoop, SecondCalculateWhileOneRunsIsRefusedAndLeavesItAlone)
{
    ScriptedStream stream(countingBytes(24));
    RecordingCallback secondHeard;
    ScriptedStream secondStream(countingBytes(8));
    callback.onProgress = [&](std::int64_t processed) {
        if (processed != 8)
            return;
        calculator.cancel();
        EXPECT_EQ(describe(calculator.calculate(&secondStream, 8, 0, &secondHeard)), "5/8/0/0");
        EXPECT_TRUE(calculator.isRunning());
    };
    EXPECT_EQ(describe(run(stream)), "5/1004/0/0");
    EXPECT_TRUE(secondHeard.events.empty());
    EXPECT_TRUE(secondStream.requested().empty());
    EXPECT_EQ(callback.events.back(), "finished canceled 5/1004/0/0");
}

TEST_F(HashLoop, OnlyOneOfSeveralSimultaneousStartsRuns)
{
    constexpr int starters = 8;
    std::mutex mutex;
    std::condition_variable changed;
    int refused = 0;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};

    ScriptedStream streams[starters] = {
        ScriptedStream(countingBytes(8)), ScriptedStream(countingBytes(8)), ScriptedStream(countingBytes(8)),
        ScriptedStream(countingBytes(8)), ScriptedStream(countingBytes(8)), ScriptedStream(countingBytes(8)),
        ScriptedStream(countingBytes(8)), ScriptedStream(countingBytes(8))};
    for (auto& s : streams) {
        // The winner holds its run open until every other start has been turned away.
        s.beforeRead = [&](std::size_t) {
            maxRunning = std::max(maxRunning.load(), ++running);
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return refused == starters - 1; });
            --running;
        };
    }
    std::vector<SError> results(starters);
    std::vector<std::thread> threads;
    for (int i = 0; i < starters; ++i) {
        threads.emplace_back([&, i] {
            results[i] = calculator.calculate(&streams[i], 8, 0, nullptr);
            if (results[i].code == 8) {
                std::lock_guard<std::mutex> lock(mutex);
                ++refused;
                changed.notify_all();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Starts that came after the winner finished may run too, but never two at once.
    EXPECT_EQ(maxRunning.load(), 1);
    for (const auto& r : results)
        EXPECT_TRUE(r.code == 0 || describe(r) == "5/8/0/0") << describe(r);
}

TEST_F(HashLoop, GetHashTestsPointerThenSizeThenRunning)
{
    std::uint8_t out[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(describe(calculator.getHash(out, 6)), "0/0/0/0");
    EXPECT_EQ((std::vector<std::uint8_t>(out, out + 6)), (std::vector<std::uint8_t>{0, 0, 0, 0, 5, 6}));
    EXPECT_EQ(hex(), "00000000");

    ScriptedStream stream(countingBytes(16));
    callback.onProgress = [&](std::int64_t processed) {
        if (processed != 8)
            return;
        std::uint8_t buffer[4] = {9, 9, 9, 9};
        EXPECT_EQ(describe(calculator.getHash(nullptr, 4)), "5/6/0/0");
        EXPECT_EQ(describe(calculator.getHash(buffer, 3)), "5/10/0/0");
        EXPECT_EQ(describe(calculator.getHash(buffer, 4)), "5/8/0/0");
        EXPECT_EQ(buffer[0], 9);
        std::string narrow = "kept";
        std::u16string wide = u"kept";
        EXPECT_EQ(describe(calculator.getHash(narrow)), "5/8/0/0");
        EXPECT_EQ(describe(calculator.getHash(wide)), "5/8/0/0");
        EXPECT_EQ(narrow, "kept");
        EXPECT_EQ(wide, u"kept");
    };
    EXPECT_EQ(describe(run(stream)), "0/0/0/0");
    std::u16string wide;
    EXPECT_EQ(describe(calculator.getHash(wide)), "0/0/0/0");
    EXPECT_EQ(wide, u"A5000010");
    EXPECT_EQ(describe(calculator.getHash(nullptr, 0)), "5/6/0/0");
    EXPECT_EQ(describe(calculator.getHash(out, 3)), "5/10/0/0");
    EXPECT_EQ(calculator.getProgress(), 0.0f);
}

TEST_F(HashLoop, ProgressIsThrottledByTickDifferenceAlsoAcrossTheWrap)
{
    struct Case {
        const char* name;
        std::vector<quarvel::platform::Tick> ticks; // one per block
        Lines progress;
    };
    // Five blocks of 8 bytes, interval 100 ms.
    const Case cases[] = {
        {"first block at once, then once per interval", {5, 50, 105, 204, 205},
         {"progress 8 20", "progress 24 60", "progress 40 100"}},
        {"tick wraps between reports", {0xFFFFFF00u, 0xFFFFFF10u, 0x00000010u, 0x00000020u, 0x00000080u},
         {"progress 8 20", "progress 24 60", "progress 40 100"}},
        {"last block not reported on its own", {1000, 1001, 1002, 1003, 1004}, {"progress 8 20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock ticks(c.ticks);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, ticks);
        RecordingCallback heard;
        ScriptedStream stream(countingBytes(40));
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 100, &heard)), "0/0/0/0");
        Lines progress(heard.events.begin() + 1, heard.events.end() - 1);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(ticks.reads(), 5);
    }
}

TEST_F(HashLoop, NoClockIsReadWithoutACallback)
{
    ScriptedStream stream(countingBytes(40));
    EXPECT_EQ(describe(calculator.calculate(&stream, 8, 0, nullptr)), "0/0/0/0");
    EXPECT_EQ(clock.reads(), 0);
}

TEST_F(HashLoop, AnEscapingExceptionStillEndsTheRun)
{
    ScriptedStream stream(countingBytes(16));
    stream.beforeRead = [](std::size_t) { throw std::runtime_error("stream broke"); };
    EXPECT_THROW(run(stream), std::runtime_error);
    EXPECT_FALSE(calculator.isRunning());
    EXPECT_EQ(engine.calls.back(), "release");
    ScriptedStream next(countingBytes(8));
    EXPECT_EQ(describe(run(next)), "0/0/0/0");
}

// Inputs of many blocks are read on a second thread while the engine hashes:
// the reads, what the engine is fed and the results must be those of reading in line.
Lines updatesOf(std::size_t size, std::size_t block)
{
    Lines calls{"init"};
    for (std::size_t at = 0; at < size; at += block)
        calls.push_back("update " + std::to_string(std::min(block, size - at)));
    calls.push_back("finish");
    calls.push_back("release");
    return calls;
}

TEST_F(HashLoop, LongInputsAreReadAheadInTheSameBlocksAndFedInOrder)
{
    ASSERT_TRUE(BlockReadAhead::worthwhile(8, 128));
    ASSERT_FALSE(BlockReadAhead::worthwhile(8, 127));
    for (const std::size_t size : {128u, 133u, 8u * 200 + 7}) {
        SCOPED_TRACE(size);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, clock);
        RecordingCallback heard;
        const auto data = countingBytes(size);
        ScriptedStream stream(data);
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &heard)), "0/0/0/0");
        std::vector<std::int32_t> reads(size / 8, 8);
        if (size % 8)
            reads.push_back(static_cast<std::int32_t>(size % 8));
        reads.push_back(8); // finds the end
        EXPECT_EQ(stream.requested(), reads);
        EXPECT_EQ(freshEngine.calls, updatesOf(size, 8));
        EXPECT_EQ(freshEngine.fed, data);
        EXPECT_EQ(heard.events.front(), "started");
        EXPECT_EQ(heard.events[1].rfind("progress 8 ", 0), 0u) << heard.events[1];
        EXPECT_EQ(heard.events.back(), "finished 0/0/0/0");
        EXPECT_FALSE(fresh.isRunning());
    }
}

TEST_F(HashLoop, ReadFailuresWhileReadingAheadEndTheRunAfterTheBlocksBeforeThem)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedStream&)> script;
        std::int64_t announced;
        const char* result;
        std::size_t fedBytes;
    };
    // 40 blocks of 8 bytes.
    const Case cases[] = {
        {"first read fails", [](ScriptedStream& s) { s.failRead(0, {1, 23}); }, 320, "1/23/5/60", 0},
        {"a read in the middle fails", [](ScriptedStream& s) { s.failRead(21, {1, 38}); }, 320, "1/38/5/60", 168},
        {"the last read fails", [](ScriptedStream& s) { s.failRead(39, {1, 23}); }, 320, "1/23/5/60", 312},
        {"a read delivers nothing", [](ScriptedStream& s) { s.deliverNothingAt(17); }, 320, "0/0/5/60", 136},
        {"a read claims more than asked", [](ScriptedStream& s) { s.overstateAt(30, 8); }, 320, "0/0/5/60", 240},
        {"the file shrank", [](ScriptedStream&) {}, 400, "0/0/5/60", 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEngine freshEngine;
        TestCalculator fresh(freshEngine, clock);
        RecordingCallback heard;
        const auto data = countingBytes(320);
        ScriptedStream stream(data, c.announced);
        c.script(stream);
        EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &heard)), c.result);
        EXPECT_EQ(freshEngine.fed, std::vector<std::uint8_t>(data.begin(), data.begin() + c.fedBytes));
        EXPECT_EQ(freshEngine.calls.back(), "release");
        EXPECT_EQ(heard.events.back(), std::string("finished ") + c.result);
        std::string text;
        fresh.getHash(text);
        EXPECT_EQ(text, "00000000");
        EXPECT_FALSE(fresh.isRunning());
    }
}

TEST_F(HashLoop, ExceptionFromAReadAheadIsRaisedInItsTurn)
{
    const auto data = countingBytes(320);
    ScriptedStream stream(data);
    stream.beforeRead = [](std::size_t index) {
        if (index == 10)
            throw std::runtime_error("stream broke");
    };
    EXPECT_THROW(run(stream), std::runtime_error);
    EXPECT_EQ(engine.fed, std::vector<std::uint8_t>(data.begin(), data.begin() + 80));
    EXPECT_EQ(engine.calls.back(), "release");
    EXPECT_FALSE(calculator.isRunning());
    ScriptedStream next(countingBytes(320));
    EXPECT_EQ(describe(run(next)), "0/0/0/0");
    EXPECT_EQ(hex(), "A5000140");
}

TEST_F(HashLoop, CancelWhileReadingAheadStopsBeforeTheNextBlockIsHashed)
{
    const auto data = countingBytes(8 * 400);
    ScriptedStream stream(data);
    // A tick that advances on every block, so that every block is reported.
    FakeClock everyBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    RecordingEngine freshEngine;
    TestCalculator fresh(freshEngine, everyBlock);
    callback.onProgress = [&](std::int64_t processed) {
        if (processed == 40)
            fresh.cancel();
    };
    EXPECT_EQ(describe(fresh.calculate(&stream, 8, 0, &callback)), "5/1004/0/0");
    EXPECT_EQ(freshEngine.fed, std::vector<std::uint8_t>(data.begin(), data.begin() + 40));
    EXPECT_EQ(callback.events.back(), "finished canceled 5/1004/0/0");
    // The reads stop at most a full set of blocks ahead of the hashing.
    EXPECT_LE(stream.requested().size(), 5 + BlockReadAhead::defaultSlots);
    EXPECT_FALSE(fresh.isRunning());
}

TEST(BlockReadAhead, ReadsAtMostItsSlotsAheadAndDeliversEveryBlockInOrder)
{
    constexpr std::size_t slots = 4;
    const auto data = countingBytes(8 * 50 + 3);
    ScriptedStream stream(data);
    std::atomic<std::size_t> released{0};
    std::atomic<std::size_t> started{0};
    std::atomic<bool> tooFarAhead{false};
    stream.beforeRead = [&](std::size_t index) {
        if (index >= released.load() + slots)
            tooFarAhead = true;
        started = index + 1;
    };
    std::vector<std::uint8_t> delivered;
    {
        BlockReadAhead blocks(stream, 8, static_cast<std::int64_t>(data.size()), slots);
        for (std::size_t n = 0; n <= 50; ++n) {
            const auto block = blocks.next();
            ASSERT_TRUE(block.ok) << n;
            ASSERT_EQ(block.size, n < 50 ? 8u : 3u);
            delivered.insert(delivered.end(), block.data, block.data + block.size);
            if (n % 10 == 0) {
                // Let the reader get well ahead before this block is handed
                // back. Once every slot was taken it waits for half of them to
                // be free, so only slots / 2 + 1 blocks ahead are sure to come.
                const std::size_t full = std::min<std::size_t>(n + slots / 2 + 1, 51);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (started.load() < full && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                ASSERT_GE(started.load(), full);
            }
            ++released;
            blocks.release();
        }
        EXPECT_TRUE(blocks.next().isEnd());
        blocks.release();
        EXPECT_FALSE(blocks.next().ok);
    }
    EXPECT_EQ(delivered, data);
    EXPECT_FALSE(tooFarAhead.load());
}

TEST(BlockReadAhead, EndsWhenDestroyedWithEverySlotFullOrUntouched)
{
    for (const std::size_t taken : {0u, 1u, 5u}) {
        SCOPED_TRACE(taken);
        ScriptedStream stream(countingBytes(8 * 100));
        {
            BlockReadAhead blocks(stream, 8, 800, 2);
            for (std::size_t n = 0; n < taken; ++n) {
                ASSERT_TRUE(blocks.next().ok);
                blocks.release();
            }
        }
        EXPECT_LE(stream.requested().size(), taken + 2);
    }
}

} // namespace
