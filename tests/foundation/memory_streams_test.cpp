/*
 * Checks three input streams, over plain text, hex text and a byte list, through their common read
 * interface, and then an output stream that collects bytes. A read reports success, a byte count
 * and a last error. The end of the data is a failed read without an error, while bad arguments set
 * 5/5 until a later call succeeds. The streams differ in how they treat a request for more than is
 * left.
 */
#include "foundation/io/memory_streams.h"

#include <gtest/gtest.h>

using quarvel::io::IStreamBytes;
using quarvel::io::OStreamBytes;
using TextStream = quarvel::io::internal::IStreamText<char>;
using HexStream = quarvel::io::internal::IStreamHexText<char>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One read of `size`; the bytes it delivered (got bytes, or all written ones
// when got was not set).
struct ReadResult {
    bool ok;
    // Stays 0xDEAD when the stream did not touch the count, which is different from setting it to
    // 0.
    std::uint32_t got;
    Bytes bytes;
};

ReadResult readOnce(quarvel::io::internal::IIStream<char>& stream, std::int32_t size)
{
    // At least one byte is allocated, so the stream gets a real buffer even for a size of zero or
    // less. The 0xEE fill makes unwritten bytes stand out.
    Bytes buf(static_cast<std::size_t>(size > 0 ? size : 1), 0xEE);
    std::uint32_t got = 0xDEAD;
    const bool ok = stream.read(buf.data(), size, &got);
    // Shrinks the buffer only for a count that was set and fits. Otherwise it is returned whole.
    if (got != 0xDEAD && got <= buf.size())
        buf.resize(got);
    return {ok, got, buf};
}

} // namespace

TEST(TextStream, ServesTheTextInPieces)
{
    const char* text = "hello";
    TextStream stream;
    // A stream that was never opened counts as being at its end.
    EXPECT_TRUE(stream.isAtEnd());
    ASSERT_EQ(stream.open(text), SErrorCode{});
    EXPECT_TRUE(stream.isAtBegin());
    EXPECT_EQ(stream.size(), 5);

    auto first = readOnce(stream, 3);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.bytes, (Bytes{'h', 'e', 'l'}));
    EXPECT_FALSE(stream.isAtBegin());
    // Asks for 10 with 2 left: a short read still succeeds, and only the next one fails.
    auto rest = readOnce(stream, 10);
    EXPECT_TRUE(rest.ok);
    EXPECT_EQ(rest.bytes, (Bytes{'l', 'o'}));
    EXPECT_TRUE(stream.isAtEnd());

    auto end = readOnce(stream, 10);
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(end.got, 0u);
    // A zero error code after a failed read is how a caller tells the end of the data from a bad
    // call.
    EXPECT_EQ(stream.lastError(), SErrorCode{});

    // Opening again starts over, with another text or none.
    ASSERT_EQ(stream.open("xy"), SErrorCode{});
    EXPECT_EQ(readOnce(stream, 10).bytes, (Bytes{'x', 'y'}));
    ASSERT_EQ(stream.open(nullptr), SErrorCode{});
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_EQ(stream.size(), 0);
}

TEST(TextStream, EmptyTextDeliversNothingAndLeavesGotAlone)
{
    TextStream stream;
    ASSERT_EQ(stream.open(""), SErrorCode{});
    // Empty text is at its end but not at its beginning, so isAtBegin() cannot serve as a check
    // that open() worked.
    EXPECT_FALSE(stream.isAtBegin());
    EXPECT_TRUE(stream.isAtEnd());
    auto r = readOnce(stream, 4);
    EXPECT_FALSE(r.ok);
    // A used-up text sets the count to 0, but an empty one leaves it alone, so callers should
    // initialise it themselves.
    EXPECT_EQ(r.got, 0xDEADu);
}

TEST(MemoryStreams, SizeZeroSucceedsAndNullArgumentsFailOnEveryStream)
{
    TextStream text;
    text.open("abc");
    HexStream hex;
    hex.open("0A0B");
    IStreamBytes bytes({'a', 'b'});
    TextStream unset;
    quarvel::io::internal::IIStream<char>* streams[] = {&text, &hex, &bytes, &unset};
    for (auto* stream : streams) {
        std::uint32_t got = 7;
        // With a size of zero or less the buffer is not needed, so null is accepted and the count
        // becomes 0.
        EXPECT_TRUE(stream->read(nullptr, 0, &got));
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(stream->read(nullptr, -5, &got));
        EXPECT_FALSE(stream->read(nullptr, 1, &got));
        EXPECT_EQ(stream->lastError(), (SErrorCode{5, 5}));
        // A successful call clears the error left by the one before.
        EXPECT_TRUE(stream->read(nullptr, 0, &got));
        EXPECT_EQ(stream->lastError(), SErrorCode{});

        // No count pointer: refused before anything is read or counted.
        std::uint8_t buffer[4] = {};
        EXPECT_FALSE(stream->read(buffer, 4, nullptr));
        EXPECT_EQ(stream->lastError(), (SErrorCode{5, 5}));
        EXPECT_FALSE(stream->read(buffer, 0, nullptr));
        EXPECT_EQ(stream->lastError(), (SErrorCode{5, 5}));
    }
    // None of the calls above consumed anything.
    EXPECT_EQ(bytes.size(), 2);
    EXPECT_EQ(text.isAtBegin(), true);
}

