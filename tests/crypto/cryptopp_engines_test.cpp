// The Crypto++ family against independent known answers, through the factory's
// calculators, the engines themselves and the one-shot hash.

#include "crypto/cryptopp_engines.h"
#include "crypto/one_shot_hash.h"
#include "cryptopp_vectors.h"
#include "foundation/text/hex.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>

using namespace hashtest;
namespace cpp = quarvel::cryptopp;

namespace {

constexpr std::int32_t familyIds[] = {1, 10, 11, 12, 13, 20, 21, 22, 23, 30, 40,
                                      50, 51, 52, 53, 300, 301, 303, 304, 400, 401};

std::unique_ptr<quarvel::crypto::IHash> makeCalculator(std::int32_t id)
{
    quarvel::crypto::IHash* made = nullptr;
    const SError result = cpp::CHashFactory().create(1, id, &made);
    EXPECT_EQ(describe(result), "0/0/0/0") << "id " << id;
    return std::unique_ptr<quarvel::crypto::IHash>(made);
}

std::string digestText(const quarvel::crypto::IHash& calculator)
{
    std::string text;
    EXPECT_EQ(describe(calculator.getHash(text)), "0/0/0/0");
    return text;
}

// Runs the calculator over the message in blocks of blockSize.
SError hashMessage(quarvel::crypto::IHash& calculator, const std::vector<std::uint8_t>& message,
                   std::int32_t blockSize, RecordingCallback* callback = nullptr)
{
    ScriptedStream stream(message);
    return calculator.calculate(&stream, blockSize, 0, callback);
}

std::int32_t idOf(const std::string& name)
{
    std::int32_t id = 0;
    EXPECT_TRUE(quarvel::crypto::findHashAlgIdByName(id, name)) << name;
    return id;
}

// Runs body on a fresh engine of the family member with this id.
template <typename Body>
void withEngine(std::int32_t id, Body body)
{
    ASSERT_TRUE(cpp::internal::visitAlgorithm(id, [&](auto algorithm) {
        typename cpp::internal::SEngineOf<decltype(algorithm)>::Type engine;
        body(static_cast<quarvel::crypto::IHashEngine&>(engine));
    }));
}

std::string engineDigest(const quarvel::crypto::IHashEngine& engine)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(engine.getDigestSize()));
    EXPECT_EQ(describe(engine.getDigest(out.data(), static_cast<std::int32_t>(out.size()))), "0/0/0/0");
    return quarvel::util::toHex(out.data(), out.size());
}

class CryptoppVectors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vectors = new std::vector<HashVector>(loadCryptoppVectors()); }
    static void TearDownTestSuite() { delete vectors; }
    static std::vector<HashVector>* vectors;
};
std::vector<HashVector>* CryptoppVectors::vectors = nullptr;

TEST_F(CryptoppVectors, EveryFamilyIdHasKnownAnswersAndACatalogueSize)
{
    std::multiset<std::int32_t> covered;
    for (const auto& v : *vectors) {
        covered.insert(idOf(v.name));
        EXPECT_EQ(v.digest.size(), 2u * static_cast<std::size_t>(quarvel::crypto::digestSizeOf(idOf(v.name))))
            << v.name << ' ' << v.message;
    }
    for (const std::int32_t id : familyIds)
        EXPECT_GE(covered.count(id), 2u) << "id " << id;
}

