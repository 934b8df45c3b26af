// The private file of the user's settings: permissions only ever taken away,
// a file moved aside whole and never over another, and the reason a file
// cannot be replaced.
#include "platform/linux/fd_posix.h"
#include "platform/private_file.h"
#include "support/repeating_thread.h"
#include "support/restricted_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace p = quarvel::platform;
namespace fs = std::filesystem;
using testsupport::UnprivilegedFileAccess;

namespace {

class PrivateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("brevinor-private-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "app");
        ::chmod(dir_.c_str(), 0755);
    }
    void TearDown() override
    {
        ::chmod((dir_ / "app").c_str(), 0700);
        fs::remove_all(dir_);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    static mode_t modeOf(const std::string& path)
    {
        struct stat info{};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    static ino_t inodeOf(const std::string& path)
    {
        struct stat info{};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_ino;
    }

    fs::path dir_;
};

} // namespace

TEST_F(PrivateFile, ANewFileAndFolderArePrivate)
{
    const std::string file = path("new/settings.conf");
    p::preparePrivateFile(file);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(path("new")), 0700u);
    EXPECT_EQ(fs::file_size(file), 0u);
}

// Group and other bits go; what the user set for the owner stays, so a file
// made unreadable stays unreadable and a folder made read-only stays so.
TEST_F(PrivateFile, PermissionsAreOnlyTakenAway)
{
    struct Case {
        mode_t folderBefore, fileBefore, folderAfter, fileAfter;
    };
    const Case cases[] = {
        {0755, 0644, 0700, 0600}, {0700, 0600, 0700, 0600}, {0750, 0640, 0700, 0600},
        {0700, 0000, 0700, 0000}, {0700, 0400, 0700, 0400}, {0700, 0604, 0700, 0600},
        {0500, 0600, 0500, 0600}, {0555, 0444, 0500, 0400}, {0770, 0200, 0700, 0200},
    };
    const std::string folder = path("app");
    const std::string file = path("app/settings.conf");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.folderBefore) + " " + std::to_string(c.fileBefore));
        ::chmod(folder.c_str(), 0700);
        std::ofstream(file) << "[General]\n";
        ASSERT_EQ(::chmod(file.c_str(), c.fileBefore), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderBefore), 0);
        p::preparePrivateFile(file);
        EXPECT_EQ(modeOf(folder), c.folderAfter);
        EXPECT_EQ(modeOf(file), c.fileAfter);
    }
}

// A settings file that is a link to the user's own file (a dotfiles folder)
// holds its values in that file: it is tightened as a plain file is, and the
// link stays a link. Another user's file is not ours to change.
TEST_F(PrivateFile, TheFileALinkLeadsToIsTightenedWhenItIsOurs)
{
    struct Case {
        const char* name;
        mode_t before, after;
        bool othersFile;
    };
    const Case cases[] = {
        {"ours, readable by all", 0644, 0600, false},
        {"ours, writable by the group", 0660, 0600, false},
        {"ours, already private", 0600, 0600, false},
        {"ours, made read-only", 0444, 0400, false},
        {"another user's", 0644, 0644, true},
    };
    const std::string file = path("app/settings.conf");
    const std::string target = path("dotfiles.conf");
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && ::geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a file to another user\n", c.name);
            continue;
        }
        std::ofstream(target) << "[General]\n";
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        if (c.othersFile)
            UnprivilegedFileAccess::handOver(target);
        p::preparePrivateFile(file);
        EXPECT_EQ(modeOf(target), c.after);
        struct stat link{};
        ASSERT_EQ(::lstat(file.c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        ASSERT_EQ(::unlink(target.c_str()), 0);
    }
}

