// The cipher header: its check value against Keccak-256 computed by botan,
// and the fields a new header starts with.

#include "blowfish_vectors.h"
#include "crypto/cipher_header.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

using namespace ciphertest;
using hashtest::describe;
using namespace quarvel::cryptopp::internal;

namespace {

TEST(CipherHeader, CheckValueIsKeccakOfTheCheckBlock)
{
    ASSERT_EQ(cipherVectors().checks.size(), 3u);
    for (const SCheckVector& vector : cipherVectors().checks) {
        SCOPED_TRACE(vector.dataSize);
        Bytes out(32, 0);
        EXPECT_EQ(describe(computeHeaderCheckValue(out.data(), 804, vector.dataSize)), "0/0/0/0");
        EXPECT_EQ(toHexText(out), toHexText(vector.checkValue));
    }
    EXPECT_EQ(describe(computeHeaderCheckValue(nullptr, 804, 10)), "5/6/0/0");
}

TEST(CipherHeader, NewHeaderFields)
{
    SCipherHeader header;
    header.randomBytes[0] = 0x77;
    ASSERT_EQ(describe(makeCipherHeader(804, 10, header)), "0/0/0/0");
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.dataSize, 10u);
    EXPECT_EQ(toHexText(Bytes(header.checkValue, header.checkValue + 32)),
              toHexText(cipherVectors().checks.at(1).checkValue));
    EXPECT_EQ(Bytes(header.randomBytes, header.randomBytes + 6), Bytes(6, 0));

    // Stored little-endian, reserved bytes zero, and read back the same.
    Bytes stored(56, 0xEE);
    storeCipherHeader(header, stored.data());
    EXPECT_EQ(toHexText(Bytes(stored.begin(), stored.begin() + 2)), "0200");
    EXPECT_EQ(Bytes(stored.begin() + 34, stored.begin() + 40), Bytes(6, 0));
    EXPECT_EQ(toHexText(Bytes(stored.begin() + 40, stored.begin() + 48)), "0A00000000000000");
    EXPECT_EQ(Bytes(stored.begin() + 54, stored.end()), Bytes(2, 0));
    const SCipherHeader loaded = loadCipherHeader(stored.data());
    EXPECT_EQ(loaded.version, 2);
    EXPECT_EQ(loaded.dataSize, 10u);
}

TEST(CipherHeader, RandomBytesDifferFromRunToRun)
{
    SCipherHeader first, second;
    ASSERT_TRUE(quarvel::err::isOk(randomizeHeaderBytes(first)));
    ASSERT_TRUE(quarvel::err::isOk(randomizeHeaderBytes(second)));
    EXPECT_NE(Bytes(first.randomBytes, first.randomBytes + 6), Bytes(second.randomBytes, second.randomBytes + 6));
}

} // namespace
