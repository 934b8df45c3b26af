// The lock file beside a private file as a taker of the lock meets it: free,
// held by no process, held by a running process, or something the taker
// would wait on without end; the takeover of one no process holds; and the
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

TEST_F(PrivateFileLock, WhatStandsAtTheLockNameAsATakerMeetsIt)
{
    struct Case {
        const char* name;
        std::function<void(PrivateFileLock&)> make;
        EState state;
        std::uint32_t problem;
        bool unprivileged = false;
        const char* file = ""; // the file to take over, or the file held
        const char* firstLine = "";
    };
    std::optional<testsupport::BoundSocket> socket;
    std::optional<HeldLock> held;
    const Case cases[] = {
        {"nothing", [](PrivateFileLock&) {}, EState::Free, 0},
        {"a lock no process holds", [](PrivateFileLock& t) { t.regularFile(t.lock()); }, EState::Unheld, 0, false,
         "settings.conf.lock"},
        {"a lock no process holds, whose text names this running process",
         [](PrivateFileLock& t) { t.regularFile(t.lock(), 0600, std::to_string(::getpid()) + "\nplatform\n"); },
         EState::Unheld, 0, false, "settings.conf.lock"},
        {"a lock a process holds",
         [&held](PrivateFileLock& t) {
             t.regularFile(t.lock(), 0600, "4242\nholder\nhost\n");
             held.emplace(t.lock());
         },
         EState::Held, 0, false, "settings.conf.lock", "4242"},
        // A taker takes a lock no process holds over through a second lock
        // file, which may itself be one no process holds.
        {"a lock no process holds at the name a lock is taken over through",
         [](PrivateFileLock& t) {
             t.regularFile(t.lock());
             t.regularFile(t.lock() + ".rmlock");
         },
         EState::Unheld, 0, false, "settings.conf.lock.rmlock"},
        {"a link to nothing", [](PrivateFileLock& t) { ASSERT_EQ(::symlink("nowhere", t.lock().c_str()), 0); },
         EState::Blocked, 1921},
        {"a link to a lock no process holds",
         [](PrivateFileLock& t) {
             t.regularFile(t.path("elsewhere"));
             ASSERT_EQ(::symlink("elsewhere", t.lock().c_str()), 0);
         },
         EState::Blocked, 1921},
        {"a folder", [](PrivateFileLock& t) { ASSERT_EQ(::mkdir(t.lock().c_str(), 0700), 0); }, EState::Blocked, 5},
        {"a FIFO", [](PrivateFileLock& t) { ASSERT_EQ(::mkfifo(t.lock().c_str(), 0600), 0); }, EState::Blocked, 50},
        {"a socket", [&socket](PrivateFileLock& t) { socket.emplace(t.lock()); }, EState::Blocked, 50},
        {"a FIFO at the name a lock is taken over through",
         [](PrivateFileLock& t) {
             t.regularFile(t.lock());
             ASSERT_EQ(::mkfifo((t.lock() + ".rmlock").c_str(), 0600), 0);
         },
         EState::Blocked, 50},
        {"that name's own take-over name a link",
         [](PrivateFileLock& t) {
             t.regularFile(t.lock());
             t.regularFile(t.lock() + ".rmlock");
             ASSERT_EQ(::symlink("nowhere", (t.lock() + ".rmlock.rmlock").c_str()), 0);
         },
         EState::Blocked, 1921},
        {"a lock held at the name a lock is taken over through",
         [&held](PrivateFileLock& t) {
             t.regularFile(t.lock());
             t.regularFile(t.lock() + ".rmlock");
             held.emplace(t.lock() + ".rmlock");
         },
         EState::Held, 0, false, "settings.conf.lock.rmlock"},
        // A takeover opens the lock for writing and removes it.
        {"a lock the user may not write", [](PrivateFileLock& t) { t.regularFile(t.lock(), 0400); }, EState::Blocked, 5,
         true},
        {"a lock in a folder the user may not write",
         [](PrivateFileLock& t) {
             t.regularFile(t.lock());
             ASSERT_EQ(::chmod(t.dir_.c_str(), 0500), 0);
         },
         EState::Blocked, 5, true},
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
        const p::SLockFileState state = p::lockFileState(place, "settings.conf.lock", ".rmlock");
        unprivileged.reset();
        EXPECT_EQ(state.state, c.state);
        EXPECT_EQ(state.problem, c.problem);
        EXPECT_EQ(state.name, c.file);
        EXPECT_EQ(state.firstLine, c.firstLine);
        if (c.state == EState::Held) {
            EXPECT_GE(state.age, std::chrono::seconds(119));
            EXPECT_LE(state.age, std::chrono::minutes(10));
        }
        held.reset();
        socket.reset();
        TearDown();
    }
}

// A lock file no process holds is removed, while the taker holds it and a
// take-over lock of its own, which goes with it; one that another process
// has taken meanwhile, or whose takeover another taker is at, stays.
TEST_F(PrivateFileLock, ALockNoProcessHoldsIsTakenOverAndNoOtherIs)
{
    const p::SPrivateFile place = p::preparePrivateFile(file());
    ASSERT_EQ(place.state, p::SPrivateFile::EState::Reached);
    const auto entries = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    const auto looked = [&] { return p::lockFileState(place, "settings.conf.lock", ".rmlock"); };

    regularFile(lock());
    EXPECT_TRUE(p::takeOverLockFile(place, looked(), ".rmlock"));
    EXPECT_EQ(entries(), std::vector<std::string>{"settings.conf"});

    regularFile(lock());
    {
        const p::SLockFileState unheld = looked();
        const HeldLock taken(lock());
        EXPECT_FALSE(p::takeOverLockFile(place, unheld, ".rmlock"));
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));

    // Let go and made again by the next taker since it was looked at: the
    // file there now is not the one looked at.
    {
        const p::SLockFileState unheld = looked();
        regularFile(lock() + ".next");
        fs::rename(lock() + ".next", lock());
        EXPECT_FALSE(p::takeOverLockFile(place, unheld, ".rmlock"));
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));

    {
        const p::SLockFileState unheld = looked();
        regularFile(lock() + ".rmlock");
        EXPECT_FALSE(p::takeOverLockFile(place, unheld, ".rmlock"));
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"settings.conf", "settings.conf.lock", "settings.conf.lock.rmlock"}));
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
        EXPECT_EQ(p::lockFileState(place, "settings.conf.lock", ".rmlock").problem, 5u);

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
