/*
 * Exercises two file readers behind one read interface: a raw one that delivers the file's bytes
 * as they are, and a text one that skips a leading byte order mark and hands out at most one line
 * per read. The tests write small files into a temporary folder or take stored fixtures, open a
 * stream, drain it in blocks and then look at the last error, the size and the begin and end
 * flags. A stream takes one successful open in its life here, and a read that returns false has to
 * be told apart by lastError: a clean code means the end, another one a failure.
 */
#include "foundation/io/file_streams.h"
#include "foundation/text/strings.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using quarvel::io::IStreamUtf8File;
using quarvel::io::internal::IIStream;
using quarvel::test::fileBytes;
using quarvel::test::textFixture;
using FileStream = quarvel::io::internal::IStreamFile<char16_t>;
namespace fs = std::filesystem;

namespace {

// FileStream takes its path as char16_t, while the tests build paths as UTF-8, so they are
// converted here first.
std::u16string wide(const std::string& utf8) { return quarvel::util::utf8ToWide(utf8).value(); }

// Reads until read() says no; returns what came and leaves the last code.
std::string drain(IIStream<char>& stream, std::int32_t block, std::vector<std::uint32_t>* pieces = nullptr)
{
    // The count is used only after a read that returned true, because a refused read may leave it
    // as it was.
    std::string out;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(block));
    std::uint32_t got = 0;
    while (stream.read(buf.data(), block, &got)) {
        out.append(reinterpret_cast<const char*>(buf.data()), got);
        if (pieces)
            pieces->push_back(got);
        // A read that succeeds with no bytes makes no progress, so without this stop such a stream
        // would keep the loop running for ever.
        if (got == 0)
            break;
    }
    return out;
}

// Both suite names below are aliases of this class, so raw and text tests get the same folder
// handling. The folder is made before a test and removed with its contents after it.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests within one process reuse the name, which works because TearDown empties it in
        // between.
        dir_ = fs::temp_directory_path() / ("brevinor-streams-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // the file, so the bytes are there before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

using FileStreamTest = TempFolder;
using Utf8FileStreamTest = TempFolder;

} // namespace

TEST_F(FileStreamTest, DeliversEveryByteOfEachFixture)
{
    for (const char* name : {"utf8-bom.txt", "utf16le-astral.txt", "invalid-utf8.txt", "one-byte.txt"}) {
        const std::string path = textFixture(name);
        FileStream stream;
        ASSERT_EQ(stream.open(wide(path).c_str()), SErrorCode{}) << name;
        EXPECT_TRUE(stream.isAtBegin()) << name;
        EXPECT_EQ(stream.size(), static_cast<std::int64_t>(fileBytes(path).size())) << name;
        // Blocks of 3 fall across two-byte units and longer characters, and the expected text is
        // the whole file with its mark: the raw stream must not interpret what it reads.
        EXPECT_EQ(drain(stream, 3), fileBytes(path)) << name;
        EXPECT_TRUE(stream.isAtEnd()) << name;
        EXPECT_EQ(stream.lastError(), SErrorCode{}) << name;
    }
}

TEST_F(FileStreamTest, OpenFailuresGiveTheirCodes)
{
    write("plain.bin", "x");
    struct Case {
        const char* what;
        std::u16string path;
        SErrorCode code;
    };
    // A missing last name and a missing folder on the way have different codes, 2 and 3. A regular
    // file used as a folder is answered like the missing folder.
    const Case cases[] = {
        {"empty path", u"", {5, 5}},
        {"missing file", wide((dir_ / "missing.bin").string()), {1, 2}},
        {"missing folder", wide((dir_ / "nope" / "missing.bin").string()), {1, 3}},
        {"folder", wide(dir_.string()), {1, 5}},
        // Tests run as root, who may read anything: a path through a regular
        // file is the unreadable path that still fails for root.
        {"path through a file", wide((dir_ / "plain.bin" / "x").string()), {1, 3}},
    };
    for (const auto& c : cases) {
        FileStream stream;
        EXPECT_EQ(stream.open(c.path.c_str()), c.code) << c.what;
        // After a failed open the stream claims to be at its end but not at its beginning, so a
        // loop that runs until isAtEnd stops at once.
        EXPECT_TRUE(stream.isAtEnd()) << c.what;
        EXPECT_FALSE(stream.isAtBegin()) << c.what;
    }
    FileStream stream;
    EXPECT_EQ(stream.open(nullptr), (SErrorCode{5, 5}));
}

