/*
 * Checks the Skein engines against known digests, the factory that makes calculators from a
 * library type and an id, and the engine and calculator templates over doubles that fail on
 * demand. engineRows drives the table tests: engineFor turns a row's id into an engine, and
 * hashWith takes it through init, update, finish and getDigest, the order a digest needs. Error
 * records are compared as text through describe, so a mismatch prints their numbers. The scripted
 * core and the release counter keep their state in static members, which a test has to set before
 * it relies on them.
 */
#include "crypto/skein_engines.h"
#include "crypto/skein_hash_factory.h"
#include "hash_test_doubles.h"
#include "skein_vectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace quarvel::skein;
using quarvel::crypto::IHash;
using quarvel::crypto::IHashEngine;
using hashtest::describe;
using skeintest::Bytes;
using skeintest::toHex;

namespace {

// Sizes are in bits while the engines report bytes, hence the division by 8 in the tests: id 104
// has 384 output bits and must report 48.
struct EngineRow {
    std::int32_t id;
    int stateBits;
    int outputBits;
};

// The ids run from 100 to 110 without a gap, and FactoryRefusals probes 99 and 111 just outside
// them. Known answers are matched to a row by its two sizes, so a pair of sizes should appear
// once.
constexpr EngineRow engineRows[] = {
    {100, 256, 224},  {101, 256, 256},  {102, 512, 224},  {103, 512, 256},
    {104, 512, 384},  {105, 512, 512},  {106, 1024, 224}, {107, 1024, 256},
    {108, 1024, 384}, {109, 1024, 512}, {110, 1024, 1024},
};

template <typename E>
std::unique_ptr<IHashEngine> makeEngine()
{
    return std::make_unique<E>();
}

std::unique_ptr<IHashEngine> engineFor(std::int32_t id)
{
    switch (id) {
    case 100: return makeEngine<Skein256_224HashEngine>();
    case 101: return makeEngine<Skein256_256HashEngine>();
    case 102: return makeEngine<Skein512_224HashEngine>();
    case 103: return makeEngine<Skein512_256HashEngine>();
    case 104: return makeEngine<Skein512_384HashEngine>();
    case 105: return makeEngine<Skein512_512HashEngine>();
    case 106: return makeEngine<Skein1024_224HashEngine>();
    case 107: return makeEngine<Skein1024_256HashEngine>();
    case 108: return makeEngine<Skein1024_384HashEngine>();
    case 109: return makeEngine<Skein1024_512HashEngine>();
    // Serves id 110, but also takes any id without a case: a row added to the table alone would be
    // run with this engine.
    default: return makeEngine<Skein1024_1024HashEngine>();
    }
}

const SError ok{};
// What update and finish return while the engine's initialised flag is clear.
const SError notInitialised{5, 4006, 0, 0};

// Takes the buffer size from the engine, so the length check in getDigest is met. A failure is
// reported to the test, yet the buffer still comes back.
Bytes digestOf(const IHashEngine& engine)
{
    Bytes out(static_cast<std::size_t>(engine.getDigestSize()));
    EXPECT_EQ(describe(engine.getDigest(out.data(), static_cast<std::int32_t>(out.size()))), describe(ok));
    return out;
}

// init, update per piece (a null pointer for an empty message), finish.
Bytes hashWith(IHashEngine& engine, const Bytes& message, std::size_t piece)
{
    EXPECT_EQ(describe(engine.init()), describe(ok));
    // The loop below makes no pass for an empty message, so this is where update meets a null
    // pointer with length zero.
    if (message.empty()) {
        EXPECT_EQ(describe(engine.update(nullptr, 0)), describe(ok));
    }
    // piece must be above zero or the loop would not advance. A message of 70 bytes in pieces of
    // 33 is fed as 33, 33 and 4 bytes.
    for (std::size_t at = 0; at < message.size(); at += piece) {
        const auto n = static_cast<std::int32_t>(std::min(piece, message.size() - at));
        EXPECT_EQ(describe(engine.update(message.data() + at, n)), describe(ok));
    }
    EXPECT_EQ(describe(engine.finish()), describe(ok));
    return digestOf(engine);
}

TEST(SkeinEngines, IdentityOfEveryEngine)
{
    CHashFactory factory;
    for (const EngineRow& row : engineRows) {
        SCOPED_TRACE(row.id);
        const auto engine = engineFor(row.id);
        EXPECT_EQ(engine->getLibraryType(), 300);
        EXPECT_EQ(engine->getAlgorithmId(), row.id);
        EXPECT_EQ(engine->getDigestSize(), row.outputBits / 8);
        EXPECT_EQ(engine->getLibraryVersion(), 1);
        EXPECT_EQ(engine->getDigestSize(), quarvel::crypto::digestSizeOf(row.id));

        IHash* made = nullptr;
        ASSERT_EQ(describe(factory.create(300, row.id, &made)), describe(ok));
        // create hands over ownership through a raw pointer; from here it is deleted at the end of
        // each row.
        const std::unique_ptr<IHash> calculator(made);
        EXPECT_EQ(calculator->getLibraryType(), 300);
        EXPECT_EQ(calculator->getAlgorithmId(), row.id);
        EXPECT_EQ(calculator->getDigestSize(), row.outputBits / 8);
    }
}

TEST(SkeinEngines, KnownAnswersOfEveryEngine)
{
    int checked = 0;
    for (const auto& v : skeintest::loadSkeinVectors()) {
        for (const EngineRow& row : engineRows) {
            if (row.stateBits != v.stateBits || row.outputBits != v.outputBits)
                continue;
            SCOPED_TRACE(std::to_string(row.id) + " " + v.message);
            const auto engine = engineFor(row.id);
            // One more than the message size feeds everything in a single update and stays above
            // zero for an empty message. The second run also shows that init resets an engine that
            // has already finished.
            EXPECT_EQ(toHex(hashWith(*engine, v.bytes, v.bytes.size() + 1)), v.digest);
            // The same engine again, in pieces that straddle the block size.
            EXPECT_EQ(toHex(hashWith(*engine, v.bytes, 33)), v.digest);
            ++checked;
        }
    }
    // Without a lower bound, a data file whose sizes match no row would pass with nothing
    // compared.
    EXPECT_GT(checked, 80);
}

TEST(SkeinEngines, RefusesMessageOperationsUntilInitialised)
{
    Skein512_512HashEngine engine;
    const std::uint8_t byte = 0xFF;
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(describe(engine.update(&byte, 1)), describe(notInitialised));
    EXPECT_EQ(describe(engine.finish()), describe(notInitialised));
    // Reading the digest needs no init: it is 64 zero bytes, written as 128 hex digits.
    EXPECT_EQ(toHex(digestOf(engine)), std::string(128, '0'));

    const Bytes last = hashWith(engine, {0xFF}, 1);
    engine.release();
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(describe(engine.update(&byte, 1)), describe(notInitialised));
    EXPECT_EQ(describe(engine.finish()), describe(notInitialised));
    EXPECT_EQ(digestOf(engine), last) << "release keeps the last digest";

    EXPECT_EQ(describe(engine.init()), describe(ok));
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_EQ(toHex(digestOf(engine)), std::string(128, '0')) << "init clears the digest";
}

// The core counts its input in 64 unsigned bits, where -5 would turn into 18446744073709551611.
// The engine has to treat a negative length as no data, so the digest must equal that of the empty
// message.
TEST(SkeinEngines, NegativeLengthFeedsNothing)
{
    Skein256_256HashEngine engine;
    const std::uint8_t byte = 0xFF;
    engine.init();
    EXPECT_EQ(describe(engine.update(&byte, -5)), describe(ok));
    engine.finish();
    // Skein256-256 of the empty message (published Skein 1.3 known answer).
    EXPECT_EQ(toHex(digestOf(engine)), "C8877087DA56E072870DAA843F176E9453115929094C3A40C463A196C29BF7BA");
}

TEST(SkeinEngines, GetDigestChecksItsOutput)
{
    Skein1024_1024HashEngine engine;
    Bytes out(128);
    EXPECT_EQ(describe(engine.getDigest(nullptr, 128)), "5/6/0/0");
    // The pointer is checked before the length: null with length 0 gives 5/6, not the 5/10 of a
    // buffer that is too short. This engine needs 1024 / 8 = 128 bytes, so 127 is the largest
    // length refused.
    EXPECT_EQ(describe(engine.getDigest(nullptr, 0)), "5/6/0/0");
    EXPECT_EQ(describe(engine.getDigest(out.data(), 127)), "5/10/0/0");
    EXPECT_EQ(describe(engine.getDigest(out.data(), 128)), describe(ok));
}

TEST(SkeinEngines, FactoryRefusals)
{
    CHashFactory factory;
    IHash* out = nullptr;
    struct Case {
        std::int32_t libraryType;
        std::int32_t id;
        const char* expected;
    };
    // Type and id must both fit: 105 is a known id but is refused under type 1, and 300 is a known
    // type but is refused with 99. A refusal leaves the caller's pointer null.
    for (const Case c : {Case{1, 105, "5/70/0/0"}, Case{1, 11, "5/70/0/0"}, Case{300, 99, "5/70/0/0"},
                         Case{300, 111, "5/70/0/0"}, Case{300, 11, "5/70/0/0"}, Case{0, 0, "5/70/0/0"}}) {
        EXPECT_EQ(describe(factory.create(c.libraryType, c.id, &out)), c.expected) << c.libraryType << "/" << c.id;
        EXPECT_EQ(out, nullptr);
    }
    // Type 1 with id 105 gives 5/70 above but 5/5 here, so the check for a null output comes
    // before the lookup.
    EXPECT_EQ(describe(factory.create(1, 105, nullptr)), "5/5/0/0");
    EXPECT_EQ(describe(factory.create(300, 105, nullptr)), "5/5/0/0");
}

// A core whose Init, Update and Final return the statuses a test sets; Final
// writes a marker first, so a failed Final that leaked its output would show.
struct ScriptedContext {
    // Static, so a test can script the core without reaching the context object the engine passes
    // in. The values stay in force until the next script.
    static inline std::int32_t initStatus = 0;
    static inline std::int32_t updateStatus = 0;
    static inline std::int32_t finalStatus = 0;
    static inline std::uint8_t written = 0;
};

} // namespace

