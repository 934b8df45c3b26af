// A setting value as stored hexadecimal text: the OpenSSL-written streams
// decrypt, texts round-trip, damaged or foreign texts give their codes and
// leave the output alone.

#include "blowfish_vectors.h"
#include "crypto/setting_encryption.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace ciphertest;
using hashtest::describe;
using quarvel::crypto::decryptStringFromHex;
using quarvel::crypto::encryptStringToHex;

namespace {

const std::string passPhrase = "k3Y";

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Two digits, a blank, two digits, a line break, ...
std::string spread(const std::string& hex)
{
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        text += hex.substr(i, 2) + (i % 4 == 0 ? " " : "\r\n\t");
    return text;
}

std::string hexOf(const std::string& plain)
{
    std::string hex = "unchanged";
    EXPECT_EQ(describe(encryptStringToHex(hex, plain, passPhrase)), "0/0/0/0");
    return hex;
}

TEST(SettingEncryption, StoredTextsOfOpenSslDecrypt)
{
    for (const SStreamVector& vector : cipherVectors().streams) {
        if (vector.plain.empty())
            continue;
        SCOPED_TRACE(vector.plain);
        const std::string hex = toHexText(vector.stream);
        for (const std::string& text : {hex, lowerCase(hex), spread(hex), hex + "7"}) {
            std::string plain = "before";
            EXPECT_EQ(describe(decryptStringFromHex(plain, text, vector.passPhrase)), "0/0/0/0");
            EXPECT_EQ(plain, vector.plain);
        }
    }
}

TEST(SettingEncryption, RoundTripsUtf8Text)
{
    const std::string texts[] = {"p",
                                 "Hello, wo!",
                                 "pässwörd mit Umlauten",
                                 "\xF0\x9D\x84\x9E clef, \xF0\x9F\x98\x80 face",
                                 std::string(57, 'z'),
                                 std::string(70000, 'q')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const std::string hex = hexOf(text);
        EXPECT_EQ(hex.size(), 2 * (56 + (text.size() + 7) / 8 * 8));
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        std::string plain;
        EXPECT_EQ(describe(decryptStringFromHex(plain, hex, passPhrase)), "0/0/0/0");
        EXPECT_EQ(plain, text);
    }
    EXPECT_EQ(hexOf("0123456789").size(), 144u);
}

TEST(SettingEncryption, EmptyValuesAndEmbeddedNul)
{
    std::string hex = "unchanged";
    EXPECT_EQ(describe(encryptStringToHex(hex, "", passPhrase)), "0/0/0/0");
    EXPECT_EQ(hex, "");
    for (const std::string text : {"", "  \r\n\t "}) {
        std::string plain = "unchanged";
        EXPECT_EQ(describe(decryptStringFromHex(plain, text, passPhrase)), "0/0/0/0");
        EXPECT_EQ(plain, "");
    }

    const std::string withNul("abc\0def", 7);
    std::string plain;
    EXPECT_EQ(describe(decryptStringFromHex(plain, hexOf(withNul), passPhrase)), "0/0/0/0");
    EXPECT_EQ(plain, "abc");
}

TEST(SettingEncryption, SameLengthSharesOnlyTheFirst96Digits)
{
    const std::string first = hexOf("same value");
    const std::string second = hexOf("same value");
    EXPECT_EQ(first.substr(0, 96), second.substr(0, 96));
    EXPECT_NE(first.substr(96), second.substr(96));
    EXPECT_EQ(first.substr(0, 96), hexOf("othr value").substr(0, 96));
}

TEST(SettingEncryption, FailuresLeaveTheOutputAlone)
{
    const std::string hex = toHexText(cipherVectors().streams.at(1).stream);
    ASSERT_EQ(hex.size(), 144u);
    std::string cutInHeader = hex.substr(0, 110);
    std::string withG = hex;
    withG[41] = 'G';
    struct SCase {
        const char* name;
        std::string text;
        std::string passPhrase;
        const char* result;
    };
    const SCase cases[] = {
        {"another pass phrase", hex, "k3y", "5/4003/0/0"},
        {"the empty pass phrase", hex, "", "5/4003/0/0"},
        {"a letter that is no digit", withG, passPhrase, "5/5/0/0"},
        {"text that is no hexadecimal", "password", passPhrase, "5/5/0/0"},
        {"cut inside the header", cutInHeader, passPhrase, "5/4004/0/0"},
        {"cut inside the data", hex.substr(0, 128), passPhrase, "5/4005/0/0"},
        {"cut inside the padding", hex.substr(0, 140), passPhrase, "5/4005/0/0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = "unchanged";
        EXPECT_EQ(describe(decryptStringFromHex(plain, c.text, c.passPhrase)), c.result);
        EXPECT_EQ(plain, "unchanged");
    }
}

} // namespace
