// The descriptor owner and the two helpers built on it: what a target held is
// closed whatever the open gives, and a listing sees every entry once while
// the entries go under it.
#include "platform/linux/fd_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace p = quarvel::platform;
namespace fs = std::filesystem;

namespace {

class PlatformFd : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("brevinor-fd-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        std::ofstream(dir_ / "file") << "x";
        fs::create_symlink("file", dir_ / "link");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// True when `fd` names no open descriptor.
bool isClosed(int fd)
{
    errno = 0;
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

std::size_t openDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

} // namespace

TEST_F(PlatformFd, OpenAtClosesWhatTheTargetHeldAndHoldsOnlyWhatItOpened)
{
    struct Case {
        const char* name;
        int flags;
        int error;
    };
    const Case cases[] = {
        {"file", O_RDONLY, 0},
        {"sub", O_PATH | O_DIRECTORY, 0},
        {"missing", O_RDONLY, ENOENT},
        {"file/inner", O_RDONLY, ENOTDIR},
        {"file", O_RDONLY | O_DIRECTORY, ENOTDIR},
        {"link", O_RDONLY | O_NOFOLLOW, ELOOP},
    };
    const p::Fd folder(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.error));
        p::Fd target(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        const int held = target.get();
        ASSERT_GE(held, 0);
        EXPECT_EQ(p::openAt(folder.get(), c.name, c.flags, target), c.error);
        EXPECT_TRUE(isClosed(held));
        EXPECT_EQ(target.valid(), c.error == 0);
        if (target.valid()) {
            EXPECT_EQ(::fcntl(target.get(), F_GETFD), FD_CLOEXEC);
        }
    }
}

// The listing reads through a description of its own: the O_PATH folder it
// was given, which cannot be read, serves to remove what was visited, and
// removals between the reads of a listing longer than one read's buffer make
// no entry seen twice or passed over.
TEST_F(PlatformFd, ForEachEntryOnAnOPathFolderWhileTheVisitorRemovesTheEntries)
{
    const fs::path many = dir_ / "many";
    fs::create_directories(many / "folder");
    std::vector<std::string> expected{"folder"};
    for (int i = 0; i < 400; ++i) {
        expected.push_back(std::to_string(i) + std::string(100, 'n'));
        std::ofstream(many / expected.back()) << i;
    }
    std::sort(expected.begin(), expected.end());

    const std::size_t before = openDescriptors();
    const p::Fd folder(::open(many.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    std::vector<std::string> seen;
    const int result = p::forEachEntry(folder.get(), [&](const dirent& entry) {
        seen.emplace_back(entry.d_name);
        const int flags = std::string(entry.d_name) == "folder" ? AT_REMOVEDIR : 0;
        EXPECT_EQ(::unlinkat(folder.get(), entry.d_name, flags), 0) << entry.d_name;
    });
    EXPECT_EQ(result, 0);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(fs::is_empty(many));
    EXPECT_EQ(::fcntl(folder.get(), F_GETFL) & O_PATH, O_PATH);

    // Neither the listing nor the descriptor it read through is left open,
    // also when the folder cannot be listed.
    const p::Fd file(::open((dir_ / "file").c_str(), O_PATH | O_CLOEXEC));
    bool visited = false;
    EXPECT_EQ(p::forEachEntry(file.get(), [&](const dirent&) { visited = true; }), ENOTDIR);
    EXPECT_FALSE(visited);
    EXPECT_EQ(openDescriptors(), before + 2);
}
