// The locks beside a private file: the program's own lock file and its
// bytes; another library's lock file as its taker meets it, free, held by a
// running process, or something the taker would wait on without end; and the
// road to the file, closed for a step and opened again.
#include "platform/private_file.h"
#include "platform/private_file_lock.h"
#include "support/restricted_files.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace p = quarvel::platform;
namespace fs = std::filesystem;
using EState = p::SLockFileState::EState;
using testsupport::UnprivilegedFileAccess;

namespace {

class PrivateFileLock : public ::testing::Test {
public:
    void SetUp() override
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        UnprivilegedFileAccess::handOver(dir_.string());
    }
    void TearDown() override
    {
        ::chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string file() const { return path("settings.conf"); }
    std::string lock() const { return path("settings.conf.lock"); }

    // A regular file at `at` with `text`, of the user the look acts as, last
    // written two minutes ago.
    void regularFile(const std::string& at, mode_t mode = 0600, const std::string& text = {}) const
    {
        const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        UnprivilegedFileAccess::handOver(at);
        const timespec twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), twoMinutesAgo, AT_SYMLINK_NOFOLLOW), 0);
    }

    fs::path dir_ = fs::temp_directory_path() / ("brevinor-lock-" + std::to_string(::getpid()));
};

// A lock a running process holds, as a taker holds it: flock on its own open.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(m_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

} // namespace

// What stands at the name of another library's lock, as its taker meets it:
// a lock file no process holds was left by a taker that ended and goes; what
// a taker would wait on without end is told with the reason and stays.
TEST_F(PrivateFileLock, WhatStandsAtTheLockNameAsATakerMeetsIt)
{
    struct Case {
        const char* name;
        std::function<void(PrivateFileLock&)> make;
        EState state;
        std::uint32_t problem;
        bool stays; // whether the item is still there after the look
        bool unprivileged = false;
        const char* firstLine = "";
    };
    std::optional<testsupport::BoundSocket> socket;
    std::optional<HeldLock> held;
    const Case cases[] = {
        {"nothing", [](PrivateFileLock&) {}, EState::Free, 0, false},
        {"a lock no process holds", [](PrivateFileLock& t) { t.regularFile(t.lock()); }, EState::Free, 0, false},
        {"a lock no process holds, whose text names this running process",
         [](PrivateFileLock& t) { t.regularFile(t.lock(), 0600, std::to_string(::getpid()) + "\nplatform\n"); },
         EState::Free, 0, false},
        {"a lock a process holds",
         [&held](PrivateFileLock& t) {
             t.regularFile(t.lock(), 0600, "4242\nholder\nhost\n");
             held.emplace(t.lock());
         },
         EState::Held, 0, true, false, "4242"},
        {"a link to nothing", [](PrivateFileLock& t) { ASSERT_EQ(::symlink("nowhere", t.lock().c_str()), 0); },
         EState::Blocked, 1921, true},
        {"a link to a lock no process holds",
         [](PrivateFileLock& t) {
             t.regularFile(t.path("elsewhere"));
             ASSERT_EQ(::symlink("elsewhere", t.lock().c_str()), 0);
         },
         EState::Blocked, 1921, true},
        {"a folder", [](PrivateFileLock& t) { ASSERT_EQ(::mkdir(t.lock().c_str(), 0700), 0); }, EState::Blocked, 5,
         true},
        {"a FIFO", [](PrivateFileLock& t) { ASSERT_EQ(::mkfifo(t.lock().c_str(), 0600), 0); }, EState::Blocked, 50,
         true},
        {"a socket", [&socket](PrivateFileLock& t) { socket.emplace(t.lock()); }, EState::Blocked, 50, true},
        // The look holds the file while it removes it.
        {"a lock the user may not write", [](PrivateFileLock& t) { t.regularFile(t.lock(), 0400); }, EState::Blocked, 5,
         true, true},
        {"a lock no process holds in a folder the user may not write",
         [](PrivateFileLock& t) {
             t.regularFile(t.lock());
             ASSERT_EQ(::chmod(t.dir_.c_str(), 0500), 0);
         },
         EState::Blocked, 5, true, true},
    };
    const std::string unreachable = UnprivilegedFileAccess::unreachable(dir_.parent_path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && !unreachable.empty()) {
            std::printf("skipped \"%s\": %s\n", c.name, unreachable.c_str());
            continue;
        }
        SetUp();
        const p::SPrivateFile place = p::preparePrivateFile(file());
        ASSERT_EQ(place.state, p::SPrivateFile::EState::Reached);
        c.make(*this);
        std::optional<UnprivilegedFileAccess> unprivileged;
        if (c.unprivileged)
            unprivileged.emplace();
        const p::SLockFileState state = p::clearLockFile(place, "settings.conf.lock");
        unprivileged.reset();
        EXPECT_EQ(state.state, c.state);
        EXPECT_EQ(state.problem, c.problem);
        EXPECT_EQ(state.firstLine, c.firstLine);
        struct stat info{};
        EXPECT_EQ(::lstat(lock().c_str(), &info) == 0, c.stays);
        held.reset();
        socket.reset();
        TearDown();
    }
}

