/*
 * Tests the text helpers that turn bytes into hex and Base64, read hex digits and pairs back,
 * count the bytes in a hex text and recognise yes and no words. Tables of input and expected
 * result drive most of it. Outputs are filled with a marker such as "stale" or 99 beforehand,
 * which shows whether a function replaces its output, clears it or leaves it alone. The writers
 * replace or clear theirs, while the digit readers touch theirs only on success.
 */
#include "foundation/text/hex.h"

#include <gtest/gtest.h>

using namespace quarvel::util;

// Expected texts come from RFC 4648 section 10 and from Python's
// bytes.hex() / base64.b64encode().

TEST(Hex, ToHexWritesUpperCasePairs)
{
    struct Case {
        std::string bytes;
        std::string hex;
    };
    const Case cases[] = {
        {"", ""},
        {std::string("\x00\xAB\x0F", 3), "00AB0F"},
        {"\xFF\x10\x9A", "FF109A"},
        {"\xDE\xAD\xBE\xEF", "DEADBEEF"},
    };
    for (const auto& c : cases) {
        std::string narrow = "stale";
        toHex(narrow, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(narrow, c.hex);
        EXPECT_EQ(toHex(c.bytes.data(), c.bytes.size()), c.hex);
        std::u16string wide = u"stale";
        toHex(wide, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(wide, std::u16string(c.hex.begin(), c.hex.end()));
    }
    std::string out = "stale";
    // A null pointer with a non-zero length is treated as no data: the old text is cleared and
    // nothing is read.
    toHex(out, nullptr, 3);
    EXPECT_EQ(out, "");
}

TEST(Hex, DigitOfValue)
{
    const std::string digits = "0123456789ABCDEF";
    for (std::uint8_t v = 0; v < 16; ++v) {
        char narrow = 0;
        char16_t wide = 0;
        ASSERT_TRUE(hexDigit(narrow, v));
        ASSERT_TRUE(hexDigit(wide, v));
        EXPECT_EQ(narrow, digits[v]);
        EXPECT_EQ(wide, static_cast<char16_t>(digits[v]));
    }
    // 16 is the first value past the last digit and 255 the largest a byte can hold. Both must be
    // refused with the output unchanged.
    for (std::uint8_t v : {16, 255}) {
        char narrow = '?';
        char16_t wide = u'?';
        EXPECT_FALSE(hexDigit(narrow, v));
        EXPECT_FALSE(hexDigit(wide, v));
        EXPECT_EQ(narrow, '?');
        EXPECT_EQ(wide, u'?');
    }
}

TEST(Hex, DigitAndByteValues)
{
    struct Digit {
        char c;
        int value; // -1: not a digit
    };
    // The rejected characters are the direct neighbours of the three valid ranges in ASCII, where
    // a wrong comparison would show. The last one, B0, is the digit 0 with its top bit set and is
    // negative where char is signed.
    const Digit digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                            {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1},
                            {' ', -1}, {'\xB0', -1}};
    for (const auto& d : digits) {
        SCOPED_TRACE(d.c);
        std::uint8_t out = 99;
        EXPECT_EQ(hexDigitValue(out, d.c), d.value >= 0);
        EXPECT_EQ(out, d.value >= 0 ? d.value : 99);
    }

    struct Pair {
        char high;
        char low;
        int value;
    };
    // The first character is the high half: a and 0 give 10 * 16 + 0 = 160. One bad digit on
    // either side fails the whole pair and leaves the output at 99, with no half result.
    const Pair pairs[] = {{'f', 'F', 255}, {'a', '0', 0xA0}, {'0', 'a', 0x0A}, {'7', 'e', 0x7E},
                          {'0', 'g', -1}, {'G', '0', -1}, {' ', '1', -1}};
    for (const auto& p : pairs) {
        SCOPED_TRACE((std::string{p.high, p.low}));
        std::uint8_t out = 99;
        EXPECT_EQ(hexByteValue(out, p.high, p.low), p.value >= 0);
        EXPECT_EQ(out, p.value >= 0 ? p.value : 99);
    }
}

TEST(Hex, CountBytes)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t count;
    };
    // Characters are taken in pairs, and only a complete pair is checked. In "0a Z" the Z has no
    // partner and is ignored, but in "0a1Z" it completes a pair and fails the text.
    const Case cases[] = {
        {nullptr, true, 0},
        {"", true, 0},
        {"  ", true, 0},
        {"0a 1B\n2c", true, 3},
        {"0 a", true, 1},        // white space inside a pair
        {"\t0a\r\v\f", true, 1},
        {"0a1", true, 1},        // the lone last digit is ignored
        {"0a Z", true, 1},
        {"0a1Z", false, 1},
        {"x0", false, 0},
        {"0aXY0b", false, 1},
        {"\xA0" "0a", false, 0}, // 0xA0 is not white space
        {"DeadBeef", true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        std::uint64_t count = 77;
        EXPECT_EQ(countHexBytes(count, c.text), c.ok);
        // The count is written on failure too and holds the good pairs before the bad one:
        // "0aXY0b" gives 1, and the 0b behind the error is not reached.
        EXPECT_EQ(count, c.count);
    }
}

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Three bytes make four characters, and a shorter rest is padded with = signs. The single byte
    // f is 01100110, split into 011001 (25, Z) and 10 filled up to 100000 (32, g), hence Zg==.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string(1, '\0'), "AA=="},
        {"\xFF\xFF", "//8="},
        {"\xFB\xFF\xBF", "+/+/"},
        // Decodes to the whole alphabet in order: every six-bit value once.
        {std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
         "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf", 48),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "stale";
        toBase64(c.bytes.data(), c.bytes.size(), out);
        EXPECT_EQ(out, c.text);
    }
    std::string out = "stale";
    toBase64(nullptr, 4, out);
    EXPECT_EQ(out, "");
}

TEST(ParseBool, Words)
{
    struct Case {
        std::u16string word;
        bool positive;
        bool result;
    };
    // The flag picks the word list to search, and the result says whether the word is in it. So
    // "yes" against the negative list gives false, and an empty text is in neither list: false
    // alone does not mean the opposite answer. Case is ignored, but blanks around a word are not
    // trimmed.
    const Case cases[] = {
        {u"YES", true, true},
        {u"1", true, true},
        {u"Ok", true, true},
        {u"ofcouse", true, true},
        {u"TRUE", true, true},
        {u"Never", false, true},
        {u"0", false, true},
        {u"not", false, true},
        {u"No", false, true},
        {u"false", false, true},
        {u"yes", false, false},
        {u"no", true, false},
        {u"of course", true, false},
        {u" yes", true, false},
        {u"yes ", true, false},
        {u"y", true, false},
        {u"", true, false},
        {u"", false, false},
        {u"\uFF59es", true, false}, // full-width y does not fold
    };
    for (const auto& c : cases) {
        // Narrowing to char keeps only the low byte of the full-width letter, which is harmless
        // because this text is just a label for failures.
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()) + (c.positive ? " +" : " -"));
        EXPECT_EQ(parseBool(c.word, c.positive), c.result);
    }
}