TEST_F(CryptoppVectors, CalculatorsGiveTheKnownAnswersInAnyBlockSizeAndWhenReused)
{
    for (const auto& v : *vectors) {
        SCOPED_TRACE(v.name + " " + v.message + " (" + v.source + ")");
        const auto calculator = makeCalculator(idOf(v.name));
        ASSERT_TRUE(calculator);
        // Small blocks split the message across many engine updates, also
        // inside the algorithm's own blocks.
        std::vector<std::int32_t> blockSizes{32768, 7};
        if (v.bytes.size() <= 4096)
            blockSizes.push_back(1);
        for (const std::int32_t blockSize : blockSizes) {
            EXPECT_EQ(describe(hashMessage(*calculator, v.bytes, blockSize)), "0/0/0/0") << blockSize;
            EXPECT_EQ(digestText(*calculator), v.digest) << "block size " << blockSize;
        }

        if (v.bytes.size() >= 2) {
            RecordingCallback stopper;
            stopper.onProgress = [&](std::int64_t) { calculator->cancel(); };
            const auto half = static_cast<std::int32_t>(std::min<std::size_t>(v.bytes.size() / 2, 32768));
            EXPECT_EQ(describe(hashMessage(*calculator, v.bytes, half, &stopper)), "5/1004/0/0");
            EXPECT_EQ(digestText(*calculator), std::string(v.digest.size(), '0'));
            EXPECT_EQ(describe(hashMessage(*calculator, v.bytes, 32768)), "0/0/0/0");
            EXPECT_EQ(digestText(*calculator), v.digest) << "after a canceled run";
        }
    }
}

TEST_F(CryptoppVectors, EnginesAcceptAnySplitOfTheMessage)
{
    for (const auto& v : *vectors) {
        SCOPED_TRACE(v.name + " " + v.message);
        withEngine(idOf(v.name), [&](quarvel::crypto::IHashEngine& engine) {
            // A message left unfinished is discarded by the next init.
            engine.init();
            engine.update(v.bytes.data(), static_cast<std::int32_t>(std::min<std::size_t>(v.bytes.size(), 5)));
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(describe(engine.init()), "0/0/0/0");
                EXPECT_EQ(engineDigest(engine), std::string(v.digest.size(), '0'));
                const auto* data = v.bytes.data();
                auto left = static_cast<std::int32_t>(v.bytes.size());
                EXPECT_EQ(describe(engine.update(nullptr, 0)), "0/0/0/0");
                for (std::int32_t piece = 1; left > 0; piece = piece * 3 + 1) {
                    const std::int32_t n = std::min(piece, left);
                    EXPECT_EQ(describe(engine.update(data, n)), "0/0/0/0");
                    EXPECT_EQ(describe(engine.update(data, -1)), "0/0/0/0");
                    data += n;
                    left -= n;
                }
                EXPECT_EQ(describe(engine.finish()), "0/0/0/0");
                EXPECT_EQ(engineDigest(engine), v.digest) << "round " << round;
            }
        });
    }
}

TEST_F(CryptoppVectors, OneShotHashGivesTheSameDigestsInTheLibraryByteOrder)
{
    for (const auto& v : *vectors) {
        SCOPED_TRACE(v.name + " " + v.message);
        std::vector<std::uint8_t> out{0xEE};
        const auto id = static_cast<std::uint32_t>(idOf(v.name));
        EXPECT_EQ(cpp::hashBuffer(out, id, v.bytes.data(), static_cast<std::int32_t>(v.bytes.size())), SErrorCode{});
        std::string expected = v.digest;
        if (v.bytes.empty())
            expected.assign(v.digest.size(), '0'); // an empty buffer gives zeros, not the empty digest
        if (v.name == "CRC32")
            std::reverse(out.begin(), out.end());
        EXPECT_EQ(quarvel::util::toHex(out.data(), out.size()), expected);
    }
}

TEST(CryptoppEngines, IdentityAndDigestOutputChecks)
{
    for (const std::int32_t id : familyIds) {
        SCOPED_TRACE(id);
        withEngine(id, [&](quarvel::crypto::IHashEngine& engine) {
            const std::int32_t size = quarvel::crypto::digestSizeOf(id);
            EXPECT_EQ(engine.getLibraryType(), 1);
            EXPECT_EQ(engine.getAlgorithmId(), id);
            EXPECT_EQ(engine.getDigestSize(), size);
            EXPECT_EQ(engine.getLibraryVersion(), 562);
            EXPECT_TRUE(engine.isInitialized());
            EXPECT_EQ(engineDigest(engine), std::string(2 * static_cast<std::size_t>(size), '0'));

            std::vector<std::uint8_t> out(static_cast<std::size_t>(size) + 1, 0x77);
            EXPECT_EQ(describe(engine.getDigest(nullptr, size)), "5/6/0/0");
            EXPECT_EQ(describe(engine.getDigest(nullptr, 0)), "5/6/0/0");
            EXPECT_EQ(describe(engine.getDigest(out.data(), size - 1)), "5/10/0/0");
            EXPECT_EQ(out[0], 0x77);
            EXPECT_EQ(describe(engine.getDigest(out.data(), size + 1)), "0/0/0/0");
            EXPECT_EQ(out[static_cast<std::size_t>(size)], 0x77);
        });
    }
}