TEST_F(FileStreamTest, FileWithoutReadPermissionIsAccessDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    const std::string path = write("locked.bin", "x");
    // TearDown can still delete this file, since removing a name needs rights on the folder and
    // not on the file.
    fs::permissions(path, fs::perms::none);
    FileStream stream;
    EXPECT_EQ(stream.open(wide(path).c_str()), (SErrorCode{1, 5}));
}

TEST_F(FileStreamTest, SecondOpenIsRefusedAndKeepsTheFirstFile)
{
    const std::string first = write("first.bin", "first");
    const std::string second = write("second.bin", "2nd");
    FileStream stream;
    ASSERT_EQ(stream.open(wide(first).c_str()), SErrorCode{});
    // The refusal must leave the open file and its position alone, which the drain afterwards
    // proves by returning all five bytes of the first file.
    EXPECT_EQ(stream.open(wide(second).c_str()), (SErrorCode{5, 7}));
    EXPECT_EQ(drain(stream, 64), "first");
}

TEST_F(FileStreamTest, NonAsciiPathIsFound)
{
    // The name is created from UTF-8 bytes and opened from UTF-16. Its last character takes four
    // bytes in the one and a surrogate pair in the other, so the stream has to join the pair when
    // it converts the path.
    write("d\xC3\xA9j\xC3\xA0-\xF0\x9F\x98\x80.bin", "ok");
    const std::u16string path = wide(dir_.string()) + u"/d\u00e9j\u00e0-\U0001F600.bin";
    FileStream stream;
    ASSERT_EQ(stream.open(path.c_str()), SErrorCode{});
    EXPECT_EQ(drain(stream, 8), "ok");
}

