// What belongs to the Linux registry file alone: how it is read, saved and
// locked when the file, its lock or its folder are not what they should be.
#include "kestrane_library.h"
#include "test_files.h"

#include "support/restricted_files.h"

#include "foundation/text/strings.h"
#include "kestrane/context_menu.h"
#include "kestrane/linux/registry_linux.h"
#include "kestrane/linux/xdg_dirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;
using kestrane_test::entriesOf;
using kestrane_test::makeTempFolder;
using kestrane_test::readFile;
using kestrane_test::writeFile;

namespace {

// Windows system error numbers, which the Linux registry answers with as well.
constexpr std::uint32_t errorPathNotFound = 3;
constexpr std::uint32_t errorNotSupported = 50;
constexpr std::uint32_t errorFileTooLarge = 223;
constexpr std::uint32_t errorBadDatabase = 1009;
constexpr std::uint32_t errorCantResolveFilename = 1921;

// "/a/b/registry.xml" gives "/a/b"; a path without a slash comes back whole.
std::string folderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('/'));
}

// The smallest change that makes a registry save. One call makes the parents too, and the handle
// is closed at once, so the result speaks of the creation alone.
std::uint32_t createPath(IRegistry& registry, const std::u16string& path)
{
    RegHandle key = nullptr;
    const std::uint32_t rc = registry.createKey(registry.currentUser(), path.c_str(), KeyAllAccess, key);
    if (rc == RegOk)
        registry.closeKey(key);
    return rc;
}