TEST(CryptoppEngines, EmptyMessageOfTheChecksums)
{
    for (const auto& [id, digest] : {std::pair{401, "00000000"}, std::pair{400, "00000001"}}) {
        withEngine(id, [&, digest = digest](quarvel::crypto::IHashEngine& engine) {
            engine.init();
            engine.update(nullptr, 0);
            engine.finish();
            EXPECT_EQ(engineDigest(engine), digest);
        });
    }
}

TEST(CryptoppFactory, RefusalsAndWhatItMakes)
{
    cpp::CHashFactory factory;
    quarvel::crypto::IHash* made = nullptr;
    EXPECT_EQ(describe(factory.create(300, 11, nullptr)), "5/5/0/0");
    for (const auto& [libraryType, id] : {std::pair{300, 11}, {0, 11}, {1, 2}, {1, 24}, {1, 302}, {1, 100}}) {
        EXPECT_EQ(describe(factory.create(libraryType, id, &made)), "5/70/0/0") << libraryType << '/' << id;
        EXPECT_EQ(made, nullptr);
    }
    for (const std::int32_t id : familyIds) {
        const auto calculator = makeCalculator(id);
        ASSERT_TRUE(calculator);
        EXPECT_EQ(calculator->getLibraryType(), 1);
        EXPECT_EQ(calculator->getAlgorithmId(), id);
        EXPECT_EQ(calculator->getDigestSize(), quarvel::crypto::digestSizeOf(id));
        EXPECT_FALSE(calculator->isRunning());
    }
    EXPECT_NE(makeCalculator(11), makeCalculator(11));
}

TEST(CryptoppCalculator, ExceptionsInTheLoopBecomeResults)
{
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* result;
    };
    const Case cases[] = {
        {"library exception", [] { throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "bad"); },
         "53/4/5/4000"},
        {"allocation failure", [] { throw std::bad_alloc(); }, "53/6/5/4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calculator = makeCalculator(1);
        RecordingCallback heard;
        ScriptedStream stream(countingBytes(100));
        stream.beforeRead = [&](std::size_t index) {
            if (index == 1)
                c.thrower();
        };
        EXPECT_EQ(describe(calculator->calculate(&stream, 10, 0, &heard)), c.result);
        EXPECT_EQ(heard.events.back(), std::string("finished ") + c.result);
        EXPECT_FALSE(calculator->isRunning());
        EXPECT_EQ(digestText(*calculator), std::string(40, '0'));
    }
}

TEST(CryptoppCalculator, NewCalculatorShowsZeroDigest)
{
    const auto calculator = makeCalculator(1);
    EXPECT_EQ(digestText(*calculator), std::string(40, '0'));
}

TEST(OneShotHash, EmptyInputsUnknownIdsAndReplacement)
{
    std::vector<std::uint8_t> out{1, 2, 3};
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(cpp::hashBuffer(out, 23, nullptr, 9), SErrorCode{});
    EXPECT_EQ(out, std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(cpp::hashBuffer(out, 401, digits, 0), SErrorCode{});
    EXPECT_EQ(out, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(cpp::hashBuffer(out, 401, digits, -5), SErrorCode{});
    EXPECT_EQ(out.size(), 4u);

    out = {1, 2, 3};
    for (const std::uint32_t id : {100u, 0u, 302u, 0x80000001u}) {
        EXPECT_EQ(cpp::hashBuffer(out, id, digits, 9), (SErrorCode{5, 700})) << id;
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

} // namespace