TEST_F(FileStreamTest, ReadOutsideTheOpenStateAndArguments)
{
    FileStream stream;
    std::uint8_t byte = 0x5A;
    std::uint32_t got = 99;
    // A request for zero bytes succeeds even with no file open and no buffer, and it still sets
    // the count, here from 99 to 0. Asking for one byte in the same state fails.
    EXPECT_TRUE(stream.read(nullptr, 0, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(stream.read(&byte, 1, &got));
    EXPECT_EQ(stream.lastError(), (SErrorCode{5, 104}));

    ASSERT_EQ(stream.open(wide(textFixture("one-byte.txt")).c_str()), SErrorCode{});
    // The null buffer is refused before the file's only byte is consumed, so the readByte that
    // follows still gets it and also resets the last error.
    EXPECT_FALSE(stream.read(nullptr, 1, &got));
    EXPECT_EQ(stream.lastError(), (SErrorCode{5, 5}));
    EXPECT_TRUE(stream.readByte(&byte));
    EXPECT_EQ(byte, 'x');
    EXPECT_EQ(stream.lastError(), SErrorCode{});

    got = 99;
    byte = 0x5A;
    // The end of the file is a false return with a clean last error. Count and buffer keep their
    // old values, so a caller must not use them after false.
    EXPECT_FALSE(stream.read(&byte, 1, &got));
    EXPECT_EQ(got, 99u);
    EXPECT_FALSE(stream.readByte(&byte));
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(stream.lastError(), SErrorCode{});
}

// No count pointer: refused like a null buffer, before anything is read.
TEST_F(FileStreamTest, NullCountIsRefusedByBothFileStreams)
{
    FileStream raw;
    ASSERT_EQ(raw.open(wide(textFixture("one-byte.txt")).c_str()), SErrorCode{});
    IStreamUtf8File text;
    ASSERT_EQ(text.open(textFixture("no-bom.txt").c_str()), SErrorCode{});
    IIStream<char>* streams[] = {&raw, &text};
    for (auto* stream : streams) {
        std::uint8_t buffer[4] = {};
        EXPECT_FALSE(stream->read(buffer, 4, nullptr));
        EXPECT_EQ(stream->lastError(), (SErrorCode{5, 5}));
        // A zero length excuses a null buffer but not a null count, because the count has to be
        // written even then.
        EXPECT_FALSE(stream->read(buffer, 0, nullptr));
        EXPECT_EQ(stream->lastError(), (SErrorCode{5, 5}));
        EXPECT_TRUE(stream->isAtBegin());
    }
}

// The size is the one at open; the content is what the file holds when it is
// read, so a file that is still being written is read on to its new end.
TEST_F(FileStreamTest, SizeIsTakenAtOpenAndAGrownFileIsReadToItsEnd)
{
    const std::string path = write("changing.bin", "abcdef");
    {
        FileStream grown;
        ASSERT_EQ(grown.open(wide(path).c_str()), SErrorCode{});
        std::ofstream(path, std::ios::binary | std::ios::app) << "ghi";
        std::vector<std::uint32_t> pieces;
        EXPECT_EQ(drain(grown, 4, &pieces), "abcdefghi");
        // Nine bytes in blocks of 4 come as 4, 4 and 1, although size() still says 6. Having read
        // past that size also counts as being at the end.
        EXPECT_EQ(pieces, (std::vector<std::uint32_t>{4, 4, 1}));
        EXPECT_EQ(grown.lastError(), SErrorCode{});
        EXPECT_EQ(grown.size(), 6);
        EXPECT_TRUE(grown.isAtEnd());
    }
    FileStream shrunk;
    ASSERT_EQ(shrunk.open(wide(path).c_str()), SErrorCode{});
    // The file held nine bytes at open, so only two of them are left to read.
    fs::resize_file(path, 2);
    std::vector<std::uint32_t> pieces;
    EXPECT_EQ(drain(shrunk, 4, &pieces), "ab");
    // Its end is answered as any end is; the size at open stays for the
    // reader to see that it came early.
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(shrunk.lastError(), SErrorCode{});
    EXPECT_EQ(shrunk.size(), 9);
    // isAtEnd goes by the size at open: 2 bytes of 9 were delivered, so it stays false although no
    // more will come.
    EXPECT_FALSE(shrunk.isAtEnd());
}

TEST_F(Utf8FileStreamTest, ServesTheBytesAfterTheMarkInLinePieces)
{
    struct Case {
        const char* name;
        std::size_t markLength;
        std::vector<std::uint32_t> pieces;
        SErrorCode endCode; // a file with a mark never reaches its size
    };
    // Pieces end after a 0A byte, whatever the encoding. In UTF-16LE that byte is the first of its
    // unit, so the first piece has 5 bytes and the unit's zero byte opens the next one; in
    // UTF-16BE it is the second, which gives 6.
    const Case cases[] = {
        {"no-bom.txt", 0, {3, 2}, {0, 0}},
        {"crlf.txt", 0, {5, 5}, {0, 0}},
        {"utf8-bom.txt", 3, {7, 7}, {5, 3}},
        {"utf8-mark-only.txt", 3, {}, {5, 3}},
        {"utf16le-bom.txt", 2, {5, 3}, {5, 3}},
        {"utf16be-bom.txt", 2, {6, 2}, {5, 3}},
        {"utf32le-bom.txt", 4, {8}, {5, 3}},
        {"utf32be-bom.txt", 4, {8}, {5, 3}},
        {"ff-fe-00.bin", 2, {1}, {5, 3}},
        {"one-byte.txt", 0, {1}, {0, 0}},
        {"empty.txt", 0, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::string path = textFixture(c.name);
        const std::string bytes = fileBytes(path);
        IStreamUtf8File stream;
        ASSERT_EQ(stream.open(path.c_str()), SErrorCode{}) << c.name;
        EXPECT_EQ(stream.size(), static_cast<std::int64_t>(bytes.size())) << c.name;
        EXPECT_EQ(stream.isAtBegin(), true) << c.name;
        std::vector<std::uint32_t> pieces;
        EXPECT_EQ(drain(stream, 100, &pieces), bytes.substr(c.markLength)) << c.name;
        EXPECT_EQ(pieces, c.pieces) << c.name;
        // The mark counts in size() but is not delivered: utf8-bom.txt has 17 bytes, of which 7 +
        // 7 = 14 arrive, so the stream ends 3 short with {5, 3} and isAtEnd stays false.
        EXPECT_EQ(stream.lastError(), c.endCode) << c.name;
        EXPECT_EQ(stream.isAtEnd(), c.markLength == 0) << c.name;
    }
}

TEST_F(Utf8FileStreamTest, ShortRequestsSplitLines)
{
    IStreamUtf8File stream;
    ASSERT_EQ(stream.open(textFixture("crlf.txt").c_str()), SErrorCode{});
    std::vector<std::uint32_t> pieces;
    EXPECT_EQ(drain(stream, 2, &pieces), "one\r\ntwo\r\n");
    // A piece stops at the line end even if the request has room left. Five bytes of a line, asked
    // for two at a time, come as 2, 2, 1, and the next line starts afresh.
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{2, 2, 1, 2, 2, 1}));
}

TEST_F(Utf8FileStreamTest, OpenFailuresGiveTheirCodes)
{
    write("plain.bin", "x");
    struct Case {
        const char* what;
        std::string path;
        SErrorCode code;
    };
    // Failures from the system carry the errno value as their second number, unlike the raw
    // stream's codes for the same paths. A folder is answered with EACCES.
    const Case cases[] = {
        {"empty path", "", {5, 5}},
        {"missing file", (dir_ / "missing.txt").string(), {3, ENOENT}},
        {"folder", dir_.string(), {3, EACCES}},
        {"path through a file", (dir_ / "plain.bin" / "x").string(), {3, ENOTDIR}},
    };
    for (const auto& c : cases) {
        IStreamUtf8File stream;
        EXPECT_EQ(stream.open(c.path.c_str()), c.code) << c.what;
        EXPECT_TRUE(stream.isAtEnd()) << c.what;
    }
    IStreamUtf8File stream;
    EXPECT_EQ(stream.open(nullptr), (SErrorCode{5, 5}));
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    EXPECT_FALSE(stream.read(&byte, 1, &got));
    EXPECT_EQ(stream.lastError(), (SErrorCode{5, 104}));
    got = 7;
    // The zero-byte read succeeds without an open file and clears the {5, 104} that the read
    // before it left.
    EXPECT_TRUE(stream.read(nullptr, 0, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream.lastError(), SErrorCode{});
}

TEST_F(Utf8FileStreamTest, SecondOpenIsRefused)
{
    IStreamUtf8File stream;
    ASSERT_EQ(stream.open(textFixture("no-bom.txt").c_str()), SErrorCode{});
    EXPECT_EQ(stream.open(textFixture("crlf.txt").c_str()), (SErrorCode{5, 7}));
    EXPECT_EQ(drain(stream, 100), "ab\ncd");
}

TEST_F(Utf8FileStreamTest, FileThatShrankEndsWithEndOfInput)
{
    // Larger than the C library's buffer, so the cut is seen while reading.
    const std::string text(200000, 'a');
    const std::string path = write("shrinking.txt", text);
    IStreamUtf8File stream;
    ASSERT_EQ(stream.open(path.c_str()), SErrorCode{});
    fs::resize_file(path, 4);
    const std::string delivered = drain(stream, 1000);
    // How much arrives depends on what the C library had buffered before the cut, so only an upper
    // bound can be tested.
    EXPECT_LT(delivered.size(), text.size());
    // The raw stream ends a shrunken file with a clean code; the text stream reports {5, 3} for
    // it.
    EXPECT_EQ(stream.lastError(), (SErrorCode{5, 3}));
    EXPECT_FALSE(stream.isAtEnd());
}