TEST_F(PrivateFile, AFileIsMovedAsideWholeAndNeverOverAnother)
{
    const std::string file = path("app/settings.conf");
    const std::string aside = file + ".unreadable";
    std::ofstream(file) << "large";
    const ino_t inode = inodeOf(file);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    std::ofstream(aside) << "earlier";
    EXPECT_EQ(p::moveOpenFileAside(file, fd, aside), 183u);
    EXPECT_EQ(inodeOf(file), inode);

    ASSERT_EQ(::unlink(aside.c_str()), 0);
    EXPECT_EQ(p::moveOpenFileAside(file, fd, aside), 0u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(inodeOf(aside), inode);

    // The name now belongs to another file than the one open.
    std::ofstream(file) << "new";
    EXPECT_EQ(p::moveOpenFileAside(file, fd, file + ".other"), 6u);
    EXPECT_FALSE(fs::exists(file + ".other"));
    ::close(fd);

    // Aside is beside: a target in another folder is refused.
    const p::Fd opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(opened.valid());
    EXPECT_EQ(p::moveOpenFileAside(file, opened.get(), path("settings.conf.unreadable")), 87u);
    EXPECT_EQ(fs::file_size(file), 3u);
}

// The settings folder is swapped, again and again, with a link to another
// folder of ours that holds a file of the same name. Whatever the calls meet,
// that folder and its file stay as they were: the permissions change only on
// what was opened and checked, and what moves aside is only the file open.
TEST_F(PrivateFile, AFolderSwappedForALinkNeverRedirects)
{
    constexpr int rounds = 2000;
    const std::string app = path("app"), swapped = path("swapped"), other = path("other");
    const std::string file = app + "/settings.conf";
    fs::create_directory(other);
    std::ofstream(other + "/settings.conf") << "other";
    ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((other + "/settings.conf").c_str(), 0600), 0);
    fs::create_directory_symlink(other, swapped);
    const p::Fd inside(::open(app.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(inside.valid());

    long swaps = 0;
    brevinor::test::RepeatingThread swapper([&] {
        if (::renameat2(AT_FDCWD, app.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE) == 0)
            ++swaps;
    });
    std::map<std::uint32_t, int> moves;
    for (int round = 0; round < rounds; ++round) {
        // A fresh file open in the settings folder, whatever its name is now.
        ASSERT_EQ(::fchmod(inside.get(), 0755), 0);
        const p::Fd opened(::openat(inside.get(), "settings.conf", O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(opened.valid());
        p::preparePrivateFile(file);
        ++moves[p::moveOpenFileAside(file, opened.get(), file + ".aside")];
        ::unlinkat(inside.get(), "settings.conf", 0);
        ::unlinkat(inside.get(), "settings.conf.aside", 0);

        ASSERT_EQ(modeOf(other), 0755u) << "round " << round;
        ASSERT_EQ(modeOf(other + "/settings.conf"), 0600u) << "round " << round;
        ASSERT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << "round " << round;
    }
    swapper.stop();
    std::ostringstream counts;
    for (const auto& [result, count] : moves) {
        counts << " " << result << ": " << count;
        EXPECT_TRUE(result == 0 || result == 6) << result;
    }
    std::printf("%d rounds, %ld swaps, moves by result:%s\n", rounds, swaps, counts.str().c_str());
    EXPECT_GT(moves[0], 0);
}

TEST_F(PrivateFile, TheReasonAFileCannotBeReplaced)
{
    const std::string file = path("app/settings.conf");
    std::ofstream(file) << "[General]\n";
    EXPECT_EQ(p::replacementProblem(file, 4096), 0u);
    EXPECT_EQ(p::replacementProblem(path("app/new.conf"), 4096), 0u);
    EXPECT_EQ(p::replacementProblem(path("missing/settings.conf"), 4096), 3u);
    EXPECT_EQ(p::replacementProblem(path("app"), 4096), 5u);
    ASSERT_EQ(::mkfifo(path("app/fifo").c_str(), 0600), 0);
    EXPECT_EQ(p::replacementProblem(path("app/fifo"), 4096), 50u);
    // No probe is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(path("app")), fs::directory_iterator()), 2);
}

TEST_F(PrivateFile, AFolderOrFileWithoutWritePermissionIsAccessDenied)
{
    const std::string folder = path("app");
    const std::string file = path("app/settings.conf");
    std::ofstream(file) << "[General]\n";
    UnprivilegedFileAccess::handOver(folder);
    UnprivilegedFileAccess::handOver(file);
    ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
    {
        UnprivilegedFileAccess unprivileged;
        EXPECT_EQ(p::replacementProblem(file, 4096), 5u);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    {
        UnprivilegedFileAccess unprivileged;
        EXPECT_EQ(p::replacementProblem(file, 4096), 5u);
        EXPECT_EQ(p::replacementProblem(path("app/new.conf"), 4096), 5u);
    }
}
