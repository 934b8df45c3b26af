// The private file of the user's settings: permissions only ever taken away,
// a file moved aside whole and never over another, and the reason a file
// cannot be replaced.
#include "platform/linux/fd_posix.h"
#include "platform/private_file.h"
#include "support/repeating_thread.h"
#include "support/restricted_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A settings folder that is a link to the user's own folder (a dotfiles
// folder) holds the file there: it is made or tightened there, while that
// folder's permissions stay as its owner set them and the link stays a link.
TEST_F(PrivateFile, AFolderThatIsALinkIsFollowed)
{
    const std::string dotfiles = path("dotfiles");
    const std::string file = path("linked/settings.conf");
    fs::create_directory(dotfiles);
    ASSERT_EQ(::chmod(dotfiles.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dotfiles.c_str(), path("linked").c_str()), 0);
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a file readable by all there" : "no file there");
        fs::remove(dotfiles + "/settings.conf");
        if (existing) {
            std::ofstream(dotfiles + "/settings.conf") << "[General]\n";
            ASSERT_EQ(::chmod((dotfiles + "/settings.conf").c_str(), 0644), 0);
        }
        p::preparePrivateFile(file);
        EXPECT_EQ(modeOf(dotfiles + "/settings.conf"), 0600u);
        EXPECT_EQ(modeOf(dotfiles), 0755u);
        EXPECT_EQ(fs::file_size(dotfiles + "/settings.conf"), existing ? 10u : 0u);
        EXPECT_TRUE(fs::is_symlink(path("linked")));
    }
}

// The links at the file's name are followed as the system follows them, to
// the file they lead to, made there when it is not there yet and reached
// through the folder opened; or the store learns why nothing can be read or
// written there. The links stay as they are.
TEST_F(PrivateFile, TheLinksAtTheFileLeadToItOrSayWhyNot)
{
    using EState = p::SPrivateFile::EState;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // in app/, and where each leads
        EState state;
        std::uint32_t problem;
        const char* made; // the file reached, when it is
    };
    const Case cases[] = {
        {"a link to itself", {{"settings.conf", "settings.conf"}}, EState::Unreachable, 1921, nullptr},
        {"two links to each other", {{"settings.conf", "other.conf"}, {"other.conf", "settings.conf"}},
         EState::Unreachable, 1921, nullptr},
        {"a link to a folder", {{"settings.conf", "../app"}}, EState::NotAFile, 5, nullptr},
        {"a link to the folder above", {{"settings.conf", ".."}}, EState::NotAFile, 5, nullptr},
        // A target that must name a folder is looked up whole, as the system
        // looks it up: here its links never end.
        {"through a link that leads to itself as a folder", {{"settings.conf", "other"}, {"other", "other/"}},
         EState::Unreachable, 1921, nullptr},
        {"a file named as a folder", {{"settings.conf", "../dotfiles/plain/"}}, EState::Unreachable, 3, nullptr},
        {"a folder not there", {{"settings.conf", "../missing/"}}, EState::Unreachable, 3, nullptr},
        {"a folder not there, below one not there", {{"settings.conf", "../missing/x/"}}, EState::Unreachable, 3,
         nullptr},
        {"a link into a folder not there", {{"settings.conf", "../missing/settings.conf"}}, EState::FolderMissing, 3,
         nullptr},
        {"a link to a file not there yet", {{"settings.conf", "../dotfiles/settings.conf"}}, EState::Reached, 0,
         "dotfiles/settings.conf"},
        {"through a second link", {{"settings.conf", "hop.conf"}, {"hop.conf", "../dotfiles/settings.conf"}},
         EState::Reached, 0, "dotfiles/settings.conf"},
    };
    fs::create_directory(path("dotfiles"));
    std::ofstream(path("dotfiles/plain")) << "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, path("app") + "/" + name);
        const p::SPrivateFile reached = p::preparePrivateFile(path("app/settings.conf"));
        EXPECT_EQ(reached.state, c.state);
        EXPECT_EQ(reached.problem, c.problem);
        for (const auto& [name, target] : c.links)
            EXPECT_EQ(fs::read_symlink(path("app") + "/" + name).string(), target);
        if (c.made) {
            EXPECT_EQ(modeOf(path(c.made)), 0600u);
            EXPECT_EQ(reached.shownPath, fs::canonical(path(c.made)).string());
            EXPECT_EQ(reached.path.rfind("/proc/self/fd/", 0), 0u) << reached.path;
            struct stat through{};
            ASSERT_EQ(::stat(reached.path.c_str(), &through), 0);
            EXPECT_EQ(through.st_ino, inodeOf(path(c.made)));
            fs::remove(path(c.made));
        }
        for (const auto& [name, target] : c.links)
            fs::remove(path("app") + "/" + name);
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

