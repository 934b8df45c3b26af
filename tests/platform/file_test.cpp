#include "platform/file.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace p = quarvel::platform;
namespace fs = std::filesystem;

namespace {

class PlatformFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("brevinor-file-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "data.bin", std::ios::binary) << "hello, world";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

} // namespace

TEST_F(PlatformFile, OpenFailuresGiveWindowsNumbers)
{
    struct Case {
        const char* what;
        std::string path;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"missing file", path("missing.bin"), 2},
        {"missing parent folder", path("no-dir/missing.bin"), 3},
        {"path through a regular file", path("data.bin/inner"), 3},
        {"folder", dir_.string(), 5},
        {"empty path", "", 3},
    };
    for (const auto& c : cases) {
        p::Fd h(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(p::openFileForReading(c.path, h), c.code) << c.what;
        EXPECT_FALSE(h.valid()) << c.what;
    }
}

// Their reported size says nothing of their content: read by it, a FIFO,
// /dev/zero or a procfs file would pass for an empty file, a sysfs file for
// one that shrank, and a reader that goes to the end of the data never ends
// on /dev/zero.
TEST_F(PlatformFile, OnlyRegularFilesOpen)
{
    testsupport::FifoWithContent fifo;
    testsupport::BoundSocket socket(path("socket"));
    const auto bySize = p::EReadEnd::AtReportedSize;
    const auto toEnd = p::EReadEnd::AtEndOfData;
    struct Case {
        std::string path;
        std::uint32_t code;                    // openFileForReading
        int bySizeErrno;                       // openCFileForReading, AtReportedSize
        int toEndErrno;                        // openCFileForReading, AtEndOfData
    };
    const Case cases[] = {
        {fifo.path(), 50, EOPNOTSUPP, EOPNOTSUPP},
        {testsupport::endlessDevice, 50, EOPNOTSUPP, EOPNOTSUPP},
        {"/dev/null", 50, EOPNOTSUPP, EOPNOTSUPP},
        {socket.path(), 50, EOPNOTSUPP, EOPNOTSUPP},
        {dir_.string(), 5, EACCES, EACCES},
        // Reports size 0 but holds text: readable to its end only.
        {testsupport::procFileWithText, 50, EOPNOTSUPP, 0},
        // Reports 4096 whatever it holds: readable to its end only.
        {testsupport::sysfsFileWithText, 50, EOPNOTSUPP, 0},
        // Reports size 0 and its first read fails (EIO): refused by size, and
        // left to fail in the reads of a reader that goes to the end.
        {"/proc/self/mem", 30, EIO, 0},
    };
    for (const auto& c : cases) {
        p::Fd h(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(p::openFileForReading(c.path, h), c.code) << c.path;
        EXPECT_FALSE(h.valid()) << c.path;
        for (const auto& [end, expected] : {std::pair{bySize, c.bySizeErrno}, std::pair{toEnd, c.toEndErrno}}) {
            errno = 0;
            const p::CFile file = p::openCFileForReading(c.path, end);
            EXPECT_EQ(file == nullptr, expected != 0) << c.path;
            EXPECT_EQ(errno, expected) << c.path;
        }
    }

    // An empty regular file is still one, and the probe leaves a file alone.
    std::ofstream(path("empty.bin"));
    p::Fd h;
    ASSERT_EQ(p::openFileForReading(path("empty.bin"), h), 0u);
    const p::CFile file = p::openCFileForReading(path("data.bin"), bySize);
    ASSERT_NE(file, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 5, file.get()), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST_F(PlatformFile, UnreadableFileIsAccessDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    const std::string locked = path("locked.bin");
    std::ofstream(locked) << "x";
    fs::permissions(locked, fs::perms::none);
    p::Fd h;
    EXPECT_EQ(p::openFileForReading(locked, h), 5u);
}

TEST_F(PlatformFile, ReadsSizeAndBytesThenEnd)
{
    p::Fd h;
    ASSERT_EQ(p::openFileForReading(path("data.bin"), h), 0u);
    EXPECT_TRUE(::fcntl(h.get(), F_GETFD) & FD_CLOEXEC);

    std::int64_t size = -1;
    ASSERT_EQ(p::fileSize(h.get(), &size), 0u);
    EXPECT_EQ(size, 12);

    char buf[32] = {};
    std::uint32_t got = 0;
    ASSERT_EQ(p::readFile(h.get(), buf, 5, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "hello");
    ASSERT_EQ(p::readFile(h.get(), buf, sizeof buf, &got), 0u);
    EXPECT_EQ(std::string(buf, got), ", world");
    ASSERT_EQ(p::readFile(h.get(), buf, sizeof buf, &got), 0u);
    EXPECT_EQ(got, 0u);
}

TEST_F(PlatformFile, OtherWritersMayChangeTheOpenFile)
{
    p::Fd h;
    ASSERT_EQ(p::openFileForReading(path("data.bin"), h), 0u);
    std::ofstream(path("data.bin"), std::ios::binary | std::ios::app) << "!!";
    std::int64_t size = 0;
    ASSERT_EQ(p::fileSize(h.get(), &size), 0u);
    EXPECT_EQ(size, 14);
}

// A folder is flushed through a handle of its own; a pipe has nothing to put
// on a disk.
TEST_F(PlatformFile, FlushesGiveWindowsNumbers)
{
    const p::Fd file(::open(path("data.bin").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_GE(file.get(), 0);
    EXPECT_EQ(p::flushFile(file.get()), 0u);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const p::Fd reader(pipe[0]);
    const p::Fd writer(pipe[1]);
    EXPECT_EQ(p::flushFile(writer.get()), 87u);

    EXPECT_EQ(p::flushFolder(dir_.string()), 0u);
    EXPECT_EQ(p::flushFolder(path("data.bin")), 3u);
    EXPECT_EQ(p::flushFolder(path("missing")), 2u);
    EXPECT_EQ(p::flushFolder(path("missing/inner")), 3u);
}

TEST(PlatformFileHandle, InvalidHandleIsRefused)
{
    char buf[4];
    std::uint32_t got = 7;
    std::int64_t size = 0;
    const p::Fd none;
    EXPECT_EQ(p::readFile(none.get(), buf, 4, &got), 6u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(p::fileSize(none.get(), &size), 6u);
    EXPECT_EQ(p::writeFile(none.get(), buf, 4), 6u);
    EXPECT_EQ(p::flushFile(none.get()), 6u);
}

TEST(PlatformFileHandle, AWriteToAFullDeviceIsDiskFull)
{
    const p::Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    EXPECT_EQ(p::writeFile(full.get(), "settings", 8), 112u);
    const p::Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(null.get(), 0);
    EXPECT_EQ(p::writeFile(null.get(), "settings", 8), 0u);
}
