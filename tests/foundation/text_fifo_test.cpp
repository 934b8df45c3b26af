// A FIFO that nobody writes to, given where a text file is expected: every
// text opener must come back (a plain fopen waits for a writer for ever) and
// report what the seek past the mark or the empty first read gives.

#include "foundation/io/file_streams.h"
#include "foundation/text/text_encoding.h"
#include "foundation/text/text_readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel;
namespace fs = std::filesystem;

TEST(TextFilesOnFifo, OpenReturnsInsteadOfWaitingForAWriter)
{
    const fs::path dir = fs::temp_directory_path() / ("brevinor-fifo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::function<SErrorCode()> open;
        SErrorCode expected;
    };
    const Case cases[] = {
        // Nothing to read: no mark, no failure.
        {"detectTextEncoding",
         [&] {
             std::uint32_t encoding = 99;
             const SErrorCode code = file::detectTextEncoding(encoding, fifo);
             return encoding == file::None ? code : SErrorCode{-1, static_cast<std::int32_t>(encoding)};
         },
         {0, 0}},
        // A FIFO cannot seek: the move past the mark fails.
        {"Utf8FileReader", [&] { return file::Utf8FileReader().open(fifo, file::None); }, {5, 204}},
        {"TextFileReader", [&] { return file::internal::TextFileReader<char>().open(fifo, file::None); }, {5, 204}},
        {"IStreamUtf8File", [&] { return io::IStreamUtf8File().open(fifo.c_str()); }, {5, 204}},
    };
    for (const auto& c : cases) {
        auto opened = std::async(std::launch::async, c.open);
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the stuck open go, so the test ends with its failure.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << c.what << " waits for a writer";
            opened.wait();
            continue;
        }
        EXPECT_EQ(opened.get(), c.expected) << c.what;
    }
    fs::remove_all(dir);
}
