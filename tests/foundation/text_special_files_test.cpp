// Paths that name no plain text file, given where a text file is expected: a
// FIFO (nobody writing, or holding data), an endless device and a procfs file
// that reports size 0 but has text. Every opener must come back (a plain
// fopen waits for a writer for ever) and refuse the FIFO and the device: read
// to its end /dev/zero grows the text until the process aborts. The procfs
// file is read to its end by the readers; the stream that stops at the
// reported size refuses it, as it would pass for an empty file.

#include "foundation/io/file_streams.h"
#include "foundation/text/text_encoding.h"
#include "foundation/text/text_readers.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel;
namespace fs = std::filesystem;

namespace {

struct Opener {
    const char* what;
    std::function<SErrorCode(const std::string&)> open;
};

const Opener openers[] = {
    {"detectTextEncoding",
     [](const std::string& path) {
         std::uint32_t encoding = 99;
         const SErrorCode code = file::detectTextEncoding(encoding, path);
         return encoding == file::None ? code : SErrorCode{-1, static_cast<std::int32_t>(encoding)};
     }},
    {"Utf8FileReader", [](const std::string& path) { return file::Utf8FileReader().open(path, file::None); }},
    {"TextFileReader",
     [](const std::string& path) { return file::internal::TextFileReader<char>().open(path, file::None); }},
    {"IStreamUtf8File", [](const std::string& path) { return io::IStreamUtf8File().open(path.c_str()); }},
};

// Runs the open on its own thread so that one that waits fails the test
// instead of hanging it; `unblock` lets a stuck open go.
void expectOpen(const Opener& opener, const std::string& path, SErrorCode expected, const std::function<void()>& unblock)
{
    auto opened = std::async(std::launch::async, opener.open, path);
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        unblock();
        ADD_FAILURE() << opener.what << " waits on " << path;
        opened.wait();
        return;
    }
    EXPECT_EQ(opened.get(), expected) << opener.what << " on " << path;
}

} // namespace

TEST(TextFilesOnSpecialFiles, FifoWithoutWriterIsRefusedAtOnce)
{
    const fs::path dir = fs::temp_directory_path() / ("brevinor-empty-fifo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto unblock = [&] {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    };
    const SErrorCode expected[] = {{5, 41}, {5, 41}, {5, 41}, {3, EOPNOTSUPP}};
    for (std::size_t i = 0; i < std::size(openers); ++i)
        expectOpen(openers[i], fifo, expected[i], unblock);
    fs::remove_all(dir);
}

TEST(TextFilesOnSpecialFiles, FilesWhoseSizeIsNotTheirContentAreRefused)
{
    testsupport::FifoWithContent fifo;
    const testsupport::BoundSocket socket(fifo.path() + ".socket");
    struct Case {
        std::string path;
        SErrorCode expected[std::size(openers)];
    };
    const Case cases[] = {
        {fifo.path(), {{5, 41}, {5, 41}, {5, 41}, {3, EOPNOTSUPP}}},
        {testsupport::endlessDevice, {{5, 41}, {5, 41}, {5, 41}, {3, EOPNOTSUPP}}},
        {socket.path(), {{5, 41}, {5, 41}, {5, 41}, {3, EOPNOTSUPP}}},
        {testsupport::procFileWithText, {{0, 0}, {0, 0}, {0, 0}, {3, EOPNOTSUPP}}},
    };
    for (const auto& c : cases)
        for (std::size_t i = 0; i < std::size(openers); ++i)
            expectOpen(openers[i], c.path, c.expected[i], [] {});
}

TEST(TextFilesOnSpecialFiles, ProcfsTextIsReadToItsEnd)
{
    std::ifstream in(testsupport::procFileWithText);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    std::unique_ptr<file::ITextFileReader<char>> readers[] = {std::make_unique<file::Utf8FileReader>(),
                                                             std::make_unique<file::internal::TextFileReader<char>>()};
    for (auto& reader : readers) {
        ASSERT_EQ(reader->open(testsupport::procFileWithText, file::None), SErrorCode{});
        EXPECT_EQ(reader->readAll(), expected);
        EXPECT_EQ(reader->lastError(), SErrorCode{});
    }
}