// The key and its value in one change.
std::uint32_t setBytes(IRegistry& registry, const std::u16string& keyPath, const std::vector<unsigned char>& bytes)
{
    return registry.transact(true, [&] {
        RegHandle key = nullptr;
        std::uint32_t rc = registry.createKey(registry.currentUser(), keyPath.c_str(), KeyAllAccess, key);
        if (rc != RegOk)
            return rc;
        rc = registry.setValue(key, u"data", 3, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Closed whether or not the value was set; rc keeps the answer of setValue.
        registry.closeKey(key);
        return rc;
    });
}

// nested(3) is k\k\k. The first key is there before the loop starts, so a depth of 0 gives one key
// as well.
std::u16string nested(std::size_t depth)
{
    std::u16string path = u"k";
    for (std::size_t i = 1; i < depth; ++i)
        path += u"\\k";
    return path;
}

// A registry file with one key in it, in a folder of its own.
std::string registryWithOneKey(const std::string& hint)
{
    const std::string path = makeTempFolder(hint) + "/registry.xml";
    // This object is gone when the function returns, so a test that opens the path starts from
    // what was saved to disk.
    LinuxRegistry registry(path);
    EXPECT_EQ(createPath(registry, u"Software\\Before"), 0u);
    return path;
}

// The write limit of this process for one scope; writing past it fails with
// EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ ends a process by default, so it is ignored before the limit drops.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit
        // again, so the destructor could not undo that.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The reverse of the constructor's order: with the handler restored first, a write under
        // the low limit could still end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // The destructor of a copy would lift the limit while the first object still counts on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST(RegistryFile, AnUnreadableFileIsNotOverwritten)
{
    const std::string path = makeTempFolder("broken") + "/registry.xml";
    // The text stops inside a tag and cannot be parsed. Taking it for an empty registry would let
    // the next save wipe what another program could perhaps still repair, so the call has to fail
    // instead.
    writeFile(path, "<registry><key name=");
    LinuxRegistry broken(path);
    RegHandle key = nullptr;
    EXPECT_EQ(broken.createKey(broken.currentUser(), u"Software", KeyAllAccess, key), 1009u);
    EXPECT_EQ(readFile(path), "<registry><key name=");
}

TEST(RegistryFile, TheRootKeyCannotBeDeleted)
{
    LinuxRegistry registry(makeTempFolder("root") + "/registry.xml");
    EXPECT_EQ(registry.deleteKey(registry.currentUser(), u""), RegAccessDenied);
}

// Each case starts from a saved registry, tries one change that cannot be saved, and compares the
// file and its folder with what was there before. The change after it goes through the same
// object: it would fail too if the refused keys had stayed in memory.
TEST(RegistryFile, AFailedSaveLeavesTheOldFileAndSaysSo)
{
    struct Case {
        const char* what;
        std::uint32_t expected; // 0: any error
        std::function<std::uint32_t(IRegistry&)> change;
    };
    // The last two cases overshoot narrowly: maxRegistryFileBytes / 2 + 1 bytes become at least
    // maxRegistryFileBytes + 1 hexadecimal digits, and maxKeyDepth + 1 is one key too many.
    const Case cases[] = {
        {"the write is cut short", 0,
            [](IRegistry& registry) {
                // 64 KiB of data take 128 KiB as hexadecimal, so the write stops at 32 KiB. The
                // limit ends with the lambda, before the test reads the file and tries the next
                // change.
                const FileSizeLimit limit(32 * 1024);
                return setBytes(registry, u"Software\\Big", std::vector<unsigned char>(64 * 1024, 0x5A));
            }},
        {"the text would pass the size limit", errorFileTooLarge,
            [](IRegistry& registry) {
                // Stored as hexadecimal: twice the bytes.
                return setBytes(registry, u"Software\\Big",
                    std::vector<unsigned char>(maxRegistryFileBytes / 2 + 1, 0x5A));
            }},
        {"the keys would nest deeper than the registry allows", errorBadDatabase,
            [](IRegistry& registry) { return createPath(registry, nested(maxKeyDepth + 1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = registryWithOneKey("failed-save");
        const std::string before = readFile(path);
        const auto entriesBefore = entriesOf(folderOf(path));
        LinuxRegistry registry(path);
        const std::uint32_t rc = c.change(registry);
        if (c.expected)
            EXPECT_EQ(rc, c.expected);
        else
            EXPECT_NE(rc, 0u);
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(entriesOf(folderOf(path)), entriesBefore) << "no temporary file stays";
        EXPECT_EQ(createPath(registry, u"Software\\After"), 0u) << "the next change goes through";
    }
}

// Opening a FIFO for reading waits until a writer comes, and /dev/zero has no end, so a registry
// that simply opened and read its path would hang. The calls therefore run in a thread of their
// own with a time limit.
TEST(RegistryFile, OnlyARegularFileIsRead)
{
    // Where a link leads to something that is no registry, nothing is made
    // beside it: no lock file in another folder (a system folder such as
    // /dev, for root).
    std::string elsewhere;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"a FIFO without a writer", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
            errorNotSupported},
        {"a link to an endless device",
            [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, errorNotSupported},
        {"a link to a FIFO in another folder",
            [&elsewhere](const std::string& path) {
                ASSERT_EQ(mkfifo((elsewhere + "/pipe").c_str(), 0600), 0);
                ASSERT_EQ(symlink((elsewhere + "/pipe").c_str(), path.c_str()), 0);
            },
            errorNotSupported},
        {"a link to a folder in another folder",
            [&elsewhere](const std::string& path) {
                ASSERT_EQ(mkdir((elsewhere + "/pipe").c_str(), 0700), 0);
                ASSERT_EQ(symlink((elsewhere + "/pipe").c_str(), path.c_str()), 0);
            },
            RegAccessDenied},
        {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, RegAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambdas above hold a reference to this variable, so it has to be set before make
        // runs. A new folder for each case lets two of them use the name "pipe".
        elsewhere = makeTempFolder("elsewhere");
        const std::string path = makeTempFolder("special") + "/registry.xml";
        c.make(path);
        // Taken after make, so the planted pipe or folder belongs to what is expected.
        const auto elsewhereBefore = entriesOf(elsewhere);
        struct stat before {};
        // lstat looks at the link and not at its target, so a save that put a regular file in the
        // link's place would show in the inode and the mode.
        lstat(path.c_str(), &before);
        // The registry is built inside the thread too, so a wait in its constructor would also be
        // caught.
        auto call = std::async(std::launch::async, [&] {
            LinuxRegistry registry(path);
            return std::make_pair(createPath(registry, u"Software"),
                existsContextMenuVerb<char>(registry, "*", "verb"));
        });
        // With O_NONBLOCK, opening the FIFO for writing fails at once if no reader waits, so the
        // rescue cannot hang itself. Without it, get() below might never return.
        if (call.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the call waits on the file";
            // Give a waiting open its writer, so the test can end.
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto [created, exists] = call.get();
        EXPECT_EQ(created, c.expected);
        // The lookup returns a bool and has no way to report an error, so a refused file reads as
        // no such verb.
        EXPECT_FALSE(exists);
        struct stat after {};
        lstat(path.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "left in place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(entriesOf(elsewhere), elsewhereBefore) << "nothing made beside what the link leads to";
    }
}

// A file where a folder of the registry's path should be fails every call as
// a path whose folder is missing (ENOTDIR), as Windows answers for a path
// through a file, whichever part of the path it stands at.
TEST(RegistryFile, AFileWhereAFolderShouldBeFailsAsAMissingFolder)
{
    struct Case {
        const char* what;
        const char* path; // below the test's folder, which holds the file "taken"
    };
    // In the second case the registry's own folder cannot exist either, because its parent is the
    // file.
    const Case cases[] = {
        {"the registry's own folder", "/taken/registry.xml"},
        {"a folder further up", "/taken/kestrane/registry.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("file-as-folder");
        writeFile(base + "/taken", "a file");
        const std::string path = base + c.path;
        // makeFolders answers with the errno value, while the registry calls below turn the same
        // state into a Windows number.
        EXPECT_EQ(makeFolders(folderOf(path)), ENOTDIR);
        LinuxRegistry registry(path);
        EXPECT_EQ(createPath(registry, u"Software"), errorPathNotFound);
        RegHandle key = nullptr;
        // Looking has to report the folder as well: a key that is merely absent gives
        // RegFileNotFound, which would hide the real cause.
        EXPECT_EQ(registry.openKey(registry.currentUser(), u"Software", KeyRead, key), errorPathNotFound);
        EXPECT_EQ(readFile(base + "/taken"), "a file");
    }
}

TEST(RegistryFile, AFileOverTheSizeLimitIsRefused)
{
    const std::string folder = makeTempFolder("large");
    const std::string atLimit = folder + "/at-limit.xml";
    const std::string overLimit = folder + "/over-limit.xml";
    const std::string head = "<registry><!--";
    const std::string tail = "--></registry>";
    // The head and the tail take 14 bytes each, so the comment is filled with maxRegistryFileBytes
    // - 28 characters. The file is well-formed and exactly as large as allowed.
    writeFile(atLimit, head + std::string(maxRegistryFileBytes - head.size() - tail.size(), 'x') + tail);
    writeFile(overLimit, "");
    // truncate sets the size without writing the bytes. They read as zeros and are no XML, so
    // errorFileTooLarge rather than errorBadDatabase shows that the size is what gets the file
    // refused.
    ASSERT_EQ(truncate(overLimit.c_str(), static_cast<off_t>(maxRegistryFileBytes + 1)), 0);

    LinuxRegistry fits(atLimit);
    RegHandle key = nullptr;
    EXPECT_EQ(fits.openKey(fits.currentUser(), u"Software", KeyRead, key), RegFileNotFound) << "read, no such key";
    LinuxRegistry tooLarge(overLimit);
    EXPECT_EQ(tooLarge.openKey(tooLarge.currentUser(), u"Software", KeyRead, key), errorFileTooLarge);
    EXPECT_EQ(createPath(tooLarge, u"Software"), errorFileTooLarge);
    struct stat st {};
    stat(overLimit.c_str(), &st);
    // The refused createPath must not have saved a small new file over the large one.
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), maxRegistryFileBytes + 1);
}

TEST(RegistryFile, SavedSizeGrowsWithTheContentAlone)
{
    // Indented by depth, 500 nested keys took about half a megabyte.
    constexpr std::size_t keys = 500;
    const std::string deepPath = makeTempFolder("deep") + "/registry.xml";
    LinuxRegistry deep(deepPath);
    ASSERT_EQ(createPath(deep, nested(keys)), 0u);
    // 500 * 64 is 32000 bytes: enough for an element with its name and id per key, but not for
    // indentation, whose total grows with the square of the depth.
    EXPECT_LT(readFile(deepPath).size(), keys * 64);

    // At the depth limit a file is read; past it, refused and left alone.
    ASSERT_EQ(createPath(deep, nested(maxKeyDepth)), 0u);
    RegHandle key = nullptr;
    EXPECT_EQ(deep.openKey(deep.currentUser(), nested(maxKeyDepth).c_str(), KeyRead, key), 0u);
    deep.closeKey(key);
    const std::string tooDeepPath = makeTempFolder("too-deep") + "/registry.xml";
    std::string text = "<registry>";
    // Counting up to and including maxKeyDepth opens maxKeyDepth + 1 keys, one more than allowed.
    // The ids start at 1 and differ, so the depth is the only thing wrong with the file.
    for (unsigned i = 0; i <= maxKeyDepth; ++i)
        text += "<key name=\"k\" id=\"" + std::to_string(i + 1) + "\">";
    for (unsigned i = 0; i <= maxKeyDepth; ++i)
        text += "</key>";
    writeFile(tooDeepPath, text + "</registry>");
    LinuxRegistry tooDeep(tooDeepPath);
    EXPECT_EQ(createPath(tooDeep, u"Software"), errorBadDatabase);
    EXPECT_EQ(readFile(tooDeepPath), text + "</registry>");
}

// Following the link would go wrong in two ways: a missing target would be created, and an
// existing one would be opened as the lock although it belongs to someone else. Both targets are
// tried, and both must be refused before the registry is changed.
TEST(RegistryFile, TheLockFileNeverFollowsALink)
{
    const std::string folder = makeTempFolder("lock-link");
    const std::string existing = folder + "/existing";
    writeFile(existing, "someone's file");
    for (const std::string& target : {folder + "/missing", existing}) {
        SCOPED_TRACE(target);
        const std::string path = makeTempFolder("lock") + "/registry.xml";
        ASSERT_EQ(symlink(target.c_str(), (path + ".lock").c_str()), 0);
        LinuxRegistry registry(path);
        EXPECT_EQ(createPath(registry, u"Software"), errorCantResolveFilename);
        EXPECT_FALSE(existsContextMenuVerb<char>(registry, "*", "verb"));
    }
    EXPECT_EQ(entriesOf(folder), std::set<std::string>{"existing"}) << "no link target made";
    EXPECT_EQ(readFile(existing), "someone's file");
}

// A save that replaced the path itself would turn the link into a regular file and leave the
// target as it was. So the change is made through the link and looked up through a registry on the
// target.
TEST(RegistryFile, ALinkAtTheFileIsWrittenThrough)
{
    const std::string targetFolder = makeTempFolder("link-target");
    const std::string target = targetFolder + "/kept-elsewhere.xml";
    LinuxRegistry direct(target);
    ASSERT_EQ(createPath(direct, u"Software\\Before"), 0u);

    const std::string path = makeTempFolder("linked") + "/registry.xml";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    LinuxRegistry linked(path);
    ASSERT_EQ(createPath(linked, u"Software\\After"), 0u);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    RegHandle key = nullptr;
    // direct was made before this change, so finding the key also shows that it does not answer
    // from what it knew after its own save.
    EXPECT_EQ(direct.openKey(direct.currentUser(), u"Software\\After", KeyRead, key), 0u) << "the target changed";
    direct.closeKey(key);
    // The lock file is there since the first createPath; the save through the link leaves no
    // temporary file beside the target.
    EXPECT_EQ(entriesOf(targetFolder), (std::set<std::string>{"kept-elsewhere.xml", "kept-elsewhere.xml.lock"}));

    // A link to nothing: its target is not made.
    const std::string dangling = makeTempFolder("dangling") + "/registry.xml";
    const std::string nowhere = targetFolder + "/never-made.xml";
    ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
    LinuxRegistry toNothing(dangling);
    // The target's folder exists and a file could be made in it, so this failure is a rule of the
    // registry and not of the file system.
    EXPECT_EQ(createPath(toNothing, u"Software"), RegFileNotFound);
    EXPECT_NE(access(nowhere.c_str(), F_OK), 0);
}

// Something that the registry did not make stands at a name close to those of its temporary files.
// Saves have to succeed without writing into it, following it or removing it.
TEST(RegistryFile, APlantedTemporaryNameIsLeftAlone)
{
    const std::string outside = makeTempFolder("outside") + "/file";
    writeFile(outside, "outside");
    struct Case {
        const char* what;
        std::function<void(const std::string& planted)> plant;
    };
    const Case cases[] = {
        {"a file", [](const std::string& planted) { writeFile(planted, "planted"); }},
        {"a folder", [](const std::string& planted) { ASSERT_EQ(mkdir(planted.c_str(), 0700), 0); }},
        {"a link", [&](const std::string& planted) { ASSERT_EQ(symlink(outside.c_str(), planted.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = registryWithOneKey("planted");
        // The plain name, without the dash and the further characters that the leftover in the
        // next test has; only that longer form is expected to be cleaned away.
        const std::string planted = path + ".kestrane-new";
        c.plant(planted);
        LinuxRegistry registry(path);
        // Two saves, so that the second also runs in a folder where a save has already met the
        // planted entry.
        for (const char16_t* key : {u"Software\\One", u"Software\\Two"})
            EXPECT_EQ(createPath(registry, key), 0u);
        EXPECT_EQ(entriesOf(folderOf(path)),
            (std::set<std::string>{"registry.xml", "registry.xml.lock", "registry.xml.kestrane-new"}));
    }
    // Checked after the loop, when the link case has run: a save written through the planted link
    // would have changed this file.
    EXPECT_EQ(readFile(outside), "outside");
}

TEST(RegistryFile, TheNextSaveRemovesWhatAKilledWriterLeft)
{
    const std::string path = registryWithOneKey("leftover");
    // Stands for the temporary file of a writer that died in the middle of a save, hence the text
    // that breaks off.
    writeFile(path + ".kestrane-new-Ab12Cd", "<registry");
    LinuxRegistry registry(path);
    EXPECT_EQ(createPath(registry, u"Software\\After"), 0u);
    // The exact set shows two things: the leftover is gone, and the new save left no temporary
    // file of its own.
    EXPECT_EQ(entriesOf(folderOf(path)), (std::set<std::string>{"registry.xml", "registry.xml.lock"}));
}

// Counts the opens of each file in a folder while it lives.
class OpenCounter {
public:
    // Without IN_NONBLOCK, take() would wait for the next open once the queue is empty; with it,
    // read returns -1 and the loop ends.
    explicit OpenCounter(const std::string& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched and not the files, so events carry a file name, and a file that a
        // save replaces is still counted under the same name.
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
    }
    ~OpenCounter() { close(fd_); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens since the last call, by file name.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> opens;
        // The buffer is read as inotify_event objects and so needs their alignment. read hands out
        // whole events only, so none is split between two rounds.
        alignas(inotify_event) char buffer[65536];
        ssize_t n = 0;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // An event for the folder itself has no name, and its len is 0.
                if (event->len)
                    ++opens[event->name];
                // Events differ in size: len covers the name with its padding, so this lands on
                // the start of the next event.
                p += sizeof(inotify_event) + event->len;
            }
        return opens;
    }

private:
    int fd_;
};

// With 200 verbs under one class, a call that opened the file again for every key it looks at
// would show as a high count. A single open of the file and of its lock means that the whole call
// works on one state.
TEST(RegistryFile, EachVerbCallReadsAndLocksTheFileOnce)
{
    const std::string path = makeTempFolder("once") + "/registry.xml";
    LinuxRegistry registry(path);
    for (int i = 0; i < 200; ++i) {
        const std::string verb = "verb-" + std::to_string(i);
        ASSERT_EQ(createContextMenuVerb<char>(registry, "once", verb.c_str(), "cmd", ("{" + verb + "}").c_str()).code,
            0u);
    }
    OpenCounter opens(folderOf(path));
    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    // The first removal has to find its verb by the id, since no verb is named "x". The second has
    // only the name, in another case: VERB-100 has to find verb-100.
    const Case cases[] = {
        {"create", [&] { return createContextMenuVerb<char>(registry, "once", "new", "cmd", "{new}").code == 0; }},
        {"exists", [&] { return existsContextMenuVerb<char>(registry, "once", "verb-150"); }},
        {"removal by id", [&] { return removeContextMenuVerb<char>(registry, "once", "x", "{verb-199}").code == 0; }},
        {"removal by name",
            [&] { return removeContextMenuVerb<char16_t>(registry, u"once", u"VERB-100", u"").code == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the opens that are still queued, from the watch's start or an earlier case, so
        // that only this call is counted.
        opens.take();
        EXPECT_TRUE(c.call());
        const auto counted = opens.take();
        // Opens under other names, such as that of a temporary file, do not count here.
        EXPECT_EQ(counted.count("registry.xml") ? counted.at("registry.xml") : 0, 1);
        EXPECT_EQ(counted.count("registry.xml.lock") ? counted.at("registry.xml.lock") : 0, 1);
    }
    // The removals took just their own verbs: verb-199 and verb-100 are gone, while the neighbour
    // verb-198 stays.
    EXPECT_FALSE(existsContextMenuVerb<char>(registry, "once", "verb-199"));
    EXPECT_FALSE(existsContextMenuVerb<char>(registry, "once", "verb-100"));
    EXPECT_TRUE(existsContextMenuVerb<char>(registry, "once", "verb-198"));
}

// A registry the user cannot write (its folder 0555, the file and its lock
// 0444): the calls that only look still find what is there, and the calls
// that change it fail with access denied and leave it as it was.
TEST(RegistryFile, AReadOnlyRegistryCanStillBeRead)
{
    using testsupport::UnprivilegedFileAccess;
    // Permission bits do not hold root back, so the calls below run under UnprivilegedFileAccess.
    // A text that is not empty says why that cannot work in the temporary folder, and becomes the
    // skip message.
    const std::string unreachable = UnprivilegedFileAccess::unreachable(std::filesystem::temp_directory_path());
    if (!unreachable.empty())
        GTEST_SKIP() << unreachable;
    for (bool withLock : {true, false}) {
        SCOPED_TRACE(withLock ? "its lock 0444" : "no lock file");
        // Outside the test run's own folder, which only its user may enter.
        std::string folder = (std::filesystem::temp_directory_path() / "kestrane-read-only-XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX in place and makes the folder 0700; the
        // chmod after it lets other users pass through.
        ASSERT_TRUE(mkdtemp(folder.data()));
        chmod(folder.c_str(), 0755);
        const std::string registryFolder = folder + "/kestrane";
        const std::string path = registryFolder + "/registry.xml";
        {
            // Made with the test's own rights, before any mode is changed. The folder "kestrane"
            // does not exist yet, so the registry makes it along with the file.
            LinuxRegistry registry(path);
            ASSERT_EQ(createContextMenuVerb<char>(registry, "txtfile", "verb", "/usr/bin/verb %1", "{verb}").code, 0u);
        }
        std::vector<std::string> files = {path, path + ".lock"};
        // Without the lock file, a reader cannot make one in a 0555 folder either, so looking has
        // to work with no lock at all. The unlink must come before the folder loses its write
        // permission.
        if (!withLock) {
            ASSERT_EQ(unlink(files.back().c_str()), 0);
            files.pop_back();
        }
        const std::string before = readFile(path);
        for (const std::string& file : files) {
            UnprivilegedFileAccess::handOver(file);
            ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        }
        UnprivilegedFileAccess::handOver(registryFolder);
        ASSERT_EQ(chmod(registryFolder.c_str(), 0555), 0);
        {
            // In a block of its own, so that its destructor runs before the chmod and remove_all
            // below.
            const UnprivilegedFileAccess unprivileged;
            LinuxRegistry registry(path);
            EXPECT_TRUE(existsContextMenuVerb<char>(registry, "txtfile", "verb"));
            EXPECT_FALSE(existsContextMenuVerb<char>(registry, "txtfile", "other"));
            RegHandle key = nullptr;
            char16_t command[64] = {};
            // One character less than the buffer holds. As the buffer starts zeroed, the text
            // stays terminated whatever the call writes within that size.
            std::uint32_t size = sizeof command - sizeof(char16_t);
            EXPECT_EQ(registry.openKey(registry.currentUser(), u"Software\\Classes\\txtfile\\shell\\verb\\command",
                          KeyRead, key),
                RegOk);
            EXPECT_EQ(registry.queryValue(key, u"", nullptr, command, &size), RegOk);
            EXPECT_EQ(quarvel::util::wideToUtf8(command), "/usr/bin/verb %1");
            registry.closeKey(key);
            EXPECT_EQ(createContextMenuVerb<char>(registry, "txtfile", "new", "/bin/new", "{new}"), SShellError({1, 5}));
            EXPECT_EQ(removeContextMenuVerb<char>(registry, "txtfile", "verb", "{verb}"), SShellError({1, 5}));
        }
        // Deleting entries needs write permission on their folder, so remove_all would fail for an
        // ordinary user while the mode is 0555.
        chmod(registryFolder.c_str(), 0755);
        EXPECT_EQ(readFile(path), before);
        // In the round without a lock file, none of the calls may have made one.
        EXPECT_EQ(entriesOf(registryFolder), withLock ? (std::set<std::string>{"registry.xml", "registry.xml.lock"})
                                                      : std::set<std::string>{"registry.xml"});
        std::filesystem::remove_all(folder);
    }
}

// Another writer's name or text that is not UTF-8 (raw bytes, or a character
// reference to a lone surrogate): every call that meets it fails with 1009
// and changes nothing; calls on the rest of the file go through.
TEST(RegistryFile, ANameOrTextThatIsNotUtf8FailsTheCallsThatMeetIt)
{
    const std::string path = makeTempFolder("not-utf8") + "/registry.xml";
    {
        LinuxRegistry registry(path);
        ASSERT_EQ(createPath(registry, u"Software\\Keys\\Good"), 0u);
        ASSERT_EQ(createPath(registry, u"Software\\Keys\\Bad"), 0u);
        RegHandle texts = nullptr;
        ASSERT_EQ(registry.createKey(registry.currentUser(), u"Software\\Texts", KeyAllAccess, texts), 0u);
        // The size is in bytes and includes the terminator: sizeof u"fine" is 5 * 2 = 10.
        ASSERT_EQ(registry.setValue(texts, u"fine", 1, u"fine", sizeof u"fine"), 0u);
        ASSERT_EQ(registry.setValue(texts, u"broken", 1, u"BROKEN", sizeof u"BROKEN"), 0u);
        registry.closeKey(texts);
    }
    std::string text = readFile(path);
    // The edits below rely on how the registry spells names and texts in the file. Were one not
    // found, replace would throw on npos, so this fails first with a clear message.
    ASSERT_NE(text.find("name=\"Bad\""), std::string::npos);
    ASSERT_NE(text.find(">BROKEN<"), std::string::npos);
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows, and "d" is one. The 10 is the length of name="Bad".
    text.replace(text.find("name=\"Bad\""), 10, "name=\"B\xff" "d\"");
    text.replace(text.find(">BROKEN<"), 8, ">&#xD800;<");
    writeFile(path, text);

    using Call = std::function<std::uint32_t(IRegistry&, RegHandle)>;
    struct Case {
        const char* what;
        const char16_t* key; // the handle the call gets
        Call call;
        std::uint32_t expected;
    };
    // Calls that look through the subkeys of Keys meet the broken name, even when they ask for
    // Good. Values fare differently: only reading "broken" itself fails, and "fine" beside it can
    // still be read.
    const Case cases[] = {
        {"a subkey beside the name", u"Software\\Keys",
            [](IRegistry& r, RegHandle k) {
                RegHandle sub = nullptr;
                const std::uint32_t rc = r.openKey(k, u"Good", KeyAllAccess, sub);
                if (rc == 0)
                    r.closeKey(sub);
                return rc;
            },
            errorBadDatabase},
        {"the subkeys listed", u"Software\\Keys",
            [](IRegistry& r, RegHandle k) {
                char16_t name[16] = {};
                // Counted in characters, whereas the size given to queryValue is in bytes.
                std::uint32_t length = 16;
                return r.enumKey(k, 0, name, length);
            },
            errorBadDatabase},
        {"the subkeys counted", u"Software\\Keys",
            [](IRegistry& r, RegHandle k) {
                std::uint32_t count = 0;
                return r.querySubkeyCount(k, count);
            },
            errorBadDatabase},
        {"a subkey deleted beside it", u"Software\\Keys",
            [](IRegistry& r, RegHandle k) { return r.deleteKey(k, u"Good"); }, errorBadDatabase},
        {"the text read", u"Software\\Texts",
            [](IRegistry& r, RegHandle k) {
                std::uint32_t size = 0;
                // No buffer is passed, so only the size is asked for; even that is refused for a
                // text that cannot be decoded.
                return r.queryValue(k, u"broken", nullptr, nullptr, &size);
            },
            errorBadDatabase},
        {"another value read", u"Software\\Texts",
            [](IRegistry& r, RegHandle k) {
                char16_t data[8] = {};
                std::uint32_t size = sizeof data;
                const std::uint32_t rc = r.queryValue(k, u"fine", nullptr, data, &size);
                // 13 merely differs from the expected 0, so a call that succeeds with the wrong
                // text fails the case.
                return rc == 0 && std::u16string(data) != u"fine" ? 13u : rc;
            },
            0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinuxRegistry registry(path);
        RegHandle key = nullptr;
        // Opening the key itself works in every case: the broken name stands one level further
        // down, and the broken text is not read yet.
        ASSERT_EQ(registry.openKey(registry.currentUser(), c.key, KeyAllAccess, key), 0u);
        EXPECT_EQ(c.call(registry, key), c.expected);
        registry.closeKey(key);
        EXPECT_EQ(readFile(path), text);
    }
    LinuxRegistry registry(path);
    // A new subkey of Keys has to be looked for among its siblings first, which meets the broken
    // name.
    EXPECT_EQ(createPath(registry, u"Software\\Keys\\New"), errorBadDatabase);
    EXPECT_EQ(readFile(path), text);
    // The subkeys of Software all have readable names, so this change is saved although the broken
    // name and text are still in the file.
    EXPECT_EQ(createPath(registry, u"Software\\Elsewhere"), 0u);
}
