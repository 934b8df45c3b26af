#include "foundation/text/strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>

using namespace quarvel::util;

namespace {

// "c3 a9" -> the two bytes; expected encodings below were produced with
// Python's codecs ("utf-8", "utf-16-be", "surrogatepass"), not with this code.
std::string bytes(const std::string& hex)
{
    std::istringstream in(hex);
    std::string out;
    unsigned value = 0;
    while (in >> std::hex >> value)
        out += static_cast<char>(value);
    return out;
}

std::u16string units(const std::string& hex)
{
    std::istringstream in(hex);
    std::u16string out;
    unsigned value = 0;
    while (in >> std::hex >> value)
        out += static_cast<char16_t>(value);
    return out;
}

} // namespace

TEST(Utf8Utf16, RoundTrips)
{
    struct Case {
        const char* utf8;
        const char* utf16;
    };
    const Case cases[] = {
        {"", ""},
        {"41", "0041"},
        {"61 00 62", "0061 0000 0062"},
        {"c2 80", "0080"},
        {"c3 a9", "00E9"},
        {"df bf", "07FF"},
        {"e0 a0 80", "0800"},
        {"e2 82 ac", "20AC"},
        {"ed 9f bf", "D7FF"},
        {"ee 80 80", "E000"},
        {"ef bf bf", "FFFF"},
        {"ef bb bf 78", "FEFF 0078"},
        {"f0 90 80 80", "D800 DC00"},
        {"f0 9f 98 80", "D83D DE00"},
        {"f4 8f bf bf", "DBFF DFFF"},
        {"61 f0 9f 98 80 62 f0 9f 98 80", "0061 D83D DE00 0062 D83D DE00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToWide(bytes(c.utf8)), units(c.utf16));
        EXPECT_TRUE(isUtf8(bytes(c.utf8)));
        EXPECT_EQ(wideToUtf8(units(c.utf16)), bytes(c.utf8));
    }
}

TEST(Utf8Utf16, MalformedUtf8IsRefused)
{
    const char* cases[] = {
        "80",                // continuation byte without a lead
        "bf",
        "61 80 62",
        "c0 80",             // overlong forms
        "c1 bf",
        "e0 80 80",
        "e0 9f bf",
        "f0 80 80 80",
        "f0 8f bf bf",
        "ed a0 80",          // encoded surrogates
        "ed bf bf",
        "ed a0 bd ed b8 80", // a surrogate pair spelt as two three-byte forms
        "f4 90 80 80",       // above U+10FFFF
        "f5 80 80 80",
        "f8 88 80 80 80",
        "fe",
        "ff",
        "c3",                // cut off by the end of the text
        "e2 82",
        "f0 9f 98",
        "c3 41",             // continuation missing
        "61 e2 28 a1",
        "f0 9f 41 80",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(utf8ToWide(bytes(c)), std::nullopt);
        EXPECT_FALSE(isUtf8(bytes(c)));
    }
}

TEST(Utf8Utf16, UnpairedSurrogatesAreWrittenAsThemselves)
{
    struct Case {
        const char* utf16;
        const char* utf8;
    };
    const Case cases[] = {
        {"D800", "ed a0 80"},
        {"DC00", "ed b0 80"},
        {"DC00 D800", "ed b0 80 ed a0 80"},
        {"0061 D83D", "61 ed a0 bd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf16);
        EXPECT_EQ(wideToUtf8(units(c.utf16)), bytes(c.utf8));
    }
}

// The same set as the C library's isspace in the "C" locale, for every byte,
// and nothing for the end of input or a byte read as a negative char.
TEST(AsciiBlank, MatchesTheCLocale)
{
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(quarvel::util::isAsciiBlank(c), std::isspace(c) != 0) << c;
    EXPECT_FALSE(quarvel::util::isAsciiBlank(EOF));
    EXPECT_FALSE(quarvel::util::isAsciiBlank(static_cast<char>(0x85)));
}

TEST(Trim, Narrow)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"  a b \r\n", "a b"},
        {"\t\t", ""},
        {"\v\fx\v\f", "x"},
        {"x", "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}, // UTF-8 no-break space is not ASCII space
        {" \xC3\xA9 ", "\xC3\xA9"},
        {"\x85x\x85", "\x85x\x85"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        trim(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Trim, Wide)
{
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"", u""},
        {u"\t y \n", u"y"},
        {u"\u3000x\u2028", u"x"},
        {u"\u1680\u2003 ", u""},
        {u"\u00A0x\u202F", u"\u00A0x\u202F"}, // no-break spaces are kept
        {u"\xD83D\xDE00 ", u"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        trim(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(EqualsNoCase, FoldsAsciiLettersOnly)
{
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {"Ab", "aB", true},
        {"", "", true},
        {"a", "a ", false},
        {"\xC3\x84", "\xC3\xA4", false}, // Ä and ä
        {"@[", "`{", false},             // neighbours of the letters do not fold
        {std::string("ab\0x", 4), "AB", true},
        {"abc", "abd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(equalsNoCase(c.b, c.a), c.equal);
    }
    EXPECT_TRUE(equalsNoCase(u"\u00C4B", u"\u00C4b"));
    EXPECT_FALSE(equalsNoCase(u"\u00C4", u"\u00E4"));
    EXPECT_FALSE(equalsNoCase(u"ok", u"ok "));
}

TEST(CStrings, NullAndEmpty)
{
    EXPECT_TRUE(isNullOrEmpty(nullptr));
    EXPECT_TRUE(isNullOrEmpty(""));
    EXPECT_FALSE(isNullOrEmpty(" "));
    EXPECT_EQ(fromCString(nullptr), "");
    EXPECT_EQ(fromCString("abc"), "abc");
    EXPECT_TRUE(emptyString().empty());
}