// A reader that notes a file's size and its time in milliseconds takes a copy
// with both the same for the file it read: a new copy is made later than the
// file it replaces, whatever the clock says, and keeps a time already later.
TEST_F(PrivateFile, ANewCopyIsLaterThanTheFileItReplaces)
{
    const std::string file = path("app/settings.conf");
    const std::string copy = path("app/settings.conf.new");
    std::ofstream(file) << "old";
    std::ofstream(copy) << "new";
    const auto setTime = [](const std::string& at, time_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, 0), 0);
    };
    const auto timeOf = [](const std::string& at) {
        struct stat info{};
        EXPECT_EQ(::stat(at.c_str(), &info), 0);
        return std::make_pair(static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec);
    };
    struct Case {
        const char* name;
        time_t oldSeconds;
        long oldNanoseconds;
        time_t copySeconds;
        long copyNanoseconds;
        std::pair<long long, long> expected;
    };
    const time_t base = 1'700'000'000;
    const Case cases[] = {
        {"within the same millisecond", base, 400'100'000, base, 400'900'000, {base, 401'000'000}},
        {"the same to the nanosecond", base, 999'000'000, base, 999'000'000, {base + 1, 0}},
        {"earlier, as a clock set back makes it", base + 60, 5'000'000, base, 0, {base + 60, 6'000'000}},
        {"a millisecond later already", base, 400'000'000, base, 401'000'000, {base, 401'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTime(file, c.oldSeconds, c.oldNanoseconds);
        setTime(copy, c.copySeconds, c.copyNanoseconds);
        const p::Fd handle(::open(copy.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(handle.valid());
        p::markCopyNewer(handle.get(), file);
        EXPECT_EQ(timeOf(copy), c.expected);
    }
    // Nothing to replace: the copy keeps its time.
    setTime(copy, base, 123);
    const p::Fd handle(::open(copy.c_str(), O_WRONLY | O_CLOEXEC));
    p::markCopyNewer(handle.get(), path("app/nothing.conf"));
    EXPECT_EQ(timeOf(copy), std::make_pair(static_cast<long long>(base), 123L));
}

// The settings folder is swapped, again and again, with a link to another
// folder of ours that holds a private file of the same name. Whatever the
// calls meet, that folder and its file stay as they were: a folder reached
// through the link is never tightened, and what moves aside is only the file
// open.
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

namespace {

// Puts a link in place of a folder the moment the folder is opened, once per
// round the test arms it: the step under test has begun by the folder, and
// meets the link in every step it takes by the folder's name after that.
class SwapOnOpen {
public:
    SwapOnOpen(std::string folder, std::string link)
        : m_folder(std::move(folder)), m_link(std::move(link)), m_events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_events.get(), m_folder.c_str(), IN_OPEN | IN_ONLYDIR), 0);
    }

    // Runs `step` with the swap armed, then puts the folder back; whether
    // the swap came.
    template <typename Step>
    bool during(Step&& step)
    {
        while (folderOpened()) {
        }
        const long round = ++m_rounds;
        m_armed = round;
        step();
        long armed = round;
        if (m_armed.compare_exchange_strong(armed, Idle))
            return false;
        while (m_armed != Swapped) {
        }
        EXPECT_EQ(exchange(), 0);
        m_armed = Idle;
        return true;
    }

    // One look for the open, by the thread that swaps. The round armed is
    // taken before the events are read, so an open that a round ended
    // without never swaps in the next one.
    void watch()
    {
        long round = m_armed;
        if (round <= 0 || !folderOpened())
            return;
        if (m_armed.compare_exchange_strong(round, Swapping)) {
            EXPECT_EQ(exchange(), 0);
            m_armed = Swapped;
        }
    }

private:
    // Values of m_armed other than the number of the round armed.
    enum : long { Idle = 0, Swapping = -1, Swapped = -2 };

    int exchange() const
    {
        return ::renameat2(AT_FDCWD, m_folder.c_str(), AT_FDCWD, m_link.c_str(), RENAME_EXCHANGE);
    }

    // Whether an open of the folder itself is among the events that came.
    bool folderOpened()
    {
        alignas(inotify_event) char buffer[4096];
        bool opened = false;
        ssize_t n = 0;
        while ((n = ::read(m_events.get(), buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                opened = opened || event->len == 0;
                p += sizeof(inotify_event) + event->len;
            }
        return opened;
    }

    const std::string m_folder;
    const std::string m_link;
    const p::Fd m_events;
    long m_rounds = 0;
    std::atomic<long> m_armed{Idle};
};

} // namespace

// The settings folder is swapped for a link to another folder of ours while
// its file is made private. What the step began with, it ends with: the file
// it makes and tightens is in the folder it opened, and the other folder's
// file keeps what its owner gave it, nor does a file appear there.
TEST_F(PrivateFile, AFolderSwappedForALinkDuringTheStepLeadsNowhere)
{
    struct Case {
        const char* name;
        bool otherHasFile; // 0644 when there
    };
    const Case cases[] = {{"a file readable by all there", true}, {"an empty folder there", false}};
    constexpr int rounds = 2000;
    const std::string app = path("app"), swapped = path("swapped"), other = path("other");
    const std::string file = app + "/settings.conf";
    fs::create_directory(other);
    fs::create_directory_symlink(other, swapped);
    SwapOnOpen swap(app, swapped);
    brevinor::test::RepeatingThread watcher([&] { swap.watch(); });
    // Rounds until the first that goes wrong, in a case of their own.
    auto run = [&](const Case& c) {
        fs::remove(other + "/settings.conf");
        if (c.otherHasFile) {
            std::ofstream(other + "/settings.conf") << "other";
            ASSERT_EQ(::chmod((other + "/settings.conf").c_str(), 0644), 0);
        }
        int swaps = 0;
        for (int round = 0; round < rounds; ++round) {
            ASSERT_EQ(::chmod(app.c_str(), 0755), 0);
            fs::remove(file);
            swaps += swap.during([&] { p::preparePrivateFile(file); });

            ASSERT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), c.otherHasFile ? 1 : 0)
                << "round " << round;
            if (c.otherHasFile) {
                ASSERT_EQ(modeOf(other + "/settings.conf"), 0644u) << "round " << round;
            }
            ASSERT_EQ(modeOf(app), 0700u) << "round " << round;
            ASSERT_EQ(modeOf(file), 0600u) << "round " << round;
        }
        std::printf("%s: %d rounds, %d swaps during the step\n", c.name, rounds, swaps);
        EXPECT_GT(swaps, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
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
    const std::string unreachable = UnprivilegedFileAccess::unreachable(path("app"));
    if (!unreachable.empty())
        GTEST_SKIP() << unreachable;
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

// A settings file that is a link: the writer's lock goes beside the link and
// its copy beside the file the link leads to, link after link, also to a
// file not there yet; either folder that cannot be written is the reason.
TEST_F(PrivateFile, ThroughALinkTheReasonIsWhereTheLockOrTheCopyGoes)
{
    const std::string unreachable = UnprivilegedFileAccess::unreachable(path("app"));
    if (!unreachable.empty())
        GTEST_SKIP() << unreachable;
    struct Case {
        const char* name;
        const char* target; // of app/settings.conf
        const char* last;   // the folder the last link leads into
        mode_t linkFolder, lastFolder;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"into a folder that cannot be written", "../dotfiles/settings.conf", "dotfiles", 0700, 0500, 5},
        {"from a folder that cannot be written", "../dotfiles/settings.conf", "dotfiles", 0500, 0700, 5},
        {"through a second link", "../dotfiles/hop.conf", "vault", 0700, 0500, 5},
        {"to a file not there yet", "../dotfiles/new.conf", "dotfiles", 0700, 0500, 5},
        {"both folders writable", "../dotfiles/hop.conf", "vault", 0700, 0700, 0},
    };
    const std::string app = path("app"), dotfiles = path("dotfiles"), vault = path("vault");
    const std::string file = app + "/settings.conf";
    fs::create_directory(dotfiles);
    fs::create_directory(vault);
    std::ofstream(dotfiles + "/settings.conf") << "[General]\n";
    std::ofstream(vault + "/settings.conf") << "[General]\n";
    fs::create_symlink("../vault/settings.conf", dotfiles + "/hop.conf");
    for (const std::string& mine : {app, dotfiles, vault, dotfiles + "/settings.conf", vault + "/settings.conf"})
        UnprivilegedFileAccess::handOver(mine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        fs::create_symlink(c.target, file);
        const std::string last = path(c.last);
        ASSERT_EQ(::chmod(app.c_str(), c.linkFolder), 0);
        ASSERT_EQ(::chmod(last.c_str(), c.lastFolder), 0);
        {
            UnprivilegedFileAccess unprivileged;
            EXPECT_EQ(p::replacementProblem(file, 4096), c.expected);
        }
        ASSERT_EQ(::chmod(app.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(last.c_str(), 0700), 0);
    }
}