TEST(HexTextStream, OpenValidatesAndCountsBytes)
{
    struct Case {
        const char* text;
        SErrorCode code;
        std::int64_t size;
        Bytes bytes;
    };
    // Blanks are skipped even inside a pair, so "0 A" is the single byte 0x0A. Any other non-hex
    // character makes open() fail with 5/5 and leaves a size of 0.
    const Case cases[] = {
        {"0A 1b\tFF", {0, 0}, 3, {0x0A, 0x1B, 0xFF}},
        {"0 A", {0, 0}, 1, {0x0A}},
        {"00ab5F", {0, 0}, 3, {0x00, 0xAB, 0x5F}},
        {"0G", {5, 5}, 0, {}},
        {"", {0, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        HexStream stream;
        EXPECT_EQ(stream.open(c.text), c.code) << c.text;
        EXPECT_EQ(stream.size(), c.size) << c.text;
        Bytes out;
        std::uint8_t byte = 0;
        while (stream.readByte(&byte))
            out.push_back(byte);
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(HexTextStream, RejectedOrNullTextUnsetsTheStream)
{
    HexStream stream;
    ASSERT_EQ(stream.open("0A0B"), SErrorCode{});
    // A refused text also drops the one opened before, while null text does the same without an
    // error.
    EXPECT_EQ(stream.open("0G"), (SErrorCode{5, 5}));
    EXPECT_TRUE(stream.isAtEnd());
    ASSERT_EQ(stream.open("0A0B"), SErrorCode{});
    EXPECT_EQ(stream.open(nullptr), SErrorCode{});
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_EQ(stream.size(), 0);
}

TEST(HexTextStream, ReadSucceedsOnlyForCompletePairs)
{
    HexStream stream;
    ASSERT_EQ(stream.open("0A0B"), SErrorCode{});
    EXPECT_TRUE(stream.isAtBegin());
    auto pair = readOnce(stream, 2);
    EXPECT_TRUE(pair.ok);
    EXPECT_EQ(pair.bytes, (Bytes{0x0A, 0x0B}));
    auto end = readOnce(stream, 2);
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(end.got, 0u);

    // Trailing blanks keep the stream short of its end, but nothing more comes.
    ASSERT_EQ(stream.open("0A0B  "), SErrorCode{});
    EXPECT_TRUE(readOnce(stream, 2).ok);
    EXPECT_FALSE(stream.isAtEnd());
    EXPECT_FALSE(readOnce(stream, 2).ok);

    // Asking for more than the text holds fails, with the whole pairs delivered.
    ASSERT_EQ(stream.open("0102 0"), SErrorCode{});
    // Five digits make two whole pairs and a lone 0, which open() accepts. Unlike the plain text
    // stream, this one reports a short read as failure although bytes were delivered.
    auto tooMuch = readOnce(stream, 6);
    EXPECT_FALSE(tooMuch.ok);
    EXPECT_EQ(tooMuch.bytes[0], 0x01);
    EXPECT_EQ(tooMuch.bytes[1], 0x02);
}

TEST(BytesStream, ConsumesItsBytes)
{
    IStreamBytes stream({'\x01', '\x02', '\x03'});
    EXPECT_TRUE(stream.isAtBegin());
    auto two = readOnce(stream, 2);
    EXPECT_TRUE(two.ok);
    EXPECT_EQ(two.bytes, (Bytes{1, 2}));
    // size() is what remains, not the original length: 3 - 2 = 1.
    EXPECT_EQ(stream.size(), 1);
    auto last = readOnce(stream, 5);
    EXPECT_TRUE(last.ok);
    EXPECT_EQ(last.bytes, (Bytes{3}));
    EXPECT_TRUE(stream.isAtEnd());
    auto end = readOnce(stream, 5);
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(end.got, 0u);

    std::uint8_t byte = 0x77;
    EXPECT_FALSE(stream.readByte(&byte));
    // A failed readByte() leaves the caller's byte as it was.
    EXPECT_EQ(byte, 0x77);
}

TEST(BytesCollector, CollectsAndGivesHex)
{
    OStreamBytes out;
    const std::uint8_t data[] = {0x00, 0xAB};
    EXPECT_EQ(out.write(data, 2), 2);
    EXPECT_EQ(out.writeByte(0x5F), 1);
    EXPECT_EQ(out.toHex(), "00AB5F");
    EXPECT_EQ(out.bytes(), (std::vector<char>{'\x00', '\xAB', '\x5F'}));

    // Refused and zero-size writes both return 0, so only lastError() tells them apart.
    EXPECT_EQ(out.write(nullptr, 3), 0);
    EXPECT_EQ(out.lastError(), (SErrorCode{5, 5}));
    EXPECT_EQ(out.write(data, 0), 0);
    EXPECT_EQ(out.lastError(), SErrorCode{});
    EXPECT_EQ(out.write(nullptr, 3), 0);
    EXPECT_EQ(out.write(data, 1), 1);
    EXPECT_EQ(out.lastError(), SErrorCode{});
    // The last byte is data[0] from the one successful write. The refused writes added nothing.
    EXPECT_EQ(out.toHex(), "00AB5F00");
}
