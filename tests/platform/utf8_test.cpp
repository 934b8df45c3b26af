// The UTF-8 codec against the Unicode Standard, chapter 3: the table of
// well-formed byte sequences (the first and last code point of each row),
// and the examples of U+FFFD substitution of maximal subparts, whose
// expected output the Standard prints beside each input.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace utf8 = quarvel::platform::utf8;
using utf8::EStatus;

namespace {

// "C2 80" -> the bytes C2 80.
std::string bytesOf(const char* hex)
{
    std::istringstream in(hex);
    std::string bytes;
    for (std::string byte; in >> byte;)
        bytes += static_cast<char>(std::strtoul(byte.c_str(), nullptr, 16));
    return bytes;
}

// The text as a decoder that follows the Standard's best practice reads it:
// each maximal subpart of a broken or cut sequence becomes one U+FFFD.
std::u32string substituted(const std::string& bytes)
{
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const utf8::SSequence sequence = utf8::decode(bytes.data() + at, bytes.size() - at);
        text += sequence.status == EStatus::Valid ? sequence.value : U'\xFFFD';
        at += sequence.length;
    }
    return text;
}

struct SWellFormed {
    char32_t value;
    const char* bytes;
};

// Each row of the table gives its first and last code point.
const std::vector<SWellFormed> wellFormed = {
    {0x0000, "00"},
    {0x007F, "7F"},
    {0x0080, "C2 80"},
    {0x07FF, "DF BF"},
    {0x0800, "E0 A0 80"},
    {0x0FFF, "E0 BF BF"},
    {0x1000, "E1 80 80"},
    {0xCFFF, "EC BF BF"},
    {0xD000, "ED 80 80"},
    {0xD7FF, "ED 9F BF"},
    {0xE000, "EE 80 80"},
    {0xFFFF, "EF BF BF"},
    {0x10000, "F0 90 80 80"},
    {0x3FFFF, "F0 BF BF BF"},
    {0x40000, "F1 80 80 80"},
    {0xFFFFF, "F3 BF BF BF"},
    {0x100000, "F4 80 80 80"},
    {0x10FFFF, "F4 8F BF BF"},
};

} // namespace

TEST(Utf8, WellFormedSequencesDecodeAndEncode)
{
    for (const auto& row : wellFormed) {
        SCOPED_TRACE(row.bytes);
        const std::string bytes = bytesOf(row.bytes);
        // A following byte is never taken into the sequence.
        const std::string followed = bytes + "A";
        const utf8::SSequence sequence = utf8::decode(followed.data(), followed.size());
        EXPECT_EQ(sequence.status, EStatus::Valid);
        EXPECT_EQ(sequence.length, bytes.size());
        EXPECT_EQ(sequence.value, row.value);
        std::string encoded;
        utf8::append(encoded, row.value);
        EXPECT_EQ(encoded, bytes);
    }
}

// A well-formed sequence that the input ends inside is cut short, with the
// bytes that are there counted; the same bytes before any other byte are
// broken.
TEST(Utf8, ASequenceTheInputEndsInsideIsCutShort)
{
    for (const auto& row : wellFormed) {
        const std::string bytes = bytesOf(row.bytes);
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(row.bytes) + " cut after " + std::to_string(cut));
            const utf8::SSequence sequence = utf8::decode(bytes.data(), cut);
            EXPECT_EQ(sequence.status, EStatus::CutShort);
            EXPECT_EQ(sequence.length, cut);
            const std::string followed = bytes.substr(0, cut) + "A";
            const utf8::SSequence broken = utf8::decode(followed.data(), followed.size());
            EXPECT_EQ(broken.status, EStatus::Broken);
            EXPECT_EQ(broken.length, cut);
        }
    }
}

TEST(Utf8, BrokenSequencesEndAtTheirMaximalSubparts)
{
    constexpr char32_t fffd = 0xFFFD;
    struct Case {
        const char* what;
        const char* bytes;
        std::u32string text;
    };
    const Case cases[] = {
        {"the example in the text", "61 F1 80 80 E1 80 C2 62 80 63 80 BF 64",
            {'a', fffd, fffd, fffd, 'b', fffd, 'c', fffd, fffd, 'd'}},
        {"non-shortest forms", "C0 AF E0 80 BF F0 81 82 41", {fffd, fffd, fffd, fffd, fffd, fffd, fffd, fffd, 'A'}},
        {"surrogates", "ED A0 80 ED BF BF ED AF 41", {fffd, fffd, fffd, fffd, fffd, fffd, fffd, fffd, 'A'}},
        {"other ill-formed sequences", "F4 91 92 93 FF 41 80 BF 42",
            {fffd, fffd, fffd, fffd, fffd, 'A', fffd, fffd, 'B'}},
        {"truncated sequences", "E1 80 E2 F0 91 92 F1 BF 41", {fffd, fffd, fffd, fffd, 'A'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(substituted(bytesOf(c.bytes)), c.text);
    }
}

// UTF-16 text may hold a surrogate without its partner; its value is written
// in the three-byte pattern of the Standard's bit distribution table, which
// the decoder refuses.
TEST(Utf8, ALoneSurrogateGetsTheThreeBytePattern)
{
    for (const auto& [value, bytes] : std::vector<SWellFormed>{{0xD800, "ED A0 80"}, {0xDFFF, "ED BF BF"}}) {
        SCOPED_TRACE(bytes);
        std::string encoded;
        utf8::append(encoded, value);
        EXPECT_EQ(encoded, bytesOf(bytes));
        EXPECT_EQ(utf8::decode(encoded.data(), encoded.size()).status, EStatus::Broken);
    }
}
