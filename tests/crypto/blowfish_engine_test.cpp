// The Blowfish-CBC engine: the published Blowfish answers through the same
// engine template with the vectors' key sizes, then the key state and the
// checks that keep partial blocks away from the library.

#include "blowfish_vectors.h"
#include "crypto/blowfish_cbc.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

using namespace ciphertest;
using hashtest::describe;
using quarvel::cryptopp::internal::BlowfishCbcDecryptorEngine;
using quarvel::cryptopp::internal::BlowfishCbcEncryptorEngine;
using quarvel::cryptopp::internal::CSymmetricDecryptorEngine;
using quarvel::cryptopp::internal::CSymmetricEncryptorEngine;

namespace {

using Encryption = CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption;
using Decryption = CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption;

// Runs one vector through an engine whose key size is the vector's: a single
// block under a zero IV is the ECB answer.
template <typename Engine>
Bytes transform(Engine& engine, const SBlockVector& vector, const Bytes& input)
{
    EXPECT_EQ(describe(engine.setKey(vector.key.data(), static_cast<std::int32_t>(vector.key.size()),
                                     vector.iv.data(), static_cast<std::int32_t>(vector.iv.size()))),
              "0/0/0/0");
    Bytes out(input.size());
    std::int32_t written = -1;
    EXPECT_EQ(describe(engine.process(input.data(), static_cast<std::int32_t>(input.size()), out.data(),
                                      static_cast<std::int32_t>(out.size()), &written)),
              "0/0/0/0");
    EXPECT_EQ(written, static_cast<std::int32_t>(input.size()));
    engine.release();
    return out;
}

TEST(BlowfishKnownAnswers, EcbTableWithEightByteKeys)
{
    ASSERT_EQ(cipherVectors().ecb.size(), 33u);
    CSymmetricEncryptorEngine<Encryption, 804, 8, 8, 8, 0> encryptor;
    CSymmetricDecryptorEngine<Decryption, 804, 8, 8, 8, 0> decryptor;
    for (const SBlockVector& vector : cipherVectors().ecb) {
        SCOPED_TRACE(toHexText(vector.key) + " " + toHexText(vector.plain));
        EXPECT_EQ(toHexText(transform(encryptor, vector, vector.plain)), toHexText(vector.cipher));
        EXPECT_EQ(toHexText(transform(decryptor, vector, vector.cipher)), toHexText(vector.plain));
    }
}

TEST(BlowfishKnownAnswers, CbcVectorChainsAcrossCalls)
{
    ASSERT_EQ(cipherVectors().cbc.size(), 1u);
    const SBlockVector& vector = cipherVectors().cbc.front();
    CSymmetricEncryptorEngine<Encryption, 804, 16, 8, 8, 0> encryptor;
    EXPECT_EQ(toHexText(transform(encryptor, vector, vector.plain)), toHexText(vector.cipher));

    // The same chain fed one block at a time, as the stream loop feeds chunks.
    ASSERT_EQ(describe(encryptor.setKey(vector.key.data(), 16, vector.iv.data(), 8)), "0/0/0/0");
    Bytes out(vector.plain.size());
    for (std::size_t offset = 0; offset < out.size(); offset += 8)
        ASSERT_EQ(describe(encryptor.process(vector.plain.data() + offset, 8, out.data() + offset, 8, nullptr)),
                  "0/0/0/0");
    EXPECT_EQ(toHexText(out), toHexText(vector.cipher));

    CSymmetricDecryptorEngine<Decryption, 804, 16, 8, 8, 0> decryptor;
    EXPECT_EQ(toHexText(transform(decryptor, vector, vector.cipher)), toHexText(vector.plain));
}

TEST(BlowfishCbcEngine, Identity)
{
    BlowfishCbcEncryptorEngine engine;
    EXPECT_EQ(engine.getLibraryType(), 1);
    EXPECT_EQ(engine.getAlgorithmId(), 804);
    EXPECT_EQ(engine.getKeySize(), 56);
    EXPECT_EQ(engine.getIvSize(), 8);
    EXPECT_EQ(engine.getBlockSize(), 8);
    EXPECT_EQ(engine.getOutputOverhead(), 0);
    EXPECT_EQ(engine.getLibraryVersion(), 562);
    EXPECT_EQ(describe(engine.finish()), "0/0/0/0");
}

TEST(BlowfishCbcEngine, SetKeyChecksInOrder)
{
    const Bytes key(56, 1), shortKey(55, 1), iv(8, 0);
    BlowfishCbcDecryptorEngine engine;
    EXPECT_EQ(describe(engine.setKey(nullptr, 56, iv.data(), 8)), "5/6/0/0");
    EXPECT_EQ(describe(engine.setKey(key.data(), 56, nullptr, 8)), "5/6/0/0");
    EXPECT_EQ(describe(engine.setKey(shortKey.data(), 55, iv.data(), 7)), "5/4040/0/0");
    EXPECT_EQ(describe(engine.setKey(key.data(), 56, iv.data(), 7)), "5/4041/0/0");
    EXPECT_FALSE(engine.isKeySet());

    EXPECT_EQ(describe(engine.setKey(key.data(), 56, iv.data(), 8)), "0/0/0/0");
    EXPECT_TRUE(engine.isKeySet());
    EXPECT_EQ(describe(engine.setKey(key.data(), 56, iv.data(), 8)), "5/4007/0/0");
    engine.release();
    EXPECT_FALSE(engine.isKeySet());
    EXPECT_EQ(describe(engine.setKey(key.data(), 56, iv.data(), 8)), "0/0/0/0");
}

TEST(BlowfishCbcEngine, ProcessRefusesWhatTheModeWouldMangle)
{
    const Bytes key(56, 7), iv(8, 0), in(16, 0x5A);
    Bytes out(16, 0xEE);
    std::int32_t written = -1;
    BlowfishCbcEncryptorEngine engine;

    EXPECT_EQ(describe(engine.process(in.data(), 16, out.data(), 16, &written)), "5/4006/0/0");
    ASSERT_EQ(describe(engine.setKey(key.data(), 56, iv.data(), 8)), "0/0/0/0");

    struct SCase {
        const char* name;
        const std::uint8_t* in;
        std::int32_t inSize;
        std::uint8_t* out;
        std::int32_t outSize;
        const char* result;
    };
    const SCase cases[] = {
        {"no input", nullptr, 16, out.data(), 16, "0/0/0/0"},
        {"empty input", in.data(), 0, out.data(), 16, "0/0/0/0"},
        {"no output", in.data(), 16, nullptr, 16, "5/16/0/0"},
        {"output size 0", in.data(), 16, out.data(), 0, "5/16/0/0"},
        {"output too small", in.data(), 16, out.data(), 8, "5/21/0/0"},
        {"partial block", in.data(), 12, out.data(), 16, "5/5/0/0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(engine.process(c.in, c.inSize, c.out, c.outSize, &written)), c.result);
        EXPECT_EQ(written, -1);
        EXPECT_EQ(out, Bytes(16, 0xEE));
    }
}

} // namespace
