/*
 * Checks the platform layer's error numbers, process facts and path queries against the live
 * system, using tables of cases where only the inputs differ. Expected values come from the kernel
 * or the standard library where possible, such as getpid, /proc/self/exe and the current folder,
 * so the tests need Linux. Path tests make real files, folders, a FIFO and a socket, because the
 * answers depend on what stands at a name. Each test sets up its own state, so their order does
 * not matter.
 */
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/deep_current_folder.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace p = quarvel::platform;

TEST(PlatformErrors, ErrnoMapsToWin32Numbers)
{
    struct Case {
        int err;
        std::uint32_t win32;
    };
    const Case cases[] = {
        {0, 0},        {ENOENT, 2},        {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},
        {EISDIR, 5},   {EBADF, 6},         {ENOMEM, 8},  {EEXIST, 183}, {ENOSPC, 112},
        {ENAMETOOLONG, 206}, {EPROTO, p::ErrorGenFailure},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p::errnoToWin32(c.err), c.win32) << "errno " << c.err;
}

TEST(PlatformErrors, MissingParentFolderGivesPathNotFound)
{
    const auto dir = std::filesystem::temp_directory_path();
    // ENOENT alone does not tell a missing file from a missing folder, so the path decides: here
    // the parent exists, which gives 2, while below no-such-dir it does not, which gives 3.
    EXPECT_EQ(p::errnoToWin32ForPath(ENOENT, (dir / "no-such-file").string()), 2u);
    EXPECT_EQ(p::errnoToWin32ForPath(ENOENT, (dir / "no-such-dir" / "file").string()), 3u);
    EXPECT_EQ(p::errnoToWin32ForPath(EACCES, "/x/y"), 5u);
}

TEST(PlatformErrors, TextsForKnownNumbersOnly)
{
    EXPECT_EQ(p::win32ErrorText(2), "The system cannot find the file specified.");
    EXPECT_EQ(p::win32ErrorText(5), "Access is denied.");
    EXPECT_TRUE(p::win32ErrorText(999999).empty());
}

TEST(PlatformProcess, ProgramPathAndFolder)
{
    const std::string path = p::programPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Compares the file itself rather than its spelling, so a path that differs only by links
    // still passes.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    const std::string dir = p::programDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // The folder, with its closing slash, must be an exact prefix of the program's path, so a file
    // name can be appended to it directly.
    EXPECT_EQ(path.compare(0, dir.size(), dir), 0);
}

TEST(PlatformProcess, Ids)
{
    EXPECT_EQ(p::currentProcessId(), static_cast<std::uint64_t>(getpid()));
    const auto mainId = p::currentThreadId();
    EXPECT_EQ(mainId, p::currentProcessId()); // the main thread's id is the pid on Linux
    std::uint64_t other = 0;
    // The join comes before other is read, so the write is finished and there is no race.
    std::thread([&] { other = p::currentThreadId(); }).join();
    EXPECT_NE(other, mainId);
}

TEST(PlatformPaths, Queries)
{
    // Unique per process: test runs of other build trees share the temporary folder.
    const auto dir = std::filesystem::temp_directory_path() / ("brevinor-paths-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "f.txt";
    std::ofstream(file) << "x";

    EXPECT_TRUE(p::pathExists(dir.string()));
    EXPECT_TRUE(p::isDirectory(dir.string()));
    EXPECT_FALSE(p::isRegularFile(dir.string()));
    EXPECT_TRUE(p::pathExists(file.string()));
    EXPECT_TRUE(p::isRegularFile(file.string()));
    EXPECT_FALSE(p::isDirectory(file.string()));
    EXPECT_FALSE(p::pathExists((dir / "missing").string()));
    EXPECT_FALSE(p::pathExists(""));
    EXPECT_FALSE(p::isRegularFile(""));
    std::filesystem::remove_all(dir);
}

TEST(PlatformPaths, RegularFileMeansRegularFile)
{
    testsupport::FifoWithContent fifo;
    EXPECT_FALSE(p::isRegularFile(fifo.path()));
    EXPECT_FALSE(p::isRegularFile(testsupport::endlessDevice));
    EXPECT_FALSE(p::isRegularFile("/dev/null"));
    const testsupport::BoundSocket socket(fifo.path() + ".socket");
    EXPECT_FALSE(p::isRegularFile(socket.path()));
    EXPECT_TRUE(p::pathExists(fifo.path()));
    // A symbolic link counts by its target.
    EXPECT_TRUE(p::isRegularFile("/proc/self/exe"));
}

TEST(PlatformPaths, FullPath)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A closing slash is kept, doubled slashes become one, and a ".." at the root stays at the
    // root.
    const Case cases[] = {
        {"/a/b/../c", "/a/c"},
        {"/a/./b/", "/a/b/"},
        {"/../..", "/"},
        {"//a//b", "/a/b"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p::fullPath(c.in), c.out) << c.in;

    const std::string cwd = std::filesystem::current_path().string();
    // Starts at a value other than 0, so the check below proves that success writes the error
    // number.
    std::uint32_t err = 99;
    EXPECT_EQ(p::fullPath("x/y", &err), cwd + "/x/y");
    EXPECT_EQ(err, 0u);
}

// A current folder deeper than PATH_MAX (21 folders of 200-byte names) still
// has a full path, longer than the system takes whole.
TEST(PlatformPaths, FullPathBelowACurrentFolderDeeperThanPathMax)
{
    struct EmptyFolder {
        // Canonical, so that no link in the temporary folder's path makes the expected text
        // differ; mkdtemp then fills in the X's in place, which is why path is declared before
        // made.
        std::string path = std::filesystem::canonical(std::filesystem::temp_directory_path()) / "deep-XXXXXX";
        bool made = ::mkdtemp(path.data()) != nullptr;
        ~EmptyFolder() { ::rmdir(path.c_str()); }
    } base;
    ASSERT_TRUE(base.made);
    // Each level adds a slash and 200 bytes, so 21 levels add 4221, above Linux's PATH_MAX of
    // 4096. Declared after base, it is destroyed first, and base's rmdir succeeds only on an empty
    // folder.
    const testsupport::DeepCurrentFolder deep(base.path, 21, 200);
    ASSERT_TRUE(deep.entered());
    ASSERT_GT(deep.path().size(), std::size_t{PATH_MAX});
    std::uint32_t err = 99;
    EXPECT_EQ(p::fullPath("x/../y", &err), deep.path() + "/y");
    EXPECT_EQ(err, 0u);
}