// A specialisation must be declared in a namespace that encloses its template, so the unnamed
// namespace closes before it and opens again after. It must also come before the first use of
// SkeinEngine over ScriptedContext, which would otherwise instantiate the general template.
template <>
struct quarvel::skein::internal::SkeinFunctions<ScriptedContext> {
    static std::int32_t init(ScriptedContext*, std::uint64_t) { return ScriptedContext::initStatus; }
    static std::int32_t update(ScriptedContext*, const std::uint8_t*, std::uint64_t)
    {
        return ScriptedContext::updateStatus;
    }
    static std::int32_t final(ScriptedContext*, std::uint8_t* out)
    {
        // Writes 32 bytes, the 256 output bits of the engine below; a smaller output buffer would
        // be overrun.
        std::fill_n(out, 32, ScriptedContext::written);
        return ScriptedContext::finalStatus;
    }
};

namespace {

// The core's status becomes the second number of the record and the last number tells the
// operation: status 7 from init gives 54/7/5/4008, while update ends in 4000 and finish in 4001.
TEST(SkeinEngines, CoreStatusesBecomeFailures)
{
    internal::SkeinEngine<101, ScriptedContext, 256> engine;
    const std::uint8_t byte = 0xFF;
    auto script = [](std::int32_t init, std::int32_t update, std::int32_t final, std::uint8_t written) {
        ScriptedContext::initStatus = init;
        ScriptedContext::updateStatus = update;
        ScriptedContext::finalStatus = final;
        ScriptedContext::written = written;
    };

    script(7, 0, 0, 0x5A);
    EXPECT_EQ(describe(engine.init()), "54/7/5/4008");
    EXPECT_FALSE(engine.isInitialized()) << "a failed init leaves the flag clear";

    script(0, 0, 0, 0x5A);
    EXPECT_EQ(describe(engine.init()), describe(ok));
    EXPECT_EQ(describe(engine.finish()), describe(ok));
    EXPECT_EQ(digestOf(engine), Bytes(32, 0x5A));

    // No init comes in between, so the flag has outlived the successful finish and also outlives
    // the failed update; otherwise finish would answer 5/4006 instead of passing on status 11. The
    // core has written 0xEE by then, which must not replace the stored digest.
    script(0, 9, 11, 0xEE);
    EXPECT_EQ(describe(engine.update(&byte, 1)), "54/9/5/4000");
    EXPECT_EQ(describe(engine.finish()), "54/11/5/4001");
    EXPECT_EQ(digestOf(engine), Bytes(32, 0x5A)) << "a failed finish keeps the last digest";

    // A negative status keeps its sign. Here the flag was already set by the earlier init, and in
    // the first step it was still clear, so together they show that a failing init does not touch
    // it.
    script(-2, 0, 0, 0);
    EXPECT_EQ(describe(engine.init()), "54/-2/5/4008");
    EXPECT_TRUE(engine.isInitialized()) << "a failed init leaves the flag set";
    EXPECT_EQ(digestOf(engine), Bytes(32, 0)) << "init clears the digest before it calls the core";
}

// An engine that counts its releases, to see the calculator let go of it.
struct CountingEngine : Skein256_256HashEngine {
    void release() override
    {
        ++releases;
        Skein256_256HashEngine::release();
    }
    // Static because the calculator is given the engine only as a type; set it to zero before a
    // test counts.
    static inline int releases = 0;
};

TEST(SkeinCalculator, AnExceptionStillEndsTheCalculation)
{
    hashtest::FakeClock clock;
    internal::Hash<CountingEngine> calculator(clock);
    hashtest::ScriptedStream stream(hashtest::countingBytes(100000));
    // The exception leaves from inside a stream read. The calculator has to turn it into an error
    // record, release its engine once, stop running and still send the finished event.
    stream.beforeRead = [](std::size_t index) {
        if (index == 1)
            throw std::runtime_error("device gone");
    };
    hashtest::RecordingCallback callback;
    CountingEngine::releases = 0;

    const SError result = calculator.calculate(&stream, 32768, 400, &callback, nullptr);

    EXPECT_EQ(describe(result), "5/4000/0/0");
    EXPECT_EQ(CountingEngine::releases, 1);
    EXPECT_FALSE(calculator.isRunning());
    ASSERT_FALSE(callback.events.empty());
    EXPECT_EQ(callback.events.back(), "finished 5/4000/0/0");
    std::string hex;
    EXPECT_EQ(describe(calculator.getHash(hex)), describe(ok));
    // The 32 digest bytes are all zero, so nothing computed from the part already read gets out.
    EXPECT_EQ(hex, std::string(64, '0'));

    // The calculator is usable again: Skein256-256 of the byte FF (published test vector).
    hashtest::ScriptedStream again({0xFF});
    EXPECT_EQ(describe(calculator.calculate(&again)), describe(ok));
    calculator.getHash(hex);
    EXPECT_EQ(hex, "0B98DCD198EA0E50A7A244C444E25C23DA30C10FC9A1F270A6637F1F34E67ED2");
}

} // namespace