// The program's own lock file: made private when it is not there and opened
// for writing, never through a link; a folder that takes no new file leaves
// nothing to lock, as no save can write there; what a taker would wait on
// without end is told. It is held by an open of it.
TEST_F(PrivateFileLock, TheProgramsLockFileIsMadeOnceAndHeldByAnOpen)
{
    struct Case {
        const char* name;
        std::function<void(PrivateFileLock&)> make;
        std::uint32_t problem;
        bool opened;
        bool unprivileged = false;
    };
    std::optional<testsupport::BoundSocket> socket;
    const std::string own = "settings.conf.save-lock";
    const Case cases[] = {
        {"nothing", [](PrivateFileLock&) {}, 0, true},
        {"the file a process made before", [&own](PrivateFileLock& t) { t.regularFile(t.path(own), 0600, "x"); }, 0,
         true},
        {"a link to nothing", [&own](PrivateFileLock& t) { ASSERT_EQ(::symlink("nowhere", t.path(own).c_str()), 0); },
         1921, false},
        {"a link to a file",
         [&own](PrivateFileLock& t) {
             t.regularFile(t.path("elsewhere"));
             ASSERT_EQ(::symlink("elsewhere", t.path(own).c_str()), 0);
         },
         1921, false},
        {"a folder", [&own](PrivateFileLock& t) { ASSERT_EQ(::mkdir(t.path(own).c_str(), 0700), 0); }, 5, false},
        {"a FIFO", [&own](PrivateFileLock& t) { ASSERT_EQ(::mkfifo(t.path(own).c_str(), 0600), 0); }, 50, false},
        {"a socket", [&](PrivateFileLock& t) { socket.emplace(t.path(own)); }, 50, false},
        {"a lock file the user may not write", [&own](PrivateFileLock& t) { t.regularFile(t.path(own), 0400); }, 5,
         false, true},
        {"a folder the user may not write", [](PrivateFileLock& t) { ASSERT_EQ(::chmod(t.dir_.c_str(), 0500), 0); }, 0,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const p::SPrivateFile place = p::preparePrivateFile(file());
        ASSERT_EQ(place.state, p::SPrivateFile::EState::Reached);
        c.make(*this);
        struct stat before{};
        const bool there = ::lstat(path(own).c_str(), &before) == 0;
        std::optional<UnprivilegedFileAccess> unprivileged;
        if (c.unprivileged)
            unprivileged.emplace();
        p::Fd lockFile;
        EXPECT_EQ(p::openLockFile(place, own, lockFile), c.problem);
        unprivileged.reset();
        EXPECT_EQ(lockFile.valid(), c.opened);
        struct stat after{};
        if (c.opened) {
            ASSERT_EQ(::fstat(lockFile.get(), &after), 0);
            EXPECT_TRUE(S_ISREG(after.st_mode));
            EXPECT_EQ(after.st_mode & 0777, there ? before.st_mode & 0777 : 0600u);
            EXPECT_EQ(::fcntl(lockFile.get(), F_GETFL) & O_ACCMODE, O_RDWR);
        } else if (there) {
            ASSERT_EQ(::lstat(path(own).c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else {
            EXPECT_NE(::lstat(path(own).c_str(), &after), 0);
        }
        socket.reset();
        TearDown();
    }

    const p::SPrivateFile place = p::preparePrivateFile(file());
    p::Fd first;
    p::Fd second;
    ASSERT_EQ(p::openLockFile(place, own, first), 0u);
    ASSERT_EQ(p::openLockFile(place, own, second), 0u);
    EXPECT_EQ(p::tryLockFile(first.get()), 0u);
    EXPECT_EQ(p::tryLockFile(first.get()), 0u) << "an open takes again what it holds";
    EXPECT_EQ(p::tryLockFile(second.get()), 32u);
    first.reset();
    EXPECT_EQ(p::tryLockFile(second.get()), 0u) << "an open's lock goes when it is closed";
}

// Closed, the road leads nowhere: nothing is read or made through it, and the
// lock is still seen; opened again, it leads to the file. Where /proc is
// hidden (a mount namespace), the road is a link of the process's own.
TEST_F(PrivateFileLock, TheRoadClosedLeadsNowhereAndOpenedLeadsBack)
{
    const auto roadClosedAndOpened = [this](const std::string& own) {
        const p::SPrivateFile place = p::preparePrivateFile(file());
        ASSERT_EQ(place.state, p::SPrivateFile::EState::Reached);
        EXPECT_EQ(place.path.rfind(own, 0), 0u) << place.path;
        ASSERT_EQ(::mkdir(lock().c_str(), 0700), 0);

        ASSERT_TRUE(p::closeRoad(place));
        struct stat info{};
        EXPECT_NE(::stat(place.path.c_str(), &info), 0);
        EXPECT_EQ(errno, ENOTDIR);
        EXPECT_LT(::open((place.path + ".new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), 0);
        EXPECT_EQ(p::clearLockFile(place, "settings.conf.lock").problem, 5u);

        ASSERT_TRUE(p::reopenRoad(place));
        EXPECT_EQ(::stat(place.path.c_str(), &info), 0);
        EXPECT_FALSE(fs::exists(file() + ".new"));

        // The road of a file prepared before another is no longer its own.
        const p::SPrivateFile other = p::preparePrivateFile(path("other.conf"));
        EXPECT_FALSE(p::closeRoad(place));
        EXPECT_FALSE(p::reopenRoad(place));
        EXPECT_EQ(::stat(other.path.c_str(), &info), 0);
        EXPECT_NE(other.folder, place.folder);
    };
    if (!fs::exists("/proc/self/fd"))
        GTEST_SKIP() << "no /proc to begin with";
    {
        SCOPED_TRACE("through /proc");
        roadClosedAndOpened("/proc/self/fd/");
    }
    const std::string unavailable = testsupport::PrivateMount::unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << "/proc cannot be hidden: " << unavailable;
    TearDown();
    SetUp();
    const testsupport::PrivateTmpfs hidden("/proc", "size=4k");
    ASSERT_FALSE(fs::exists("/proc/self"));
    SCOPED_TRACE("through a link, without /proc");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime && fs::is_directory(runtime));
    // The road folders of processes killed before: one of a process that has
    // ended goes as the road is made, one of a running process stays.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const fs::path left = fs::path(runtime) / ("brevinor-road-" + std::to_string(ended) + "-Xy12Ab");
    const fs::path running = fs::path(runtime) / ("brevinor-road-" + std::to_string(::getppid()) + "-Xy12Ab");
    for (const fs::path& road : {left, running}) {
        fs::create_directory(road);
        regularFile(road / "closed");
        fs::create_symlink(dir_, road / "1");
    }
    roadClosedAndOpened(std::string(runtime) + "/brevinor-road-" + std::to_string(::getpid()) + "-");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running / "1"));
    fs::remove_all(running);
}
