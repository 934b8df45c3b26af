/*
 * Checks how text files are recognised, decoded and split into lines. Fixture files go through
 * detectTextEncoding, the decoding TextFileReader and the byte-preserving Utf8FileReader, and the
 * results are compared with tables of expected lines. Both readers are also driven through the
 * shared ITextFileReader interface, where they must return the same error codes for bad paths,
 * calls out of order and failing reads. TextDecoder is tested on its own over a scripted stream,
 * because a real file cannot be made to deliver short reads or to stall at a chosen byte.
 */
#include "foundation/text/text_readers.h"
#include "stream_doubles.h"
#include "text_fixture.h"

#include "foundation/text/text_decoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace quarvel::file;
using quarvel::test::fileBytes;
using quarvel::test::ScriptedInStream;
using quarvel::test::textFixture;
using Lines = std::vector<std::string>;

namespace {

// Collects lines until readLine() returns false. The string left by that last call is not
// recorded, so a reader has to return true for a final empty line if it is to count.
Lines readLines(ITextFileReader<char>& reader)
{
    Lines lines;
    std::string line;
    // More calls than any fixture has lines: a reader that never stops fails here.
    for (int i = 0; i < 20 && reader.readLine(line); ++i)
        lines.push_back(line);
    return lines;
}

// Puts line feeds between the lines and none after the last, the inverse of the readers'
// splitting. {"one\r", "two\r", ""} becomes "one\r\ntwo\r\n": the empty last line is what brings
// back the closing line feed.
std::string joined(const Lines& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

} // namespace

TEST(DetectTextEncoding, NamesTheMarkAFileStartsWith)
{
    struct Case {
        std::string path;
        std::uint32_t encoding;
        SErrorCode code;
    };
    // textFixture("") names the data folder itself. A folder gives the same code as a missing
    // file, {5, 41}, while an empty path has its own, {5, 40}.
    const Case cases[] = {
        {textFixture("utf8-bom.txt"), Utf8, {}},
        {textFixture("utf8-mark-only.txt"), Utf8, {}},
        {textFixture("utf16be-bom.txt"), Utf16BE, {}},
        {textFixture("utf16le-bom.txt"), Utf16LE, {}},
        {textFixture("utf32be-bom.txt"), Utf32BE, {}},
        {textFixture("utf32le-bom.txt"), Utf32LE, {}},
        {textFixture("fe-ff.bin"), Utf16BE, {}},
        {textFixture("ff-fe-00.bin"), Utf16LE, {}},
        {textFixture("ef-bb.bin"), None, {}},
        {textFixture("no-bom.txt"), None, {}},
        {textFixture("utf16be-no-bom.txt"), None, {}},
        {textFixture("empty.txt"), None, {}},
        {textFixture(""), None, {5, 41}},
        {textFixture("missing.txt"), None, {5, 41}},
        {"", None, {5, 40}},
    };
    for (const auto& c : cases) {
        // A start value that no case expects shows that the call writes the result itself, also
        // when it fails: the three error cases must come back as None, not as 99.
        std::uint32_t encoding = 99;
        EXPECT_EQ(detectTextEncoding(encoding, c.path), c.code) << c.path;
        EXPECT_EQ(encoding, c.encoding) << c.path;
    }
}

// A mark in the file outranks the caller's hint: utf16le-bom.txt opened with Utf16BE is still read
// as Utf16LE. The hint decides only where no mark was found, as for utf16be-no-bom.txt, and
// detectedEncoding() then stays None.
TEST(DecodingReader, DecodesEachFixtureByMarkOrHint)
{
    struct Case {
        const char* name;
        std::uint32_t hint;
        std::uint32_t detected;
        std::uint32_t readAs;
        Lines lines;
    };
    const Case cases[] = {
        {"utf8-bom.txt", None, Utf8, Utf8, {u8"h\u00e9llo", u8"w\u00f6rld", ""}},
        {"utf16be-bom.txt", None, Utf16BE, Utf16BE, {u8"A\u00e9", "B"}},
        {"utf16le-bom.txt", Utf16BE, Utf16LE, Utf16LE, {"AB", "C"}},
        {"utf16le-astral.txt", None, Utf16LE, Utf16LE, {u8"a\U0001F600b", u8"\U0001D11E"}},
        {"utf16be-no-bom.txt", Utf16BE, None, Utf16BE, {u8"x\u20ACy", "z"}},
        {"no-bom.txt", None, None, None, {"ab", "cd"}},
        {"no-bom.txt", Utf32BE, None, Utf32BE, {"ab", "cd"}},
        {"crlf.txt", None, None, None, {"one\r", "two\r", ""}},
        {"empty.txt", None, None, None, {""}},
        {"utf8-mark-only.txt", None, Utf8, Utf8, {""}},
        // Malformed sequences are dropped and the text goes on after them:
        // a bad lead byte, a missing continuation, an overlong form, an
        // encoded surrogate, a sequence cut off by the end of the file.
        {"invalid-utf8.txt", None, None, None, {"abcd", "e(f", "gh", "ij", "k"}},
        // A lone high surrogate, a lone low surrogate, an odd last byte.
        {"utf16le-broken.txt", None, Utf16LE, Utf16LE, {"ABC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        internal::TextFileReader<char> reader;
        ASSERT_EQ(reader.open(textFixture(c.name), c.hint), SErrorCode{});
        EXPECT_EQ(reader.detectedEncoding(), c.detected);
        EXPECT_EQ(reader.readEncoding(), c.readAs);
        EXPECT_EQ(readLines(reader), c.lines);
        EXPECT_EQ(reader.lastError(), SErrorCode{});
        // readLines() has just used up the file, so the full text expected here means that
        // readAll() begins at the start of the text and not at the current position.
        EXPECT_EQ(reader.readAll(), joined(c.lines));
        EXPECT_EQ(reader.lastError(), SErrorCode{});
        // After readAll() the position has to be set back explicitly before lines can be read
        // again. The first line must then come without the mark, as it did after open().
        ASSERT_EQ(reader.rewind(), SErrorCode{});
        std::string first;
        EXPECT_TRUE(reader.readLine(first));
        EXPECT_EQ(first, c.lines.front());
    }
}

// Only the two reported encodings are compared here and no text is read, so this test says nothing
// about the lines such a file yields.
TEST(DecodingReader, Utf32MarkIsSkippedAndReadAsUtf16LittleEndian)
{
    for (const auto& [name, mark] : {std::pair{"utf32be-bom.txt", Utf32BE}, std::pair{"utf32le-bom.txt", Utf32LE}}) {
        internal::TextFileReader<char> reader;
        ASSERT_EQ(reader.open(textFixture(name), None), SErrorCode{}) << name;
        EXPECT_EQ(reader.detectedEncoding(), mark) << name;
        EXPECT_EQ(reader.readEncoding(), Utf16LE) << name;
    }
}

TEST(Utf8Reader, ServesTheBytesAfterTheMarkUnchanged)
{
    struct Case {
        const char* name;
        std::uint32_t detected;
        std::size_t markLength;
        Lines lines;
    };
    // Lines are cut at the byte 0x0A whatever the file's real encoding. In the UTF-16 LE file the
    // line feed is 0A 00, so its second half opens the next line: "\0C\0", three bytes. The
    // explicit lengths keep the embedded zeros, and "ab\xFF" "cd" is split because the escape
    // would otherwise swallow the c and d as hex digits.
    const Case cases[] = {
        {"utf8-bom.txt", Utf8, 3, {u8"h\u00e9llo", u8"w\u00f6rld", ""}},
        {"utf16le-bom.txt", Utf16LE, 2, {std::string("A\0B\0", 4), std::string("\0C\0", 3)}},
        {"utf32le-bom.txt", Utf32LE, 4, {std::string("A\0\0\0B\0\0\0", 8)}},
        {"no-bom.txt", None, 0, {"ab", "cd"}},
        {"crlf.txt", None, 0, {"one\r", "two\r", ""}},
        {"empty.txt", None, 0, {""}},
        {"invalid-utf8.txt", None, 0, {"ab\xFF" "cd", "e\xC3(f", "g\xC0\xAFh", "i\xED\xA0\x80j", "k\xE2\x82"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = textFixture(c.name);
        Utf8FileReader reader;
        // The Utf16BE hint must have no effect: readEncoding() is Utf8 in each case, even where a
        // UTF-16 or UTF-32 mark was detected.
        ASSERT_EQ(reader.open(path, Utf16BE), SErrorCode{});
        EXPECT_EQ(reader.detectedEncoding(), c.detected);
        EXPECT_EQ(reader.readEncoding(), Utf8);
        EXPECT_EQ(reader.path(), path);
        EXPECT_EQ(reader.readAll(), fileBytes(path).substr(c.markLength));
        ASSERT_EQ(reader.rewind(), SErrorCode{});
        EXPECT_EQ(readLines(reader), c.lines);
        EXPECT_EQ(reader.lastError(), SErrorCode{});
        // Closing forgets the path and the detected mark, while readEncoding() stays Utf8 because
        // it does not depend on a file.
        reader.close();
        EXPECT_EQ(reader.path(), "");
        EXPECT_EQ(reader.detectedEncoding(), None);
        EXPECT_EQ(reader.readEncoding(), Utf8);
    }
}

TEST(TextReaders, RefuseBadPathsAndCallsOutOfOrder)
{
    const std::string folder = textFixture("");
    std::unique_ptr<ITextFileReader<char>> readers[] = {std::make_unique<Utf8FileReader>(),
                                                       std::make_unique<internal::TextFileReader<char>>()};
    for (auto& reader : readers) {
        EXPECT_EQ(reader->open("", None), (SErrorCode{5, 40}));
        EXPECT_EQ(reader->open(textFixture("missing.txt"), None), (SErrorCode{5, 41}));
        EXPECT_EQ(reader->open(folder, None), (SErrorCode{5, 41}));
        EXPECT_FALSE(reader->isOpen());

        // With no file open, readAll() returns the same empty string as for an empty file, so
        // lastError() is the only way to tell them apart.
        EXPECT_EQ(reader->rewind(), (SErrorCode{5, 104}));
        EXPECT_EQ(reader->readAll(), "");
        EXPECT_EQ(reader->lastError(), (SErrorCode{5, 104}));
        // A refused readLine() must leave the caller's string as it was, hence a start value that
        // can be recognised afterwards.
        std::string line = "kept";
        EXPECT_FALSE(reader->readLine(line));
        EXPECT_EQ(reader->lastError(), (SErrorCode{5, 104}));
        EXPECT_EQ(line, "kept");

        ASSERT_EQ(reader->open(textFixture("no-bom.txt"), None), SErrorCode{});
        // Opening over an open file is refused and does not disturb it: path and text are still
        // those of no-bom.txt. Another file can be opened only after close().
        EXPECT_EQ(reader->open(textFixture("crlf.txt"), None), (SErrorCode{5, 54}));
        EXPECT_EQ(reader->path(), textFixture("no-bom.txt"));
        EXPECT_EQ(reader->readAll(), "ab\ncd");
        reader->close();
        EXPECT_FALSE(reader->isOpen());
        ASSERT_EQ(reader->open(textFixture("crlf.txt"), None), SErrorCode{});
        EXPECT_EQ(reader->readAll(), "one\r\ntwo\r\n");
    }
}

// Reading /proc/self/mem at offset 0 fails with EIO: a real file whose read
// fails. Both readers must stop rather than hand out empty lines for ever.
TEST(TextReaders, ReadErrorEndsTheLinesAndIsReported)
{
    const std::string failing = "/proc/self/mem";
    if (!std::filesystem::exists(failing))
        GTEST_SKIP() << "no /proc";
    std::unique_ptr<ITextFileReader<char>> readers[] = {std::make_unique<Utf8FileReader>(),
                                                       std::make_unique<internal::TextFileReader<char>>()};
    for (auto& reader : readers) {
        // The open succeeds because the failure shows only once bytes are read.
        ASSERT_EQ(reader->open(failing, None), SErrorCode{});
        std::string line = "kept";
        // The first call still returns true, with an empty line and the error set. A caller that
        // looks only at the return value would take it for a real line.
        EXPECT_TRUE(reader->readLine(line));
        EXPECT_EQ(line, "");
        EXPECT_EQ(reader->lastError(), (SErrorCode{5, 45})) << "a cut line is marked as such";
        ASSERT_EQ(reader->rewind(), SErrorCode{});
        // After rewind() the same single empty line comes again and the next call returns false,
        // so the error does not turn into a run of empty lines.
        EXPECT_EQ(readLines(*reader), Lines{""});
        EXPECT_EQ(reader->readAll(), "");
        EXPECT_EQ(reader->lastError(), (SErrorCode{5, 45}));
    }
}

TEST(TextDecoder, ShortReadsFailuresAndStallsOfTheSource)
{
    // "a", U+1F600, "b", LF, "é" in UTF-16 LE and UTF-8.
    const std::string utf16le("a\0\x3D\xD8\x00\xDE" "b\0\n\0\xE9\0", 12);
    // Nine bytes: a at 0, the emoji at 1 to 4, b at 5, the line feed at 6 and the last letter at 7
    // and 8. The offsets in the UTF-8 cases below count in these.
    const std::string utf8("a\xF0\x9F\x98\x80" "b\n\xC3\xA9");
    const std::size_t never = ScriptedInStream::Never;
    struct Case {
        const char* what;
        const std::string& data;
        std::uint32_t encoding;
        std::size_t chunk;
        std::size_t failAt;
        std::size_t stallAt;
        Lines lines;
        bool failed;
    };
    // The UTF-16 failure at offset 4 falls between the two halves of the surrogate pair at 2 to 5,
    // so only "a" survives. In UTF-8, offset 7 is just past the line feed, which leaves an empty
    // second line, and a stall at 3 cuts the emoji.
    const Case cases[] = {
        {"UTF-16 one byte a read", utf16le, 21, 1, never, never, {u8"a\U0001F600b", u8"\u00e9"}, false},
        {"UTF-8 one byte a read", utf8, 1, 1, never, never, {u8"a\U0001F600b", u8"\u00e9"}, false},
        {"UTF-8 three bytes a read", utf8, 1, 3, never, never, {u8"a\U0001F600b", u8"\u00e9"}, false},
        {"fails inside a pair", utf16le, 21, 2, 4, never, {"a"}, true},
        {"fails after the first line", utf8, 1, never, 7, never, {u8"a\U0001F600b", ""}, true},
        {"fails at once", utf8, 1, never, 0, never, {""}, true},
        {"stalls before its end", utf8, 1, 2, never, 3, {"a"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInStream source(c.data);
        source.chunk(c.chunk).failAfter(c.failAt).stallAfter(c.stallAt);
        internal::TextDecoder decoder(source, c.encoding);
        Lines lines;
        std::string line;
        for (int i = 0; i < 20 && decoder.readLine(line); ++i)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        // The last line of an intact text also ends without a line feed, so failed() is what
        // separates a cut line from a complete one.
        EXPECT_EQ(decoder.failed(), c.failed);
        // Bounds the reads to one for each byte and two more, 14 for the 12 UTF-16 bytes. A
        // decoder that kept asking a stalled source would exceed it.
        EXPECT_LE(source.reads(), c.data.size() + 2);
    }
}
